#include "ui/app/app_root.h"

#include "engine/engine_services.h"
#include "ui/app/account_providers.h"
#include "ui/app/app_lock.h"
#include "ui/app/auto_lock.h"
#include "ui/app/desktop_quit_gate.h"
#include "ui/app/presence_confirm_host.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/remote_access_host.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/ai/mcp_relay_host.h"
#include "ui/screens/transfer/vault_file_open_listener.h"
#include "ui/screens/vault/damaged_vault_view.h"
#include "ui/screens/vault/onboarding_screen.h"
#include "ui/screens/vault/unlock_view.h"
#include "ui/screens/welcome/welcome_screen.h"
#include "ui/screens/welcome/welcome_sign_in_screen.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace quorindal {

AppRoot::AppRoot(ShellFactory shell, QWidget* parent) : VoSurface(parent), shell_(std::move(shell)) {
  setObjectName("app-root");
  setFill([](const VoColors& c) { return c.background; });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  stack_ = new QStackedWidget;
  layout->addWidget(stack_);
  follow(this, vaultStatusProvider, [this](VaultStatus status) {
    inputs_.vault = status;
    choose();
  });
  follow(this, vaultLoadFailureProvider, [this](const std::optional<QString>& failure) {
    inputs_.vaultDamaged = failure.has_value();
    choose();
  });
  follow(this, onboardingActiveProvider, [this](bool active) {
    inputs_.onboardingActive = active;
    choose();
  });
  follow(this, welcomeChoiceProvider, [this](const std::optional<WelcomeChoice>& choice) {
    inputs_.welcome = choice;
    choose();
  });
  // At sign-in the language chosen on the account follows the user to this device.
  follow(this, accountStatusProvider, [this](AccountStatus status) {
    ProviderContainer& state = ProviderScope::of(this);
    // The state this device keeps is read after the start: what it holds is no sign-in. Only a
    // change seen once it is read is one.
    if (state.read(engineProvider)->account && !state.read(accountProvider)->loaded()) {
      account_.reset();
      return;
    }
    const bool signingIn = account_ && *account_ != AccountStatus::signedIn && status == AccountStatus::signedIn;
    account_ = status;
    if (!signingIn) return;
    const std::optional<QString> locale = state.read(accountProvider)->accountLocale();
    const std::shared_ptr<SettingsController> settings = state.read(settingsProvider);
    if (locale && *locale != settings->settings().localeCode) settings->setLocale(*locale);
  });
  // A bundle without a session manager has no open terminals.
  if (ProviderScope::of(parent).read(engineProvider)->sessions) {
    follow(this, sessionsProvider, [this](const QList<std::shared_ptr<TerminalSession>>& sessions) {
      inputs_.sessionsOpen = !sessions.isEmpty();
      choose();
    });
  }
}

void AppRoot::choose() {
  const RootScreen screen = chooseRootScreen(inputs_);
  prepareShell(screen);
  if (shown_ == screen) return;
  shown_ = screen;
  QWidget* previous = current_;
  const bool wasPrepared = screen == RootScreen::shell && prepared_;
  current_ = wasPrepared ? std::exchange(prepared_, nullptr) : build(screen);
  if (stack_->indexOf(current_) < 0) stack_->addWidget(current_);
  stack_->setCurrentWidget(current_);
  // A screen made hidden may have noted a control to focus before it showed (the stack then hands
  // it the keyboard): as a shell made now, it takes the keyboard itself.
  if (wasPrepared) current_->setFocus(Qt::OtherFocusReason);
  if (previous) {
    stack_->removeWidget(previous);
    previous->deleteLater();
  }
}

// While the key is derived the interface thread only waits: the shell an unlock leads to is made
// then, hidden under the unlock screen, and shown as it is once the vault opens. The shell follows
// the vault like any screen, so it fills in when the records arrive. An unlock that fails drops it.
// It is made on the next turn of the loop: the unlock starts deriving the key first.
void AppRoot::prepareShell(RootScreen screen) {
  const bool wanted = shell_ && screen == RootScreen::unlock && inputs_.vault == VaultStatus::unlocking;
  if (wanted && !prepared_ && !preparing_) {
    preparing_ = true;
    QTimer::singleShot(0, this, [this] {
      preparing_ = false;
      makePreparedShell();
    });
  } else if (!wanted && prepared_ && screen != RootScreen::shell) {
    stack_->removeWidget(prepared_);
    prepared_->deleteLater();
    prepared_ = nullptr;
  }
}

void AppRoot::makePreparedShell() {
  if (prepared_ || shown_ != RootScreen::unlock || inputs_.vault != VaultStatus::unlocking) return;
  prepared_ = shell_(this);
  stack_->addWidget(prepared_);  // not current: hidden
  prepared_->ensurePolished();
}

QWidget* AppRoot::build(RootScreen screen) {
  switch (screen) {
    case RootScreen::damagedVault:
      return new DamagedVaultView(this);
    case RootScreen::welcome:
      return new WelcomeScreen(this);
    case RootScreen::welcomeSignIn:
      return new WelcomeSignInScreen(this);
    case RootScreen::onboarding:
      return new VaultOnboardingScreen(this);
    case RootScreen::unlock:
      return new VaultUnlockScreen(this);
    case RootScreen::shell:
      break;
  }
  return shell_ ? shell_(this) : new QWidget(this);
}

QWidget* buildRootView(ShellFactory shell, QWidget* parent) {
  auto* root = new AppRoot(std::move(shell), parent);
  // The quit confirmation sits right above the root's screens.
  auto* quitGate = new DesktopQuitGate(root, parent);
  // Presence before a relay dial is asked over everything below the app lock.
  auto* presence = new PresenceConfirmHost(quitGate, parent);
  // Terminals another device opens here show beside the current one; remote access follows
  // the account and this device's setting.
  auto* mirror = new RemoteMirrorHost(presence, parent);
  auto* remoteAccess = new RemoteAccessHost(mirror, parent);
  auto* files = new VaultFileOpenListener(remoteAccess, parent);
  // The app lock covers everything under it; the vault's auto-lock follows the same windows.
  auto* lock = new AppLockGate(files, parent);
  new AutoLockObserver(ProviderScope::of(parent), lock);
  // The MCP connector's approvals open over whatever screen is shown.
  new McpRelayHost(parent);
  return lock;
}

}  // namespace quorindal
