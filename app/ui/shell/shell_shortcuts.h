#pragma once

// The application-wide shortcuts the shell binds: fifteen actions through the keymap (the user's
// overrides included) and Primary+1 to Primary+9 for the sessions by position. While a terminal
// has focus, Linux gives a shell its control keys: a Ctrl-only shortcut on a letter (or Space
// @ [ \ ] ^ _ /) is reached with Ctrl+Shift there, and the plain combination goes to the shell;
// only one whose Ctrl+Shift form another action holds (Ctrl+T, the Library, beside Ctrl+Shift+T,
// a local terminal) stays with the application.

#include "ui/app/keymap.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QWidget;

namespace quorindal {

using ShellEffect = std::function<void()>;
using ShellShortcutList = std::vector<std::pair<ShortcutActivator, ShellEffect>>;

struct ShellShortcutTables {
  ShellShortcutList normal;
  ShellShortcutList terminal;  // while a terminal has focus
};

// `actions` maps the shell's actions to their effects; `showSessionAt` takes a 1-based position.
ShellShortcutTables buildShellShortcuts(const Keymap& keymap,
                                        const std::vector<std::pair<AppAction, ShellEffect>>& actions,
                                        const std::function<void(int position)>& showSessionAt, bool apple);

// Widgets that pass keys to a shell (the terminal views) say so with this mark.
void markAsTerminalInput(QWidget* widget);
bool isTerminalInput(const QWidget* widget);

// Runs the shell's shortcuts for key presses inside `shell`, from the moment it is shown, before
// the focused widget sees them. Keys inside a modal surface on the shell's window (a dialog,
// the palette) are left to it.
class ShellShortcutDispatcher : public QObject {
  Q_OBJECT

 public:
  explicit ShellShortcutDispatcher(QWidget* shell);
  void setTables(ShellShortcutTables tables) { tables_ = std::move(tables); }

  // The effect the key press triggers where the focus is, or none.
  ShellEffect effectFor(const QKeyEvent& event, bool terminalFocused) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> shell_;
  ShellShortcutTables tables_;
};

}  // namespace quorindal
