#pragma once

// What the screens may do with the recovery key: regain access to this device's vault with it,
// and replace it. The account side of recovery joins this capability with the account service.

#include "core/coded_exception.h"

#include <QCoroTask>
#include <QString>

namespace quorindal {

// The recovery key was replaced on this device, but the account server did not take it: the
// new key is already the only one that opens this vault's recovery material, so it travels
// with the failure to be shown and written down. The server keeps the previous one until a
// later renewal reaches it.
class RecoveryUploadFailed : public CodedException {
 public:
  RecoveryUploadFailed(QString newKey, QString code, QString message = {})
      : CodedException(std::move(code), std::move(message)), newKey_(std::move(newKey)) {}
  const QString& newKey() const { return newKey_; }

 private:
  QString newKey_;
};

class RecoveryActions {
 public:
  virtual ~RecoveryActions() = default;

  // Whether this device's vault holds its key wrapped under a recovery key.
  virtual bool hasLocalRecovery() const = 0;
  // Opens this device's vault with the recovery key, then seals it under `newPassword`. When
  // the second step fails the vault stays open under the old master password.
  virtual QCoro::Task<void> recoverLocal(QString newPassword, QString recoveryKey) = 0;
  // Checks the master password against the vault first ("locked", "wrong_password"), then
  // replaces the recovery key; returns the new key printed in groups of four. Signed in, the new
  // key also goes to the account; when that fails after retries, RecoveryUploadFailed.
  virtual QCoro::Task<QString> rotateRecoveryKey(QString masterPassword) = 0;
  // The account side of recovery (absent without an account): a code to the address, then the
  // recovery key with that code sets a new master password and signs in.
  virtual QCoro::Task<void> recoverAccountStart(QString email);
  virtual QCoro::Task<void> recoverAccount(QString code, QString email, QString newPassword, QString recoveryKey);
};

inline QCoro::Task<void> RecoveryActions::recoverAccountStart(QString) {
  throw CodedException(QStringLiteral("unavailable"), QStringLiteral("no account on this build"));
  co_return;
}

inline QCoro::Task<void> RecoveryActions::recoverAccount(QString, QString, QString, QString) {
  throw CodedException(QStringLiteral("unavailable"), QStringLiteral("no account on this build"));
  co_return;
}

}  // namespace quorindal
