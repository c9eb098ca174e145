/*
 * Runs the ways of opening a vault and reports each through one shared UnlockState. An attempt
 * marks the state busy, awaits the repository, then clears the marks and sets or leaves out an
 * error. The busy mark is shared, so a password, an authenticator prompt and an automatic opening
 * never overlap. After a wait the lifetime guard is asked before any member is touched, since the
 * controller may have been destroyed meanwhile.
 */
#include "ui/screens/vault/unlock_controller.h"

#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

namespace quorindal {

UnlockController::UnlockController(VaultRepository& vault, const Notifier<bool>& lockedByUser, QObject* parent)
    : QObject(parent), vault_(vault), lockedByUser_(lockedByUser) {}

QCoro::Task<bool> UnlockController::unlock(QString password) {
  // The busy mark is set before the first suspension, so a second press during a slow unlock ends
  // here with false and leaves the running attempt's state alone.
  if (password.isEmpty() || current().busy) co_return false;
  const LifetimeGuard guard = life_.guard();
  state_.update([](UnlockState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<ScreenMessage> failure;
  bool unlocked = false;
  try {
    QCoro::Task<void> unlocking = vault_.unlock(password);
    co_await std::move(unlocking);
    unlocked = true;
  } catch (const VaultException& error) {
    // Two codes have a message of their own; any other vault failure is shown with its code or
    // text as the detail.
    if (error.code() == QLatin1String("wrong_password")) {
      failure = ScreenMessage(VaultMessage::wrongPassword);
    } else if (error.code() == QLatin1String("corrupted")) {
      failure = ScreenMessage(VaultMessage::vaultUnreadable);
    } else {
      failure = somethingWentWrongMessage(error);
    }
  } catch (const std::exception&) {
    // Not a vault failure: nothing to tell, the attempt only ends.
  }
  // The result lives in the coroutine's own frame, so it can still be returned when the controller
  // is gone; only state_ is out of reach.
  if (guard.gone()) co_return unlocked;
  state_.update([&](UnlockState& s) {
    s.busy = false;
    s.error = failure;
  });
  co_return unlocked;
}

QCoro::Task<void> UnlockController::biometrics(bool quiet) {
  if (current().authenticatorRunning || current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](UnlockState& s) {
    s.authenticatorRunning = true;
    s.busy = true;
    s.error.reset();
  });
  bool unlocked = false;
  try {
    QCoro::Task<bool> prompting = vault_.unlockWithBiometrics();
    unlocked = co_await std::move(prompting);
  } catch (const std::exception&) {
    unlocked = false;  // a failure is a refusal
  }
  if (guard.gone()) co_return;
  state_.update([&](UnlockState& s) {
    s.authenticatorRunning = false;
    s.busy = false;
    if (!unlocked && !quiet) s.error = ScreenMessage(VaultMessage::quickUnlockRefused);
  });
}

QCoro::Task<void> UnlockController::automatic() {
  if (current().busy) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](UnlockState& s) {
    s.busy = true;
    s.automaticRunning = true;
    s.error.reset();
  });
  bool unlocked = false;
  try {
    QCoro::Task<bool> opening = vault_.unlockAutomatically();
    unlocked = co_await std::move(opening);
  } catch (const std::exception&) {
    unlocked = false;
  }
  if (guard.gone()) co_return;
  state_.update([&](UnlockState& s) {
    s.busy = false;
    s.automaticRunning = false;
    if (!unlocked) s.error = ScreenMessage(VaultMessage::automaticOpeningFailed);
  });
}

QCoro::Task<void> UnlockController::autoPrompt() {
  if (current().autoPrompted) co_return;
  const LifetimeGuard guard = life_.guard();
  // Set before the information is read, so a second call during the read does nothing. It stays
  // set when the read fails, so the automatic try is not repeated.
  state_.update([](UnlockState& s) { s.autoPrompted = true; });
  std::optional<QuickUnlockInfo> info;
  try {
    QCoro::Task<QuickUnlockInfo> reading = vault_.quickUnlockInfo();
    info = co_await std::move(reading);
  } catch (const std::exception&) {
    co_return;  // silently: the password form waits
  }
  if (guard.gone()) co_return;
  if (info->mode() == QuickUnlockMode::automatic && info->automaticAvailable() && !lockedByUser_.value()) {
    // If the user submitted a password while the information loaded, the busy check in automatic()
    // or biometrics() drops this attempt.
    QCoro::Task<void> opening = automatic();
    co_await std::move(opening);
  } else if (info->mode() != QuickUnlockMode::off && info->available()) {
    // Also the automatic mode after a lock by hand: the authenticator instead of no prompt.
    QCoro::Task<void> prompting = biometrics(true);
    co_await std::move(prompting);
  }
}

}  // namespace quorindal
