#include "ui/screens/vault/recovery_controller.h"

#include "api/recovery_actions.h"
#include "core/crypto/recovery_key.h"
#include "ui/screens/vault/new_password_rules.h"
#include "ui/widgets/recovery_key_input.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

namespace quorindal {

namespace {

enum class Slot { key, general };

struct Failure {
  ScreenMessage message;
  Slot slot;
};

Failure describe(const std::exception& failure) {
  if (dynamic_cast<const RecoveryKeyFormatException*>(&failure)) return {VaultMessage::keyHas13Groups, Slot::key};
  if (const auto* vault = dynamic_cast<const VaultException*>(&failure)) {
    if (vault->code() == QLatin1String("wrong_password")) return {VaultMessage::keyDoesNotOpenVault, Slot::key};
    if (vault->code() == QLatin1String("corrupted")) return {VaultMessage::noRecoveryMaterial, Slot::general};
  }
  return {somethingWentWrongMessage(failure), Slot::general};
}

}  // namespace

RecoveryController::RecoveryController(RecoveryActions& actions, VaultRepository& vault, QObject* parent)
    : QObject(parent), actions_(actions), vault_(vault) {}

QCoro::Task<void> RecoveryController::submit(QString recoveryKey, QString newPassword, QString confirmation) {
  if (current().busy) co_return;
  const bool keyAccepted = current().keyAccepted;
  // Every check runs, so that each field shows its own problem at once.
  std::optional<ScreenMessage> keyError;
  if (!keyAccepted && !isCompleteRecoveryKey(recoveryKey)) keyError = ScreenMessage(VaultMessage::keyHas13Groups);
  const std::optional<ScreenMessage> passwordError = newPasswordProblem(newPassword, confirmation);
  state_.update([&](RecoveryState& s) {
    s.keyError = keyError;
    s.confirmationError = passwordError;
    s.generalError.reset();
  });
  if (keyError || passwordError) co_return;

  const LifetimeGuard guard = life_.guard();
  state_.update([](RecoveryState& s) { s.busy = true; });
  const bool wasUnlocked = vault_.status().value() == VaultStatus::unlocked;
  std::optional<Failure> failure;
  try {
    if (keyAccepted) {
      QCoro::Task<void> storing = vault_.resetMasterPasswordAfterRecovery(newPassword);
      co_await std::move(storing);
    } else {
      QCoro::Task<void> recovering = actions_.recoverLocal(newPassword, recoveryKey);
      co_await std::move(recovering);
    }
  } catch (const std::exception& error) {
    failure = describe(error);
  }
  if (guard.gone()) co_return;
  if (!failure) {
    state_.update([](RecoveryState& s) { s.busy = false; });
    Q_EMIT recovered();
    co_return;
  }
  // The key opened the vault but the new password did not reach the disk: the vault stays open
  // under the old password, which the user no longer knows, so only the password step is left.
  const bool halfDone = keyAccepted || (!wasUnlocked && vault_.status().value() == VaultStatus::unlocked);
  state_.update([&](RecoveryState& s) {
    s.busy = false;
    if (halfDone) {
      s.keyAccepted = true;
      s.generalError = ScreenMessage(VaultMessage::newPasswordNotSaved, failure->message.detail);
    } else if (failure->slot == Slot::key) {
      s.keyError = failure->message;
    } else {
      s.generalError = failure->message;
    }
  });
}

}  // namespace quorindal
