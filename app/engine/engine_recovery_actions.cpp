/*
 * Recovers access with a recovery key and replaces that key, over the local vault or the account
 * service. Local recovery uses the vault alone, while key rotation and account recovery first test
 * whether an account service was given.
 */
#include "engine/engine_recovery_actions.h"

#include "api/account_service_impl.h"
#include "vault/local_vault.h"

namespace quorindal {

// False when the vault has no document, and when its document carries no vault key wrapped for
// recovery.
bool EngineRecoveryActions::hasLocalRecovery() const {
  const VaultDocument* document = vault_.document();
  return document && document->recoveryWrappedVaultKey.has_value();
}

QCoro::Task<void> EngineRecoveryActions::recoverLocal(QString newPassword, QString recoveryKey) {
  // Unlocking comes first: if it throws, the password reset is never reached.
  QCoro::Task<void> opening = vault_.unlockWithRecoveryKey(std::move(recoveryKey));
  co_await std::move(opening);
  QCoro::Task<void> resetting = vault_.resetMasterPasswordAfterRecovery(std::move(newPassword));
  co_await std::move(resetting);
}

QCoro::Task<QString> EngineRecoveryActions::rotateRecoveryKey(QString masterPassword) {
  if (account_) {
    QCoro::Task<QString> rotating = account_->rotateRecoveryKey(std::move(masterPassword));
    const QString key = co_await std::move(rotating);
    co_return key;
  }
  // The vault's own rotation takes no password, so it is checked here; a throw leaves the old
  // recovery key in place.
  QCoro::Task<void> checking = vault_.checkMasterPassword(std::move(masterPassword));
  co_await std::move(checking);
  QCoro::Task<QString> rotating = vault_.rotateRecoveryKey();
  const QString key = co_await std::move(rotating);
  co_return key;
}

QCoro::Task<void> EngineRecoveryActions::recoverAccountStart(QString email) {
  if (!account_) {
    // Without an account the base class answers, and an exception from it goes on to the caller.
    QCoro::Task<void> refusing = RecoveryActions::recoverAccountStart(std::move(email));
    co_await std::move(refusing);
    co_return;
  }
  QCoro::Task<void> starting = account_->recoverStart(std::move(email));
  co_await std::move(starting);
}

QCoro::Task<void> EngineRecoveryActions::recoverAccount(QString code, QString email, QString newPassword,
                                                        QString recoveryKey) {
  if (!account_) {
    QCoro::Task<void> refusing = RecoveryActions::recoverAccount(code, email, newPassword, recoveryKey);
    co_await std::move(refusing);
    co_return;
  }
  QCoro::Task<void> finishing =
      account_->recoverFinish(std::move(code), std::move(email), std::move(newPassword), std::move(recoveryKey));
  co_await std::move(finishing);
}

}  // namespace quorindal
