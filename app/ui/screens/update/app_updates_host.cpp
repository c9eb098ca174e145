/*
 * Hosts the rest of the application and turns the update controller's state into timers, a notes
 * sheet and a blocking page. Each controller the provider hands over goes through start(), which
 * drops what was tied to the previous one and wires up the new one. State changes reach
 * setBlocking(), which lays UpdateRequiredScreen over the disabled child. The periodic call and
 * the notes coroutine may outlive the host, so they hold a guard from life_ and test it before
 * touching members.
 */
#include "ui/screens/update/app_updates_host.h"

#include "ui/app/app_updates.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/window_lifecycle.h"
#include "ui/screens/update/update_required_screen.h"
#include "ui/screens/update/whats_new.h"

#include <QTimer>

namespace quorindal {

AppUpdatesHost::AppUpdatesHost(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
  child_->setParent(this);
  follow(this, appUpdatesProvider, [this](const std::shared_ptr<AppUpdates>& updates) { start(updates); });
  follow(this, appUpdatesProvider, &AppUpdates::state,
         [this](const AppUpdateState& state) { setBlocking(state.required()); });
}

AppUpdatesHost::~AppUpdatesHost() {
  life_.end();
  if (periodic_) periodic_->cancel();
}

void AppUpdatesHost::start(const std::shared_ptr<AppUpdates>& updates) {
  // A rebuilt controller (a restart) gets its own timer and listeners.
  if (periodic_) periodic_->cancel();
  periodic_.reset();
  // Deleting the context object drops the old controller's signal connections and its zero timers
  // that have not fired yet.
  delete connections_;
  connections_ = new QObject(this);
  updates_ = updates;
  ProviderContainer& container = ProviderScope::of(this);
  clock_ = container.read(clockProvider);

  connect(updates_.get(), &AppUpdates::whatsNewOffered, connections_,
          [this] { QTimer::singleShot(0, connections_, [this] { offerWhatsNew(); }); });
  // Notes offered before the connection above existed sent no signal this host could hear, so the
  // state is asked once as well.
  if (updates_->state().value().whatsNew) QTimer::singleShot(0, connections_, [this] { offerWhatsNew(); });
  if (!updates_->enabled()) return;

  QTimer::singleShot(0, connections_, [this] { updates_->check(); });
  schedulePeriodic();
  const std::shared_ptr<WindowLifecycle> lifecycle = container.read(windowLifecycleProvider);
  connect(lifecycle.get(), &WindowLifecycle::resumed, connections_, [this] { updates_->onResume(); });
}

void AppUpdatesHost::schedulePeriodic() {
  const LifetimeGuard guard = life_.guard();
  periodic_ = clock_->schedule(kPeriod, [this, guard, updates = updates_.get()] {
    // Each call is a single shot that arms the next; one left over from a replaced controller
    // stops here instead of keeping a second chain going.
    if (guard.gone() || updates != updates_.get()) return;
    updates_->check();
    schedulePeriodic();
  });
}

void AppUpdatesHost::setBlocking(bool required) {
  blocking_ = required;
  // Disabled, the application below takes no click, key or focus.
  child_->setEnabled(!required);
  if (!required) {
    delete required_;
    required_ = nullptr;
    return;
  }
  if (!required_) {
    required_ = new UpdateRequiredScreen(this);
    required_->setGeometry(rect());
    required_->show();
  }
  required_->raise();
}

QCoro::Task<void> AppUpdatesHost::offerWhatsNew() {
  if (showingNotes_ || !updates_) co_return;
  const AppUpdateState state = updates_->state().value();
  if (!state.whatsNew || state.required()) co_return;
  const LifetimeGuard guard = life_.guard();
  showingNotes_ = true;
  const ReleaseInfo release = *state.whatsNew;
  // Marked as shown before the wait; a second offer meanwhile ends at showingNotes_.
  updates_->whatsNewShown();
  QCoro::Task<void> showing = showWhatsNew(this, release);
  co_await std::move(showing);
  if (guard.gone()) co_return;
  showingNotes_ = false;
}

void AppUpdatesHost::resizeEvent(QResizeEvent*) {
  child_->setGeometry(rect());
  if (required_) required_->setGeometry(rect());
}

}  // namespace quorindal
