/*
 * Moves the onboarding from step to step by updating state_, which observers draw from. create()
 * raises the gate, makes the vault and leads to its recovery key; checkGroup() tests the typed
 * group and goes on to quick unlock or to afterSecurity(), which opens the account steps or calls
 * finish(). Operations that wait set busy first, so that a second call returns early, and test a
 * lifetime guard before they touch members again. resendCode() does neither, as it changes no
 * state.
 */
#include "ui/screens/vault/onboarding_controller.h"

#include "api/account_exception.h"
#include "api/account_service.h"
#include "ui/screens/account/account_section_controller.h"
#include "ui/screens/vault/new_password_rules.h"
#include "ui/screens/vault/quick_unlock_choice.h"
#include "vault/vault_exception.h"
#include "vault/vault_repository.h"

#include <QRandomGenerator>

namespace quorindal {

bool recoveryGroupMatches(const QString& typed, const QString& group) {
  QString normalised = typed.trimmed().toUpper();
  normalised.replace(QLatin1Char('O'), QLatin1Char('0'));
  normalised.replace(QLatin1Char('I'), QLatin1Char('1'));
  normalised.replace(QLatin1Char('L'), QLatin1Char('1'));
  // An empty group is refused even when nothing was typed; otherwise a group missing from the key
  // would pass.
  return !group.isEmpty() && normalised == group;
}

StepDots onboardingDots(OnboardingStep step, const std::optional<QuickUnlockInfo>& info, bool withAccount) {
  // The quick unlock step counts while it is showing, even if the device's offer has gone, so its
  // position 3 stays inside the 4 segments.
  const bool quickCounts = step == OnboardingStep::quickUnlock || offersQuickUnlock(info);
  const bool accountStep = step == OnboardingStep::account || step == OnboardingStep::code;
  // Without quick unlock the account steps move down by one: account is 4 - 1 = 3 and code is 5 -
  // 1 = 4, out of 3 + 0 + 2 = 5 segments. With it they are 4 and 5 out of 6.
  return {int(step) - (accountStep && !quickCounts ? 1 : 0), 3 + (quickCounts ? 1 : 0) + (withAccount ? 2 : 0)};
}

namespace {

// The account's refusals in the onboarding's words.
ScreenMessage accountStepMessage(const std::exception& failure) {
  if (const auto* account = dynamic_cast<const AccountException*>(&failure)) {
    const QString& code = account->code();
    if (code == QLatin1String("invalid_credentials")) return VaultMessage::wrongCredentials;
    if (code == QLatin1String("rate_limited")) return VaultMessage::rateLimited;
    if (code == QLatin1String("network")) return VaultMessage::networkUnavailable;
    if (code == QLatin1String("validation_failed")) return VaultMessage::required;
  }
  if (const auto* vault = dynamic_cast<const VaultException*>(&failure)) {
    if (vault->code() == QLatin1String("wrong_password")) return VaultMessage::wrongPassword;
  }
  // Codes not listed above end here too, as do all other exception types.
  return somethingWentWrongMessage(failure);
}

}  // namespace

OnboardingController::OnboardingController(VaultRepository& vault, OnboardingGate& active, Draw draw, QObject* parent,
                                           AccountService* account)
    : QObject(parent), vault_(vault), account_(account), active_(active), draw_(std::move(draw)) {
  if (!draw_) draw_ = [](int count) { return int(QRandomGenerator::global()->bounded(count)); };
}

// The passwords are taken by value, so the coroutine's frame owns them across the wait.
QCoro::Task<void> OnboardingController::create(QString password, QString confirmation) {
  if (current().busy) co_return;
  if (const std::optional<ScreenMessage> problem = newPasswordProblem(password, confirmation)) {
    state_.update([&](OnboardingState& s) { s.error = problem; });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](OnboardingState& s) {
    s.busy = true;
    s.error.reset();
  });
  // The gate must be up before the vault is made: the vault may open during the wait, and the root
  // would then leave this screen before the key was shown.
  active_.set(true);
  QString key;
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<QString> creating = vault_.create(password);
    key = co_await std::move(creating);
  } catch (const std::exception& error) {
    failure = somethingWentWrongMessage(error);
  }
  if (guard.gone()) co_return;
  if (failure) {
    // Creation failed, so the gate goes down again; the step is still password and the user can
    // retry.
    active_.set(false);
    state_.update([&](OnboardingState& s) {
      s.busy = false;
      s.error = failure;
    });
    co_return;
  }
  const int groups = int(key.split(QLatin1Char('-')).size());
  // The draw counts from 0 and the shown number from 1: a key of three groups draws 0 to 2 and
  // asks for group 1 to 3.
  const int number = draw_(std::max(1, groups)) + 1;
  // Key, step and number change in one update, so no observer sees the recovery step without its
  // key.
  state_.update([&](OnboardingState& s) {
    s.recoveryKey = key;
    s.step = OnboardingStep::recovery;
    s.busy = false;
    s.groupNumber = number;
  });
}

void OnboardingController::setKeyWrittenDown(bool on) {
  state_.update([on](OnboardingState& s) { s.keyWrittenDown = on; });
}

void OnboardingController::continueToConfirm() {
  if (current().step != OnboardingStep::recovery || !current().keyWrittenDown) return;
  state_.update([](OnboardingState& s) {
    s.step = OnboardingStep::confirm;
    s.error.reset();
  });
}

void OnboardingController::backToRecovery() {
  if (current().step != OnboardingStep::confirm) return;
  // groupNumber and keyWrittenDown are kept, so going forward again asks for the same group.
  state_.update([](OnboardingState& s) {
    s.step = OnboardingStep::recovery;
    s.error.reset();
  });
}

void OnboardingController::checkGroup(const QString& typed, const std::optional<QuickUnlockInfo>& info) {
  if (current().step != OnboardingStep::confirm) return;
  // Back from the shown number to an index, 3 to 2. value() gives an empty string when out of
  // range, which recoveryGroupMatches() refuses.
  const QString expected = current().recoveryKey.split(QLatin1Char('-')).value(current().groupNumber - 1);
  if (!recoveryGroupMatches(typed, expected)) {
    state_.update([](OnboardingState& s) { s.error = ScreenMessage(VaultMessage::groupMismatch); });
    return;
  }
  state_.update([](OnboardingState& s) { s.error.reset(); });
  if (offersQuickUnlock(info)) {
    state_.update([](OnboardingState& s) { s.step = OnboardingStep::quickUnlock; });
  } else {
    afterSecurity();
  }
}

void OnboardingController::pickMode(QuickUnlockMode mode) {
  if (current().busy) return;
  state_.update([mode](OnboardingState& s) { s.pickedMode = mode; });
}

QuickUnlockMode OnboardingController::pickedMode(const std::optional<QuickUnlockInfo>& info) const {
  // Until the user picks, the answer follows the recommendation for the info passed in; a pick
  // then overrides it.
  return current().pickedMode.value_or(recommendedQuickUnlockMode(info));
}

QCoro::Task<void> OnboardingController::enableQuickUnlock(QuickUnlockMode mode) {
  if (current().busy || current().step != OnboardingStep::quickUnlock) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](OnboardingState& s) {
    s.busy = true;
    s.error.reset();
  });
  bool tookEffect = false;
  try {
    QCoro::Task<bool> enabling = vault_.setQuickUnlockMode(mode);
    tookEffect = co_await std::move(enabling);
  } catch (const std::exception&) {
    tookEffect = false;  // any failure is a refusal
  }
  if (guard.gone()) co_return;
  // A refusal leaves the step unchanged, so the user may pick another mode or call later().
  state_.update([&](OnboardingState& s) {
    s.busy = false;
    if (!tookEffect) s.error = quickUnlockRefusal(mode);
  });
  if (tookEffect) afterSecurity(ScreenMessage(VaultMessage::quickUnlockEnabled));
}

void OnboardingController::later() {
  if (current().busy || current().step != OnboardingStep::quickUnlock) return;
  afterSecurity();
}

void OnboardingController::afterSecurity(std::optional<ScreenMessage> message) {
  if (!account_) {
    // Without an account this is the end, and a message from quick unlock takes the place of the
    // usual toast.
    finish(message.value_or(ScreenMessage(VaultMessage::vaultUnlocked)));
    return;
  }
  if (message) Q_EMIT notice(*message);
  state_.update([](OnboardingState& s) {
    s.error.reset();
    s.step = OnboardingStep::account;
  });
}

QCoro::Task<void> OnboardingController::registerAccount(QString email, QString masterPassword) {
  if (!account_ || current().busy || current().step != OnboardingStep::account) co_return;
  // Trimmed first, so the check, the service and the stored address all get the same text.
  email = email.trimmed();
  if (!isPlausibleEmail(email)) {
    state_.update([](OnboardingState& s) { s.error = ScreenMessage(VaultMessage::invalidEmail); });
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  state_.update([](OnboardingState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<void> registering = account_->registerAccount(email, masterPassword);
    co_await std::move(registering);
  } catch (const std::exception& error) {
    failure = accountStepMessage(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](OnboardingState& s) {
    s.busy = false;
    s.error = failure;
    // This leaves only the lambda: the address and the code step are set on success alone.
    if (failure) return;
    s.email = email;
    s.step = OnboardingStep::code;
  });
}

QCoro::Task<void> OnboardingController::verify(QString code) {
  if (!account_ || current().busy || current().step != OnboardingStep::code) co_return;
  const LifetimeGuard guard = life_.guard();
  state_.update([](OnboardingState& s) {
    s.busy = true;
    s.error.reset();
  });
  std::optional<ScreenMessage> failure;
  try {
    QCoro::Task<void> verifying = account_->verifyEmail(code.trimmed());
    co_await std::move(verifying);
  } catch (const std::exception& error) {
    failure = accountStepMessage(error);
  }
  if (guard.gone()) co_return;
  state_.update([&](OnboardingState& s) {
    s.busy = false;
    s.error = failure;
  });
  if (!failure) finish(VaultMessage::vaultUnlocked);
}

QCoro::Task<void> OnboardingController::resendCode() {
  // busy is read but not raised, and no member is used after the wait, so no guard is needed.
  if (!account_ || current().busy) co_return;
  try {
    QCoro::Task<void> resending = account_->resendCode();
    co_await std::move(resending);
  } catch (const std::exception&) {
    // nothing is shown either way: the user may ask again
  }
}

void OnboardingController::withoutAccount() {
  const OnboardingStep step = current().step;
  if (current().busy || (step != OnboardingStep::account && step != OnboardingStep::code)) return;
  finish(VaultMessage::vaultUnlocked);
}

void OnboardingController::finish(ScreenMessage toast) {
  // The signal goes out while the gate is still up, so directly connected slots run before
  // anything that reacts to the gate.
  Q_EMIT finished(toast);
  active_.set(false);
}

}  // namespace quorindal
