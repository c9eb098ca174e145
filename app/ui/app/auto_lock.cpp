#include "ui/app/auto_lock.h"

#include "core/clock.h"
#include "core/ignoring_failure.h"
#include "engine/engine_services.h"
#include "ssh/links/local_share_actions.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/app/window_lifecycle.h"
#include "vault/vault_repository.h"

namespace quorindal {

AutoLockObserver::AutoLockObserver(ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {
  const std::shared_ptr<WindowLifecycle> windows = container_.read(windowLifecycleProvider);
  connect(windows.get(), &WindowLifecycle::paused, this, &AutoLockObserver::onPaused);
  connect(windows.get(), &WindowLifecycle::resumed, this, &AutoLockObserver::onResumed);
}

// Measured from the first pause, not the last.
void AutoLockObserver::onPaused() {
  if (!pausedAt_) pausedAt_ = container_.read(clockProvider)->now();
}

void AutoLockObserver::onResumed() {
  const std::optional<QDateTime> since = std::exchange(pausedAt_, std::nullopt);
  const std::shared_ptr<EngineServices> bundle = container_.read(engineProvider);
  if (since && bundle->vault) {
    const int minutes = container_.read(settingsProvider)->state().value().autoLockMinutes;
    const QDateTime now = container_.read(clockProvider)->now();
    if (minutes > 0 && bundle->vault->status().value() == VaultStatus::unlocked &&
        since->msecsTo(now) >= qint64(minutes) * 60 * 1000) {
      ignoringFailure(bundle->vault->lock());
    }
  }
  if (bundle->localShare) bundle->localShare->resumePresence();
}

}  // namespace quorindal
