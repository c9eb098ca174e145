#pragma once

// What the screens may do with the recovery key: regain access to this device's vault with it,
// and replace it. The account side of recovery joins this capability with the account service.

#include <QCoroTask>
#include <QString>

namespace quorindal {

class RecoveryActions {
 public:
  virtual ~RecoveryActions() = default;

  // Whether this device's vault holds its key wrapped under a recovery key.
  virtual bool hasLocalRecovery() const = 0;
  // Opens this device's vault with the recovery key, then seals it under `newPassword`. When
  // the second step fails the vault stays open under the old master password.
  virtual QCoro::Task<void> recoverLocal(QString newPassword, QString recoveryKey) = 0;
  // Checks the master password against the vault first ("locked", "wrong_password"), then
  // replaces the recovery key; returns the new key printed in groups of four.
  virtual QCoro::Task<QString> rotateRecoveryKey(QString masterPassword) = 0;
};

}  // namespace quorindal
