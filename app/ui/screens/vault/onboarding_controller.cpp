#include "ui/screens/vault/onboarding_controller.h"

#include "ui/screens/vault/new_password_rules.h"
#include "ui/screens/vault/quick_unlock_choice.h"
#include "vault/vault_repository.h"

#include <QRandomGenerator>

namespace quorindal {

bool recoveryGroupMatches(const QString& typed, const QString& group) {
  QString normalised = typed.trimmed().toUpper();
  normalised.replace(QLatin1Char('O'), QLatin1Char('0'));
  normalised.replace(QLatin1Char('I'), QLatin1Char('1'));
  normalised.replace(QLatin1Char('L'), QLatin1Char('1'));
  return !group.isEmpty() && normalised == group;
}

StepDots onboardingDots(OnboardingStep step, const std::optional<QuickUnlockInfo>& info) {
  const bool quickCounts = step == OnboardingStep::quickUnlock || offersQuickUnlock(info);
  return {int(step), 3 + (quickCounts ? 1 : 0)};
}

OnboardingController::OnboardingController(VaultRepository& vault, OnboardingGate& active, Draw draw, QObject* parent)
    : QObject(parent), vault_(vault), active_(active), draw_(std::move(draw)) {
  if (!draw_) draw_ = [](int count) { return int(QRandomGenerator::global()->bounded(count)); };
}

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
    active_.set(false);
    state_.update([&](OnboardingState& s) {
      s.busy = false;
      s.error = failure;
    });
    co_return;
  }
  const int groups = int(key.split(QLatin1Char('-')).size());
  const int number = draw_(std::max(1, groups)) + 1;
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
  state_.update([](OnboardingState& s) {
    s.step = OnboardingStep::recovery;
    s.error.reset();
  });
}

void OnboardingController::checkGroup(const QString& typed, const std::optional<QuickUnlockInfo>& info) {
  if (current().step != OnboardingStep::confirm) return;
  const QString expected = current().recoveryKey.split(QLatin1Char('-')).value(current().groupNumber - 1);
  if (!recoveryGroupMatches(typed, expected)) {
    state_.update([](OnboardingState& s) { s.error = ScreenMessage(VaultMessage::groupMismatch); });
    return;
  }
  state_.update([](OnboardingState& s) { s.error.reset(); });
  if (offersQuickUnlock(info)) {
    state_.update([](OnboardingState& s) { s.step = OnboardingStep::quickUnlock; });
  } else {
    finish(VaultMessage::vaultUnlocked);
  }
}

void OnboardingController::pickMode(QuickUnlockMode mode) {
  if (current().busy) return;
  state_.update([mode](OnboardingState& s) { s.pickedMode = mode; });
}

QuickUnlockMode OnboardingController::pickedMode(const std::optional<QuickUnlockInfo>& info) const {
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
  state_.update([&](OnboardingState& s) {
    s.busy = false;
    if (!tookEffect) s.error = quickUnlockRefusal(mode);
  });
  if (tookEffect) finish(VaultMessage::quickUnlockEnabled);
}

void OnboardingController::later() {
  if (current().busy || current().step != OnboardingStep::quickUnlock) return;
  finish(VaultMessage::vaultUnlocked);
}

void OnboardingController::finish(ScreenMessage toast) {
  Q_EMIT finished(toast);
  active_.set(false);
}

}  // namespace quorindal
