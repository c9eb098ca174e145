#include "ui/shell/adaptive_shell.h"

#include "ssh/manager/session_manager.h"
#include "ui/app/device_settings.h"
#include "ui/app/keymap_state.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/second_factor.h"
#include "ui/screens/parc/parc_screen.h"
#include "ui/screens/session/session_workspace.h"
#include "ui/screens/update/update_banner.h"
#include "ui/shell/agent_sign_prompt_binding.h"
#include "ui/shell/host_key_prompt_binding.h"
#include "ui/shell/palette_controller.h"
#include "ui/shell/session_rail.h"
#include "ui/shell/shell_navigation.h"
#include "ui/shell/view_actions.h"
#include "ui/shell/workspace_screens.h"
#include "ui/shell/workspace_top_bar.h"
#include "ui/util/discard_widget.h"
#include "ui/widgets/vo_platform.h"
#include "ui/widgets/vo_view_switcher.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {

namespace {

QStringList openIds(const QWidget* view) { return sessionIds(ProviderScope::of(view).read(sessionsProvider)->value()); }

}  // namespace

// --- ShellWorkspace

ShellWorkspace::ShellWorkspace(WidthClass widthClass, QWidget* parent) : QWidget(parent), widthClass_(widthClass) {
  setObjectName(QStringLiteral("workspace"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  topBar_ = new WorkspaceTopBar;
  column->addWidget(topBar_);
  column->addWidget(new UpdateBanner);
  column->addWidget(new SecondFactorBanner);
  main_ = new QWidget;
  main_->setObjectName(QStringLiteral("main-area"));
  column->addWidget(main_, 1);
  sessions_ = new SessionWorkspace(widthClass, main_);
  switcher_ = new VoViewSwitcher(main_);
  // The main area also changes size without the workspace (a banner above it shows or hides).
  main_->installEventFilter(this);
  follow(this, navProvider, &NavController::state, [this](const NavState& state) { showTarget(state.target); });
}

void ShellWorkspace::setWidthClass(WidthClass widthClass) {
  widthClass_ = widthClass;
  sessions_->setWidthClass(widthClass);
  if (QWidget* screen = targetScreen()) {
    if (auto* parc = screen->findChild<ParcScreen*>()) parc->setWidthClass(widthClass);
  }
}

void ShellWorkspace::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  if (!active) {
    switcher_->clear();
    shownKind_.reset();
    return;
  }
  showTarget(ProviderScope::of(this).read(navProvider)->current().target);
}

QWidget* ShellWorkspace::targetScreen() const { return switcher_->current(); }

bool ShellWorkspace::eventFilter(QObject* watched, QEvent* event) {
  if (watched == main_ && event->type() == QEvent::Resize) fillMainArea();
  return QWidget::eventFilter(watched, event);
}

void ShellWorkspace::fillMainArea() {
  sessions_->setGeometry(main_->rect());
  switcher_->setGeometry(main_->rect());
}

void ShellWorkspace::showTarget(const WorkspaceTarget& target) {
  const bool session = std::holds_alternative<SessionTarget>(target);
  // Below another screen the terminals keep their views but take no input and no focus.
  sessions_->setEnabled(session);
  switcher_->setAttribute(Qt::WA_TransparentForMouseEvents, session);
  // The screen is keyed by the target's kind: another target of the same kind updates in place.
  if (!active_ || shownKind_ == target.index()) return;
  shownKind_ = target.index();
  switcher_->setView(screenFor(target, widthClass_, this));
  fillMainArea();
}

// --- PhoneLayout

PhoneLayout::PhoneLayout(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("phone-layout"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  banners_ = new QWidget;
  banners_->setObjectName(QStringLiteral("phone-banners"));
  auto* banners = new QVBoxLayout(banners_);
  banners->setContentsMargins(0, 0, 0, 0);
  banners->setSpacing(0);
  banners->addWidget(new UpdateBanner);
  banners->addWidget(new SecondFactorBanner);
  column->addWidget(banners_);
  pages_ = new VoViewSwitcher;
  column->addWidget(pages_, 1);
  nav_ = new PhoneNav;
  column->addWidget(nav_);
  follow(this, navProvider, &NavController::state, [this](const NavState& state) {
    showTab(state.phoneTab);
    applySessionMode();
  });
  follow(this, sessionsProvider, [this](const TerminalSessions&) { applySessionMode(); });
  qApp->installEventFilter(this);
}

bool PhoneLayout::inSession() const {
  if (!ProviderScope::nearest(this)) return false;
  ProviderContainer& state = ProviderScope::of(this);
  const NavState nav = state.read(navProvider)->current();
  // The same test as the sessions page's for its pager, so the bars never leave over the list.
  return nav.phoneTab == PhoneTab::sessions && nav.phoneSessionOpen &&
         activeSession(nav, state.read(sessionsProvider)->value()) != nullptr;
}

bool PhoneLayout::eventFilter(QObject* watched, QEvent* event) {
  const bool back =
      (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Back) ||
      (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton);
  if (!back || !isVisible()) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // Inside a dialog or a sheet over the page the request is theirs.
  if (!target || (target != this && !isAncestorOf(target)) || !inSession()) return false;
  ProviderScope::of(this).read(navProvider)->closePhoneSession();
  return true;
}

QWidget* PhoneLayout::page() const { return pages_->current(); }

void PhoneLayout::showTab(PhoneTab tab) {
  if (shownTab_ == tab) return;
  shownTab_ = tab;
  pages_->setView(pageFor(tab, this), true);
}

void PhoneLayout::applySessionMode() {
  if (!ProviderScope::nearest(this)) return;
  const bool session = inSession();
  banners_->setVisible(!session);
  nav_->setVisible(!session);
}

// --- AdaptiveShell

AdaptiveShell::AdaptiveShell(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adaptive-shell"));
  // It holds the focus when nothing inside does (so its shortcuts work), but is no stop of
  // Tab: a stop that shows nothing loses a keyboard user.
  setFocusPolicy(Qt::ClickFocus);
  // New and changed host keys are asked over the shell from its first frame.
  new HostKeyPromptBinding(this);
  // So are the link agent's signature requests.
  new AgentSignPromptBinding(this);
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  shortcuts_ = new ShellShortcutDispatcher(this);
  voWatch(this);

  // This device's keymap binds the shortcuts first: the navigation's binding below is then not
  // made once more for the same table.
  follow(this, keymapProvider, [this](const std::shared_ptr<KeymapState>& keymap) {
    connect(keymap.get(), &KeymapState::changed, this, &AdaptiveShell::bindShortcuts, Qt::UniqueConnection);
    bindShortcuts();
  });
  follow(this, navProvider, &NavController::state, [this](const NavState& state) {
    applyRail(state);
    // The default combinations hold from the first frame, whether or not this device's keymap can be read.
    if (!shortcutsBound_) bindShortcuts();
  });
  // A shown session or a split partner that closed: the view moves to another session or home.
  follow(this, sessionsProvider, [this](const TerminalSessions& sessions) {
    repairNavigation(*ProviderScope::of(this).read(navProvider), sessionIds(sessions));
  });
  // A focused widget that leaves (a terminal covered by another screen, a closed dialog's way back
  // to it) leaves the keyboard nowhere: the shell takes it, so its keys work without a click.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    if (now || !old || !isAncestorOf(old)) return;
    QTimer::singleShot(0, this, [this] {
      if (!QApplication::focusWidget() && isVisible() && window()->isActiveWindow()) setFocus(Qt::OtherFocusReason);
    });
  });
  // The layout follows the window's width. A shell made under a window already shown (the root
  // makes it while the unlock derives the key) is laid out now, hidden, so that showing it later
  // has nothing left to build; otherwise the first show chooses it.
  if (window() != this && window()->isVisible()) layOut(false);
}

void AdaptiveShell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Vo::of(this).colors.background);
}

void AdaptiveShell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyWidth();
}

void AdaptiveShell::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  applyWidth();
  // Shortcuts work from the first frame, without a click.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
}

void AdaptiveShell::buildDesktop() {
  desktop_ = new QWidget;
  desktop_->setObjectName(QStringLiteral("desktop-layout"));
  // The width chooses the layout: a wide screen's own minimum must not keep the window from
  // narrowing into the phone layout.
  desktop_->setMinimumWidth(1);
  auto* row = new QHBoxLayout(desktop_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  rail_ = new SessionRail(false, true);
  workspace_ = new ShellWorkspace(widthClass_);
  row->addWidget(rail_);
  row->addWidget(workspace_, 1);
  // The rail takes its form before it shows: no animation from the wide rail.
  applyRail(ProviderScope::of(this).read(navProvider)->current());
  stack_->addWidget(desktop_);
}

void AdaptiveShell::applyWidth() {
  // A hidden shell's window may still change: the layout waits for the show.
  if (isVisible()) layOut(true);
}

void AdaptiveShell::layOut(bool keepFocusInside) {
  if (!ProviderScope::nearest(this)) return;
  const QWidget* before = stack_->currentWidget();
  widthClass_ = widthClassForWidth(window()->width());
  if (widthClass_ == WidthClass::narrow) {
    if (!phone_) {
      phone_ = new PhoneLayout;
      stack_->addWidget(phone_);
    }
    stack_->setCurrentWidget(phone_);
    if (workspace_) workspace_->setActive(false);
  } else {
    if (!desktop_) buildDesktop();
    workspace_->setWidthClass(widthClass_);
    workspace_->setActive(true);
    stack_->setCurrentWidget(desktop_);
    if (phone_) {
      stack_->removeWidget(phone_);
      discardWidget(phone_);
      phone_ = nullptr;
    }
    applyRail(ProviderScope::of(this).read(navProvider)->current());
  }
  if (keepFocusInside && stack_->currentWidget() != before) {
    // The layout that went may have held the keyboard: the shortcuts keep working.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus)) setFocus(Qt::OtherFocusReason);
  }
}

void AdaptiveShell::applyRail(const NavState& state) {
  if (!rail_) return;
  if (widthClass_ == WidthClass::wide) {
    rail_->setMode(state.railCollapsed, true);
  } else if (widthClass_ == WidthClass::medium) {
    rail_->setMode(true, false);
  }
}

void AdaptiveShell::bindShortcuts() {
  ProviderContainer& state = ProviderScope::of(this);
  shortcutsBound_ = true;
  // This device's settings (its shortcut overrides and font size) need the terminal screens'
  // key-bar catalogue; without it the default combinations hold and the zoom keys do nothing.
  Keymap keymap;
  std::shared_ptr<DeviceSettingsController> device;
  try {
    keymap = state.read(keymapProvider)->keymap();
    device = state.read(deviceSettingsProvider);
  } catch (const ProviderUnavailable&) {
    // Outside an engine (a test, a first start): the defaults hold.
  }
  const auto nav = [this] { return ProviderScope::of(this).read(navProvider); };
  std::vector<std::pair<AppAction, ShellEffect>> actions{
      {AppAction::palette, [this] { showCommandPalette(this); }},
      {AppAction::newLocalTerminal, [this] { openLocalTerminal(sessionActionContext(this)); }},
      {AppAction::closeSession,
       [this] {
         ProviderContainer& s = ProviderScope::of(this);
         if (const TerminalSessionPtr active =
                 activeSession(s.read(navProvider)->current(), s.read(sessionsProvider)->value())) {
           active->close();  // not awaited: the session list follows
         }
       }},
      {AppAction::lockVault, [this] { lockVaultByUser(ProviderScope::of(this)); }},
      {AppAction::toggleRail, [nav] { nav()->toggleRail(); }},
      {AppAction::files, [nav] { nav()->toggleSftp(); }},
      {AppAction::filesFullscreen, [nav] { nav()->toggleFilesFullscreen(); }},
      {AppAction::split, [this, nav] { toggleSplit(*nav(), openIds(this)); }},
      {AppAction::nextSession, [this, nav] { stepSession(*nav(), openIds(this), +1); }},
      {AppAction::prevSession, [this, nav] { stepSession(*nav(), openIds(this), -1); }},
  };
  // The screens' own shortcuts (settings …) come from their rows.
  for (const ScreenShortcut& shortcut : workspaceShortcuts()) {
    actions.emplace_back(shortcut.action, [nav, open = shortcut.open] { open(*nav()); });
  }
  if (device) {
    std::weak_ptr<DeviceSettingsController> weak = device;
    const auto zoom = [weak](QCoro::Task<void> (DeviceSettingsController::*step)()) {
      return [weak, step] {
        if (const auto alive = weak.lock()) (alive.get()->*step)();
      };
    };
    actions.emplace_back(AppAction::zoomIn, zoom(&DeviceSettingsController::zoomIn));
    actions.emplace_back(AppAction::zoomOut, zoom(&DeviceSettingsController::zoomOut));
    actions.emplace_back(AppAction::zoomReset, zoom(&DeviceSettingsController::resetFontSize));
  }
  shortcuts_->setTables(buildShellShortcuts(
      keymap, actions, [this, nav](int position) { showSessionAt(*nav(), openIds(this), position); },
      isApplePlatform(this)));
}

}  // namespace quorindal
