#include "ui/app/app_lock.h"

#include "core/clock.h"
#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ui/app/app_lock_texts.h"
#include "ui/app/device_settings.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/window_lifecycle.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"

#include <QCoroSignal>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <coroutine>

namespace quorindal {

namespace {

constexpr int kDefaultMinutes = 5;

// Resumes from the event queue: after the frame being built.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> handle) const {
    QTimer::singleShot(0, [handle] { handle.resume(); });
  }
  void await_resume() const noexcept {}
};

VoIcon lockIcon() {
  QPainterPath p;
  p.addRoundedRect(QRectF(3, 7, 10, 7), 1.5, 1.5);
  p.moveTo(5.5, 7), p.lineTo(5.5, 5), p.arcTo(QRectF(5.5, 2.5, 5, 5), 180, -180), p.lineTo(10.5, 7);
  return VoIcon::drawing(p);
}

VoIcon faceIcon() {
  QPainterPath p;
  p.moveTo(2, 5), p.lineTo(2, 2), p.lineTo(5, 2);
  p.moveTo(11, 2), p.lineTo(14, 2), p.lineTo(14, 5);
  p.moveTo(14, 11), p.lineTo(14, 14), p.lineTo(11, 14);
  p.moveTo(5, 14), p.lineTo(2, 14), p.lineTo(2, 11);
  p.moveTo(6, 6), p.lineTo(6, 7.5);
  p.moveTo(10, 6), p.lineTo(10, 7.5);
  p.moveTo(5.5, 10.5), p.quadTo(8, 12.5, 10.5, 10.5);
  return VoIcon::drawing(p);
}

VoIcon fingerprintIcon() {
  QPainterPath p;
  p.moveTo(4, 12), p.arcTo(QRectF(4, 3, 8, 8), 180, -180), p.lineTo(12, 9);
  p.moveTo(6.5, 13.5), p.lineTo(6.5, 7.5), p.arcTo(QRectF(6.5, 6, 3, 3), 180, -180), p.lineTo(9.5, 12);
  p.moveTo(2.5, 5.5), p.arcTo(QRectF(2.5, 1.5, 11, 10), 160, -140);
  return VoIcon::drawing(p);
}

}  // namespace

// --- The controller.

AppLockController::AppLockController(LocalAuthGate& gate, const DeviceSettingsController& device, Clock& clock,
                                     std::function<QCoro::Task<void>()> lockVault, QObject* parent)
    : QObject(parent), gate_(gate), device_(device), clock_(clock), lockVault_(std::move(lockVault)) {
  connect(&device_.state(), &NotifierSignals::changed, this, [this] { unlockWhenDisabled(); });
  ignoringFailure(resolve());
}

AppLockController::~AppLockController() { life_.end(); }

QCoro::Task<void> AppLockController::resolve() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<bool> asking = gate_.available();
  const bool available = co_await std::move(asking);
  if (guard.gone()) co_return;
  available_ = available;
  resolved_ = true;
  if (minutes() < 0) state_.update([](AppLockState& s) { s.locked = false; });
  Q_EMIT state_.changed();
}

QCoro::Task<void> AppLockController::ready() {
  if (resolved_) co_return;
  const LifetimeGuard guard = life_.guard();
  while (!guard.gone() && !resolved_) {
    co_await qCoro(&state_, &NotifierSignals::changed);
  }
}

void AppLockController::unlockWhenDisabled() {
  if (device_.settings().loaded && resolved_ && minutes() < 0 && state_.value().locked) {
    state_.update([](AppLockState& s) { s.locked = false; });
  }
}

int AppLockController::minutes() const {
  if (!resolved_) return kDefaultMinutes;
  if (!available_) return -1;
  return device_.settings().appLockMinutes.value_or(kDefaultMinutes);
}

bool AppLockController::enabled() const { return resolved_ && device_.settings().loaded && minutes() >= 0; }

bool AppLockController::shouldPrompt() const {
  const AppLockState& s = state_.value();
  return s.locked && !s.prompting && enabled();
}

void AppLockController::onBackground() {
  if (!backgroundedAt_) backgroundedAt_ = clock_.now();
}

void AppLockController::onForeground() {
  const std::optional<QDateTime> since = std::exchange(backgroundedAt_, std::nullopt);
  const bool due = enabled() && since && since->msecsTo(clock_.now()) >= qint64(minutes()) * 60 * 1000;
  state_.update([due](AppLockState& s) {
    if (due) s.locked = true;
    s.obscured = false;
  });
}

QCoro::Task<bool> AppLockController::unlock(QString reason) {
  if (!state_.value().locked) co_return true;
  if (!enabled()) {
    state_.update([](AppLockState& s) { s.locked = false; });
    co_return true;
  }
  if (state_.value().prompting) co_return false;
  const LifetimeGuard guard = life_.guard();
  state_.update([](AppLockState& s) { s.prompting = true; });
  QCoro::Task<bool> asking = gate_.authenticate(reason);
  const bool proven = co_await std::move(asking);
  if (guard.gone()) co_return proven;
  state_.update([proven](AppLockState& s) {
    s.prompting = false;
    s.locked = !proven;
    s.obscured = false;
  });
  co_return proven;
}

void AppLockController::proved() {
  if (state_.value().locked) state_.update([](AppLockState& s) { s.locked = false; });
}

QCoro::Task<void> AppLockController::useMasterPassword() {
  const LifetimeGuard guard = life_.guard();
  if (lockVault_) {
    QCoro::Task<void> locking = lockVault_();
    co_await std::move(locking);
  }
  if (guard.gone()) co_return;
  state_.update([](AppLockState& s) {
    s.locked = false;
    s.obscured = false;
  });
}

const Provider<AppLockController> appLockProvider("appLockProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalAuthGate> gate = ref.watch(localAuthGateProvider);
  const std::shared_ptr<DeviceSettingsController> device = ref.watch(deviceSettingsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  ProviderContainer* container = &ref.container();
  auto* controller = new AppLockController(*gate, *device, *clock, [container] { return lockVaultByUser(*container); });
  return std::shared_ptr<AppLockController>(controller,
                                            [gate, device, clock](AppLockController* made) { delete made; });
});

QString quickUnlockKindLabel(const AppLocalizations& texts, QuickUnlockKind kind) {
  switch (kind) {
    case QuickUnlockKind::faceId:
      return texts.text(app_lock_texts::faceId);
    case QuickUnlockKind::touchId:
      return texts.text(app_lock_texts::touchId);
    case QuickUnlockKind::windowsHello:
      return texts.text(app_lock_texts::windowsHello);
    case QuickUnlockKind::fingerprint:
      return texts.text(app_lock_texts::fingerprint);
    default:
      return texts.text(app_lock_texts::deviceCode);
  }
}

// --- The gate and its cover.

AppLockGate::AppLockGate(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
  setObjectName("app-lock-gate");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content_);

  auto* surface = new VoSurface(this);
  surface->setObjectName("app-lock-cover");
  surface->setFill([](const VoColors& c) { return c.background; });
  cover_ = surface;
  auto* column = new QVBoxLayout(cover_);
  column->addStretch(1);
  auto* icon = new VoIconView(lockIcon(), 40, [](const Vo& v) { return v.colors.inkMuted; });
  column->addWidget(icon, 0, Qt::AlignHCenter);
  coverBody_ = new QWidget;
  auto* body = new QVBoxLayout(coverBody_);
  body->setContentsMargins(0, 16, 0, 0);
  body->setSpacing(8);
  auto* title = new VoText(QString(), [](const Vo& v) { return v.type.title(); });
  title->setObjectName("app-lock-title");
  title->setAlignment(Qt::AlignHCenter);
  auto* explanation = new VoText(QString(), [](const Vo& v) { return v.type.bodyMuted(); });
  explanation->setAlignment(Qt::AlignHCenter);
  explanation->setMaxLines(0);
  unlock_ = new VoButton(
      QString(), [this] { unlockNow(); }, VoButtonVariant::primary);
  unlock_->setObjectName("app-lock-unlock");
  master_ = new VoButton(
      QString(), [this] { useMasterPassword(); }, VoButtonVariant::ghost);
  master_->setObjectName("app-lock-master");
  body->addWidget(title);
  body->addWidget(explanation);
  body->addSpacing(8);
  body->addWidget(unlock_, 0, Qt::AlignHCenter);
  body->addWidget(master_, 0, Qt::AlignHCenter);
  column->addWidget(coverBody_, 0, Qt::AlignHCenter);
  column->addStretch(1);
  cover_->hide();

  const auto texts = [this, title, explanation](const AppLocalizations& t) {
    title->setText(t.text(app_lock_texts::title));
    explanation->setText(t.text(app_lock_texts::body));
    unlock_->setLabel(t.text(app_lock_texts::unlockWith, {{"kind", quickUnlockKindLabel(t, kind_)}}));
    unlock_->setIcon(kind_ == QuickUnlockKind::faceId ? faceIcon() : fingerprintIcon());
    master_->setLabel(t.text(app_lock_texts::useMasterPassword));
  };
  follow(this, localizationsProvider, [texts](const AppLocalizations* t) {
    if (t) texts(*t);
  });

  ProviderContainer& state = ProviderScope::of(parent);
  follow(this, appLockProvider, &AppLockController::state, [this](const AppLockState&) { refresh(); });
  auto previous = std::make_shared<std::optional<VaultStatus>>();
  follow(this, vaultStatusProvider, [this, previous](VaultStatus next) {
    const std::optional<VaultStatus> before = std::exchange(*previous, next);
    const std::shared_ptr<AppLockController> lock = ProviderScope::of(this).read(appLockProvider);
    if (next == VaultStatus::locked) lock->proved();
    if (before == VaultStatus::uninitialized && next == VaultStatus::unlocked) lock->proved();
    if (next == VaultStatus::unlocked) promptIfNeeded();
    refresh();
  });
  follow(this, deviceSettingsProvider, &DeviceSettingsController::state, [this](const DeviceSettings& device) {
    if (device.loaded) promptIfNeeded();
    refresh();
  });
  const std::shared_ptr<WindowLifecycle> windows = state.read(windowLifecycleProvider);
  connect(windows.get(), &WindowLifecycle::paused, this,
          [this] { ProviderScope::of(this).read(appLockProvider)->onBackground(); });
  connect(windows.get(), &WindowLifecycle::resumed, this, [this] {
    ProviderScope::of(this).read(appLockProvider)->onForeground();
    promptIfNeeded();
  });
  // The kind names the unlock button once known.
  const LifetimeGuard guard = life_.guard();
  const std::shared_ptr<LocalAuthGate> gate = state.read(localAuthGateProvider);
  [](AppLockGate* self, LifetimeGuard guard, std::shared_ptr<LocalAuthGate> gate,
     std::function<void(const AppLocalizations&)> texts) -> QCoro::Task<void> {
    QCoro::Task<QuickUnlockKind> knowing = gate->kind();
    const QuickUnlockKind kind = co_await std::move(knowing);
    if (guard.gone()) co_return;
    self->kind_ = kind;
    texts(AppLocalizations::inEffect(self));
  }(this, guard, gate, texts);
  promptIfNeeded();
}

AppLockGate::~AppLockGate() { life_.end(); }

bool AppLockGate::coverShown() const { return cover_->isVisible(); }

void AppLockGate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  cover_->setGeometry(rect());
}

void AppLockGate::refresh() {
  ProviderContainer& state = ProviderScope::of(this);
  const std::shared_ptr<AppLockController> lock = state.read(appLockProvider);
  const AppLockState& s = lock->state().value();
  const bool vaultOpen = state.read(vaultStatusProvider)->value() == VaultStatus::unlocked;
  // While the vault is not unlocked its own screens protect it.
  const bool due = s.locked && vaultOpen && lock->enabled();
  const bool covered = due || s.obscured;
  cover_->setGeometry(rect());
  cover_->setVisible(covered);
  if (covered) cover_->raise();
  coverBody_->setVisible(due && !s.obscured);
  content_->setEnabled(!covered);
  unlock_->setEnabled(!s.prompting);
  master_->setEnabled(!s.prompting);
}

QCoro::Task<void> AppLockGate::promptIfNeeded() {
  const LifetimeGuard guard = life_.guard();
  co_await NextFrame{};
  if (guard.gone()) co_return;
  std::shared_ptr<AppLockController> lock = ProviderScope::of(this).read(appLockProvider);
  QCoro::Task<void> waiting = lock->ready();
  co_await std::move(waiting);
  if (guard.gone()) co_return;
  ProviderContainer& state = ProviderScope::of(this);
  lock = state.read(appLockProvider);
  if (!lock->shouldPrompt() || state.read(vaultStatusProvider)->value() != VaultStatus::unlocked) co_return;
  QCoro::Task<bool> unlocking = lock->unlock(AppLocalizations::inEffect(this).text(app_lock_texts::reason));
  co_await std::move(unlocking);
}

QCoro::Task<void> AppLockGate::unlockNow() {
  const std::shared_ptr<AppLockController> lock = ProviderScope::of(this).read(appLockProvider);
  QCoro::Task<bool> unlocking = lock->unlock(AppLocalizations::inEffect(this).text(app_lock_texts::reason));
  co_await std::move(unlocking);
}

QCoro::Task<void> AppLockGate::useMasterPassword() {
  const std::shared_ptr<AppLockController> lock = ProviderScope::of(this).read(appLockProvider);
  QCoro::Task<void> locking = lock->useMasterPassword();
  co_await std::move(locking);
}

}  // namespace quorindal
