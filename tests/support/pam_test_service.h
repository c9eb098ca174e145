#pragma once

#include "core/pam_password_check.h"

#include <QTemporaryDir>

namespace quorindal::test {

// The password of the local test accounts qdtest0 … qdtest7 (readable by root alone); throws std::runtime_error when
// scripts/setup-test-user.sh has not made them.
QString testAccountsPassword();

// A PAM configuration folder of the test's own, with one service that checks passwords of the
// local accounts with pam_unix alone (no delay module, no lock-out), read instead of /etc/pam.d.
class PamTestService {
 public:
  PamTestService();

  QString folder() const { return dir_.path(); }
  PamPasswordCheck check() const { return PamPasswordCheck(name(), folder()); }
  static QString name() { return QStringLiteral("quorindal-test"); }
  // A test account that exists on this machine (scripts/setup-test-user.sh).
  static QString account() { return QStringLiteral("qdtest0"); }

 private:
  QTemporaryDir dir_;
};

}  // namespace quorindal::test
