#pragma once

#include "api/recovery_actions.h"

namespace quorindal {

class LocalVault;

// Recovery over this device's vault.
class EngineRecoveryActions : public RecoveryActions {
 public:
  explicit EngineRecoveryActions(LocalVault& vault) : vault_(vault) {}

  bool hasLocalRecovery() const override;
  QCoro::Task<void> recoverLocal(QString newPassword, QString recoveryKey) override;
  QCoro::Task<QString> rotateRecoveryKey(QString masterPassword) override;

 private:
  LocalVault& vault_;
};

}  // namespace quorindal
