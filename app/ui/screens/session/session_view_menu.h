#pragma once

// The menu behind a session view's More button, and the two ways of ending a session from its
// view: closing, which may keep a persistent remote shell for later, and terminating, which ends
// the remote shell.

#include "ui/widgets/vo_menu.h"

#include <QCoroTask>
#include <QPoint>
#include <QString>

#include <memory>

class QWidget;

namespace quorindal {

class AppLocalizations;
class TerminalSession;

// What the entries depend on.
struct SessionViewMenuFacts {
  bool local = false;      // a terminal on this computer
  bool hasHostId = false;  // opened from a saved host
  bool severalPaths = false;
  bool touch = false;        // touch density: the input mode can be switched
  bool composition = false;  // the view types through the compose bar
  bool persistent = false;
  bool canLink = false;  // a session linker exists
};

// The entries in order, with their dividers; each value is the entry's id ("rename",
// "new_session", "reconnect", "via", "split", "link", "zoom_in", "zoom_out", "zoom_reset", "input_mode",
// "close", "terminate"). `modifier` is the primary modifier's name in the shortcut hints.
VoMenuEntries<QString> sessionViewMenuEntries(const AppLocalizations& l10n, const SessionViewMenuFacts& facts,
                                              const QString& modifier);

// Opens the menu at `position` (global) and carries out the choice; nothing when it is dismissed
// or the view went meanwhile.
QCoro::Task<void> showSessionViewMenu(QWidget* view, std::shared_ptr<TerminalSession> session, QPoint position);

// Closes the session, asking first unless the close keeps its remote shell.
QCoro::Task<void> closeSessionFromView(QWidget* view, std::shared_ptr<TerminalSession> session);
// Asks, then ends the session's remote shell.
QCoro::Task<void> terminateSessionFromView(QWidget* view, std::shared_ptr<TerminalSession> session);

// The question before closing: a local shell ends, or a remote session is terminated.
QString closeSessionQuestion(const AppLocalizations& l10n, bool local);

}  // namespace quorindal
