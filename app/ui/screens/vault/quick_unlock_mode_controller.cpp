/*
 * Runs one mode switch at a time through the settings, holds busy_ true meanwhile, and reports the
 * outcome as a toast.
 */
#include "ui/screens/vault/quick_unlock_mode_controller.h"

#include "ui/app/settings_controller.h"
#include "ui/screens/vault/quick_unlock_choice.h"

namespace quorindal {

QuickUnlockModeController::QuickUnlockModeController(SettingsController& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

QCoro::Task<void> QuickUnlockModeController::select(QuickUnlockMode mode) {
  if (busy_.value() || mode == settings_.settings().quickUnlockMode) co_return;
  const LifetimeGuard guard = life_.guard();
  busy_.set(true);
  bool tookEffect = false;
  try {
    QCoro::Task<bool> switching = settings_.setQuickUnlockMode(mode);
    tookEffect = co_await std::move(switching);
  } catch (const std::exception&) {
    // An exception counts as a refusal, so both end in the same toast.
    tookEffect = false;
  }
  // The controller may be deleted while the switch is awaited; past that point no member may be
  // touched.
  if (guard.gone()) co_return;
  busy_.set(false);
  // Turning it off says nothing either way.
  if (mode == QuickUnlockMode::off) co_return;
  Q_EMIT toast(tookEffect ? ScreenMessage(VaultMessage::quickUnlockEnabled) : quickUnlockRefusal(mode));
}

}  // namespace quorindal
