#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

// What the system's authentication stack answered to a password.
struct PasswordCheckAnswer {
  enum class Status {
    accepted,
    refused,    // wrong password: the module has already waited its own delay
    lockedOut,  // too many attempts: the module refuses more for now
    failed,     // no check possible (no configuration, a module missing, an account barred …)
  };
  Status status = Status::failed;
  QString message;  // the stack's own words when it gave any, else its error's text
};

// Checks a user's login password through PAM, as screen lockers do. pam_unix lets an
// unprivileged process check its own user's password (through unix_chkpwd). The check runs
// on a worker thread: a wrong password answers only after the module's delay, and the UI
// thread never waits for it. Nothing of the password outlives a check.
class PamPasswordCheck {
 public:
  // `service` names the PAM configuration; `configDir`, when given, is read instead of the
  // system's /etc/pam.d (a test's own configuration).
  explicit PamPasswordCheck(QString service = QStringLiteral("login"), std::optional<QString> configDir = std::nullopt);

  // Whether this build can check passwords at all.
  static bool supported();
  // The user who runs this process.
  static QString currentUser();

  // `password` is wiped once handed over.
  QCoro::Task<PasswordCheckAnswer> check(QString user, QString password) const;

 private:
  QString service_;
  std::optional<QString> configDir_;
};

}  // namespace quorindal
