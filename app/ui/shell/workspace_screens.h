#pragma once

// What the shell makes of each kind of workspace target, one row per kind: the screen over the
// session workspace, the top bar's title, the phone tab that shows the same screen, the rail's
// entry, the palette's command and the shortcut that leads there. The shell, the top bar, the
// rail and the palette read these rows; a new screen is one row in workspace_screens.cpp (the
// table has one place per `WorkspaceTarget` alternative: a kind without a row does not compile).

#include "ui/app/app_action.h"
#include "ui/app/phone_tab.h"
#include "ui/app/workspace_target.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/width_class.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace quorindal {

class AppLocalizations;
class NavController;
class ProviderContainer;
class RailFixedEntry;
struct Text;

using NavStep = void (*)(NavController& nav);

// Where a fixed entry of the rail sits: above the sessions or below them.
enum class RailPlace { top, bottom };

struct ScreenRailEntry {
  QString key;  // the entry's object name
  RailPlace place = RailPlace::top;
  ShellIcon icon = ShellIcon::sliders;
  const Text* label = nullptr;
  const Text* hint = nullptr;  // shown as a tooltip while the rail is collapsed
  NavStep open = nullptr;
  // Opens the screen with the whole state at hand (the browser reopens its saved tabs first);
  // null: `open`.
  void (*openIn)(ProviderContainer& state) = nullptr;
  // Shows what the entry follows besides its target (the vault's status …); the rail calls it
  // again whenever the vault or the sessions change. Null: a fixed look.
  void (*decorate)(RailFixedEntry& entry, const AppLocalizations& l10n, ProviderContainer& state) = nullptr;
  // Null: always shown.
  bool (*shown)(ProviderContainer& state) = nullptr;
};

// A palette action that shows the screen.
struct ScreenCommand {
  const Text* label = nullptr;
  NavStep open = nullptr;
};

// The application-wide shortcut that shows the screen, bound by the shell.
struct ScreenShortcut {
  AppAction action;
  NavStep open = nullptr;
};

template <class Target>
struct WorkspaceScreen {
  using TargetType = Target;
  QString name;  // the screen's object name
  // Makes the screen under `host`; null: nothing covers the session workspace.
  QWidget* (*make)(const Target& target, WidthClass widthClass, QWidget* host) = nullptr;
  QString (*title)(const AppLocalizations& l10n, const Target& target) = nullptr;
  // The phone tab of the screen and the page it shows there.
  std::optional<PhoneTab> phoneTab;
  QWidget* (*phonePage)(QWidget* host) = nullptr;
  std::optional<ScreenRailEntry> rail;
  std::optional<ScreenCommand> palette;
  std::optional<ScreenShortcut> shortcut;
};

// A rail entry with the test for its target, in the table's order.
struct WorkspaceRailEntry {
  ScreenRailEntry entry;
  bool (*selects)(const WorkspaceTarget& target) = nullptr;
};

// The screen of `target` made under `host`; an empty view named "session" for a session target.
QWidget* screenFor(const WorkspaceTarget& target, WidthClass widthClass, QWidget* host);
// The screen's object name for a target of that kind.
QString screenNameFor(const WorkspaceTarget& target);
// The page of a phone tab, made under `host`.
QWidget* pageFor(PhoneTab tab, QWidget* host);
// "Sessions", "Library · Keychain", "Settings" …
QString workspaceTitle(const AppLocalizations& l10n, const WorkspaceTarget& target);
QList<WorkspaceRailEntry> workspaceRailEntries();
QList<ScreenCommand> workspaceCommands();
std::vector<ScreenShortcut> workspaceShortcuts();

}  // namespace quorindal
