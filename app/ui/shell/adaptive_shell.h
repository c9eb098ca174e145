#pragma once

// The frame around every screen once the vault is open or a terminal runs. It lays itself out by
// the window's width (wide: the rail and the workspace; medium: a collapsed rail; narrow: the
// phone pages and tab bar), binds the application-wide shortcuts, moves away from a shown session
// that closed, and keeps the session workspace mounted under every other screen.
//
// Only the layout of the current width builds its screens. The wider layouts' frame is made the
// first time one of them shows and then kept, so the terminals' views (their scrollback, scroll
// position and selection) outlive a trip through the narrow layout; while the narrow layout
// shows, that frame holds no screen of the current target. The narrow layout is made each time
// it shows and let go when the window widens.

#include "core/lifetime.h"
#include "ui/app/nav_state.h"
#include "ui/shell/shell_shortcuts.h"
#include "ui/shell/width_class.h"

#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace quorindal {

class PhoneNav;
class SessionRail;
class SessionWorkspace;
class VoViewSwitcher;
class WorkspaceTopBar;

// The workspace of the wide and medium layouts: the top bar, the banners, and the main area where
// the target's screen lies over the session workspace.
class ShellWorkspace : public QWidget {
  Q_OBJECT

 public:
  explicit ShellWorkspace(WidthClass widthClass, QWidget* parent = nullptr);

  void setWidthClass(WidthClass widthClass);
  // Off while the narrow layout stands in: the target's screen is let go, and made again when
  // the workspace is back. The session workspace stays.
  void setActive(bool active);
  WorkspaceTopBar* topBar() const { return topBar_; }
  SessionWorkspace* sessions() const { return sessions_; }
  // The screen over the session workspace; an empty view while a session is the target.
  QWidget* targetScreen() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showTarget(const WorkspaceTarget& target);
  void fillMainArea();

  WidthClass widthClass_;
  bool active_ = true;
  WorkspaceTopBar* topBar_;
  QWidget* main_;
  SessionWorkspace* sessions_;
  VoViewSwitcher* switcher_;
  std::optional<std::size_t> shownKind_;
};

// The narrow layout: the banners, the page of the phone tab, and the tab bar. While a session is
// open on the sessions tab its page has the whole screen: no banners and no tab bar; the back
// key and a mouse's back button then close it, as the pager's back button does (on the sessions
// list they pass on).
class PhoneLayout : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneLayout(QWidget* parent = nullptr);
  PhoneNav* nav() const { return nav_; }
  QWidget* page() const;
  // The update banner's place above the page.
  QWidget* banners() const { return banners_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool inSession() const;
  void showTab(PhoneTab tab);
  void applySessionMode();

  QWidget* banners_;
  VoViewSwitcher* pages_;
  PhoneNav* nav_;
  std::optional<PhoneTab> shownTab_;
};

class AdaptiveShell : public QWidget {
  Q_OBJECT

 public:
  explicit AdaptiveShell(QWidget* parent = nullptr);

  WidthClass widthClass() const { return widthClass_; }
  // The wider layouts' parts: null until a wide or medium window first shows them.
  SessionRail* rail() const { return rail_; }
  ShellWorkspace* workspace() const { return workspace_; }
  // The narrow layout while it shows, else null.
  PhoneLayout* phone() const { return phone_; }
  ShellShortcutDispatcher* shortcuts() const { return shortcuts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void applyWidth();
  void layOut(bool keepFocusInside);
  void buildDesktop();
  void applyRail(const NavState& state);
  void bindShortcuts();

  WidthClass widthClass_ = WidthClass::wide;
  QStackedLayout* stack_;
  QWidget* desktop_ = nullptr;
  SessionRail* rail_ = nullptr;
  ShellWorkspace* workspace_ = nullptr;
  PhoneLayout* phone_ = nullptr;
  ShellShortcutDispatcher* shortcuts_;
  bool shortcutsBound_ = false;
  Lifetime life_;
};

}  // namespace quorindal
