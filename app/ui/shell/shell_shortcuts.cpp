/*
 * Builds one shortcut table for normal use and one for a focused terminal, and runs the matching
 * effect before the focused widget gets the key. The tables from buildShellShortcuts() take effect
 * through setTables(); until then no key matches. For a key press the dispatcher's
 * application-wide filter checks the focus, picks the table by the terminal mark and runs the
 * first match.
 */
#include "ui/shell/shell_shortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace quorindal {
namespace {

constexpr char kTerminalInputProperty[] = "quorindalTerminalInput";

// The digit keys go after the keymap's entries and take their chords.
void addDigits(ShellShortcutList& list, const std::function<void(int)>& showSessionAt, bool apple) {
  for (int position = 1; position <= 9; ++position) {
    const ShortcutActivator digit{.trigger = LogicalKey('0' + position), .control = !apple, .meta = apple};
    // The position is captured by value, as the loop variable is gone by the time the effect runs.
    ShellEffect effect = [showSessionAt, position] { showSessionAt(position); };
    const auto same =
        std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first.chord() == digit.chord(); });
    // The effect is replaced in place because effectFor() stops at the first match: a digit
    // appended after an entry with the same chord would not be reached.
    if (same != list.end()) {
      same->second = std::move(effect);
    } else {
      list.emplace_back(digit, std::move(effect));
    }
  }
}

}  // namespace

ShellShortcutTables buildShellShortcuts(const Keymap& keymap,
                                        const std::vector<std::pair<AppAction, ShellEffect>>& actions,
                                        const std::function<void(int)>& showSessionAt, bool apple) {
  ShellShortcutTables tables;
  tables.normal = keymap.resolve(actions, apple);
  // Command is never a shell's control key, so on Apple platforms the focused terminal changes nothing.
  tables.terminal = apple ? tables.normal : keymap.resolveForTerminal(actions);
  addDigits(tables.normal, showSessionAt, apple);
  addDigits(tables.terminal, showSessionAt, apple);
  return tables;
}

void markAsTerminalInput(QWidget* widget) { widget->setProperty(kTerminalInputProperty, true); }

// A widget without the property yields an invalid QVariant, which reads as false.
bool isTerminalInput(const QWidget* widget) { return widget && widget->property(kTerminalInputProperty).toBool(); }

ShellShortcutDispatcher::ShellShortcutDispatcher(QWidget* shell) : QObject(shell), shell_(shell) {
  qApp->installEventFilter(this);
}

ShellEffect ShellShortcutDispatcher::effectFor(const QKeyEvent& event, bool terminalFocused) const {
  const ShellShortcutList& list = terminalFocused ? tables_.terminal : tables_.normal;
  for (const auto& [activator, effect] : list) {
    if (activator.matches(event)) return effect;
  }
  return {};
}

bool ShellShortcutDispatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !shell_ || !shell_->isVisible()) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // The key reaches the focused widget once; filters see it again for each parent it climbs to.
  if (!target || target != QApplication::focusWidget()) return false;
  // isAncestorOf() is false across window borders, so focus in a separate dialog window ends here
  // even when the shell is its parent.
  if (target != shell_ && !shell_->isAncestorOf(target)) return false;
  // This is a copy, so the effect may replace the tables while it runs. Returning true afterwards
  // keeps the key from the widget.
  const ShellEffect effect = effectFor(*static_cast<QKeyEvent*>(event), isTerminalInput(target));
  if (!effect) return false;
  effect();
  return true;
}

}  // namespace quorindal
