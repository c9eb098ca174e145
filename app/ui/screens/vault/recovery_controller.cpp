/*
 * Recovers access with the recovery key, either on this device or through the account with an
 * e-mailed code, and publishes progress and errors in state_. In account mode sendCode must have
 * succeeded before submit does anything. submit checks the form and passes it to submitLocal or
 * submitAccount, where exceptions become a message and the place to show it. After an await,
 * state_ is touched only once the lifetime guard shows that the controller still exists. Success
 * ends in the recovered signal.
 */
#include "ui/screens/vault/recovery_controller.h"

#include "api/account_exception.h"
#include "api/recovery_actions.h"
#include "core/crypto/recovery_key.h"
#include "ui/screens/account/account_section_controller.h"
#include "ui/screens/vault/new_password_rules.h"
#include "ui/widgets/recovery_key_input.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

namespace quorindal {

namespace {

// Where a failure is shown: beside the key field, beside the code field, or as the general error.
enum class Slot { key, code, general };

struct Failure {
  ScreenMessage message;
  Slot slot;
};

// Tries the known exception types in turn; a code that matches none of the comparisons falls
// through to the general message. A key refused by the vault and credentials refused by the
// account give the same key error.
Failure describe(const std::exception& failure) {
  if (dynamic_cast<const RecoveryKeyFormatException*>(&failure)) return {VaultMessage::keyHas13Groups, Slot::key};
  if (const auto* vault = dynamic_cast<const VaultException*>(&failure)) {
    if (vault->code() == QLatin1String("wrong_password")) return {VaultMessage::keyDoesNotOpenVault, Slot::key};
    if (vault->code() == QLatin1String("corrupted")) return {VaultMessage::noRecoveryMaterial, Slot::general};
  }
  if (const auto* account = dynamic_cast<const AccountException*>(&failure)) {
    const QString& code = account->code();
    if (code == QLatin1String("invalid_credentials")) return {VaultMessage::keyDoesNotOpenVault, Slot::key};
    if (code == QLatin1String("validation_failed")) return {VaultMessage::wrongOrExpiredCode, Slot::code};
    if (code == QLatin1String("rate_limited")) return {VaultMessage::rateLimited, Slot::general};
    if (code == QLatin1String("network")) return {VaultMessage::networkUnavailable, Slot::general};
  }
  return {somethingWentWrongMessage(failure), Slot::general};
}

// The strings are taken by value because a coroutine keeps its parameters in its own frame, where
// they last through the await. actions is only a reference and must outlive the task.
QCoro::Task<void> recoverThroughAccount(RecoveryActions& actions, QString code, QString email, QString password,
                                        QString key) {
  QCoro::Task<void> recovering = actions.recoverAccount(code, email, password, key);
  co_await std::move(recovering);
}

bool isOtherAccount(const std::exception& failure) {
  const auto* account = dynamic_cast<const AccountException*>(&failure);
  return account && account->code() == QLatin1String("device_other_account");
}

}  // namespace

RecoveryController::RecoveryController(RecoveryActions& actions, VaultRepository& vault, RecoveryMode mode,
                                       QObject* parent)
    : QObject(parent), actions_(actions), vault_(vault), offersLocal_(actions.hasLocalRecovery()) {
  // Without local recovery the requested mode is ignored and the account way is used; setMode
  // applies the same rule later.
  state_.update([&](RecoveryState& s) { s.mode = offersLocal_ ? mode : RecoveryMode::account; });
}

// Only the mode and the errors change: codeSent and keyAccepted survive, so switching away and
// back loses no progress.
void RecoveryController::setMode(RecoveryMode mode) {
  if (current().busy || (mode == RecoveryMode::local && !offersLocal_)) return;
  state_.update([mode](RecoveryState& s) {
    s.mode = mode;
    s.emailError.reset();
    s.codeError.reset();
    s.keyError.reset();
    s.confirmationError.reset();
    s.generalError.reset();
  });
}

QCoro::Task<void> RecoveryController::sendCode(QString email) {
  if (current().sending || current().busy) co_return;
  // Trimmed before the check, so the address that was checked is the one sent.
  email = email.trimmed();
  if (!isPlausibleEmail(email)) {
    state_.update([](RecoveryState& s) { s.emailError = ScreenMessage(VaultMessage::invalidEmail); });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](RecoveryState& s) {
    s.sending = true;
    s.emailError.reset();
    s.codeError.reset();
    s.keyError.reset();
    s.confirmationError.reset();
    s.generalError.reset();
  });
  std::optional<Failure> failure;
  try {
    QCoro::Task<void> starting = actions_.recoverAccountStart(email);
    co_await std::move(starting);
  } catch (const std::exception& error) {
    failure = describe(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](RecoveryState& s) {
    s.sending = false;
    // Every failure here goes to the general error, whatever its slot. codeSent is left alone, so
    // a failed resend does not take back an earlier code.
    if (failure) {
      s.generalError = failure->message;
    } else {
      s.codeSent = true;
    }
  });
}

QCoro::Task<void> RecoveryController::submit(RecoveryForm form) {
  if (current().busy) co_return;
  const bool account = current().mode == RecoveryMode::account;
  if (account && !current().codeSent) co_return;
  // An accepted key counts in local mode only; the account way needs the full key each time.
  const bool keyAccepted = !account && current().keyAccepted;
  // Every check runs, so that each field shows its own problem at once.
  std::optional<ScreenMessage> keyError;
  if (!keyAccepted && !isCompleteRecoveryKey(form.recoveryKey)) keyError = ScreenMessage(VaultMessage::keyHas13Groups);
  const std::optional<ScreenMessage> passwordError = newPasswordProblem(form.newPassword, form.confirmation);
  std::optional<ScreenMessage> codeError;
  // Spaces around the code are ignored: " 123456 " passes, while "12345" is refused here without
  // asking the server.
  if (account && form.code.trimmed().size() != 6) codeError = ScreenMessage(VaultMessage::wrongOrExpiredCode);
  state_.update([&](RecoveryState& s) {
    s.emailError.reset();
    s.keyError = keyError;
    s.confirmationError = passwordError;
    s.codeError = codeError;
    s.generalError.reset();
  });
  // The state was updated first, so fields that are now right have already lost their old errors.
  if (keyError || passwordError || codeError) co_return;
  if (account) {
    QCoro::Task<void> recovering = submitAccount(std::move(form));
    co_await std::move(recovering);
  } else {
    QCoro::Task<void> recovering = submitLocal(std::move(form));
    co_await std::move(recovering);
  }
}

QCoro::Task<void> RecoveryController::submitLocal(RecoveryForm form) {
  const bool keyAccepted = current().keyAccepted;
  const LifetimeGuard guard = life_.guard();
  state_.update([](RecoveryState& s) { s.busy = true; });
  // Read before the attempt, to tell a vault opened by this key from one that was open already.
  // Locked before and unlocked after a failure means the key worked; unlocked both times proves
  // nothing.
  const bool wasUnlocked = vault_.status().value() == VaultStatus::unlocked;
  std::optional<Failure> failure;
  try {
    // Once the key was accepted, only the password is stored, and the form's key is not used
    // again.
    if (keyAccepted) {
      QCoro::Task<void> storing = vault_.resetMasterPasswordAfterRecovery(form.newPassword);
      co_await std::move(storing);
    } else {
      QCoro::Task<void> recovering = actions_.recoverLocal(form.newPassword, form.recoveryKey);
      co_await std::move(recovering);
    }
  } catch (const std::exception& error) {
    failure = describe(error);
  }
  if (guard.gone()) co_return;
  if (!failure) {
    // busy is cleared before the signal, so listeners find the controller idle.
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
      // Remembered in the state, so the next local submit skips the key check and goes straight to
      // storing the password.
      s.keyAccepted = true;
      s.generalError = ScreenMessage(VaultMessage::newPasswordNotSaved, failure->message.detail);
    } else if (failure->slot == Slot::key) {
      s.keyError = failure->message;
    } else {
      s.generalError = failure->message;
    }
  });
}

QCoro::Task<void> RecoveryController::submitAccount(RecoveryForm form) {
  const LifetimeGuard guard = life_.guard();
  state_.update([](RecoveryState& s) { s.busy = true; });
  // Captured in place of this, so the closure can run without reaching into the controller. It
  // owns copies of the form values because it may be called a second time by the wipe offer.
  RecoveryActions& actions = actions_;
  // A plain function making the task, so the arguments live in the task, not in this closure.
  const std::function<QCoro::Task<void>()> recover =
      [&actions, code = form.code.trimmed(), email = form.email.trimmed(), password = form.newPassword,
       key = form.recoveryKey] { return recoverThroughAccount(actions, code, email, password, key); };
  std::optional<Failure> failure;
  bool otherAccount = false;
  try {
    QCoro::Task<void> recovering = recover();
    co_await std::move(recovering);
  } catch (const std::exception& error) {
    // When no wipe offer is set, this error is described like any other failure.
    otherAccount = isOtherAccount(error) && wipeOffer_;
    if (!otherAccount) failure = describe(error);
  }
  if (guard.gone()) co_return;
  if (otherAccount) {
    // This device holds another account's vault: erased only when the user agrees, then the same
    // recovery again.
    bool accepted = false;
    try {
      // The offer receives the recovery itself to run; it is not called again here, so a true
      // result is taken as a finished recovery.
      QCoro::Task<bool> offering = wipeOffer_(recover);
      accepted = co_await std::move(offering);
    } catch (const std::exception& error) {
      failure = describe(error);
    }
    if (guard.gone()) co_return;
    // Declining is not an error: busy is cleared, no message appears, and the form can be
    // submitted again.
    if (!failure && !accepted) {
      state_.update([](RecoveryState& s) { s.busy = false; });
      co_return;
    }
  }
  state_.update([&](RecoveryState& s) {
    s.busy = false;
    if (!failure) return;
    if (failure->slot == Slot::key) {
      s.keyError = failure->message;
    } else if (failure->slot == Slot::code) {
      s.codeError = failure->message;
    } else {
      s.generalError = failure->message;
    }
  });
  // Emitted after busy is cleared, and only if neither the first attempt nor the offer left a
  // failure.
  if (!failure) Q_EMIT recovered();
}

}  // namespace quorindal
