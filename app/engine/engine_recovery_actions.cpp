#include "engine/engine_recovery_actions.h"

#include "vault/local_vault.h"

namespace quorindal {

bool EngineRecoveryActions::hasLocalRecovery() const {
  const VaultDocument* document = vault_.document();
  return document && document->recoveryWrappedVaultKey.has_value();
}

QCoro::Task<void> EngineRecoveryActions::recoverLocal(QString newPassword, QString recoveryKey) {
  QCoro::Task<void> opening = vault_.unlockWithRecoveryKey(std::move(recoveryKey));
  co_await std::move(opening);
  QCoro::Task<void> resetting = vault_.resetMasterPasswordAfterRecovery(std::move(newPassword));
  co_await std::move(resetting);
}

QCoro::Task<QString> EngineRecoveryActions::rotateRecoveryKey(QString masterPassword) {
  QCoro::Task<void> checking = vault_.checkMasterPassword(std::move(masterPassword));
  co_await std::move(checking);
  QCoro::Task<QString> rotating = vault_.rotateRecoveryKey();
  const QString key = co_await std::move(rotating);
  co_return key;
}

}  // namespace quorindal
