#pragma once

// The menu of an open session in the session rail: rename it, open a further session on its
// host, put it on another path, edit its host, copy its ssh command, close it, or end its remote
// shell.

#include "ssh/session/terminal_session.h"
#include "ui/widgets/vo_menu.h"

#include <QCoroTask>
#include <QPoint>

#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

class AppLocalizations;

enum class SessionMenuAction { rename, newSession, connectVia, linkToSession, editHost, copyCommand, close, terminate };

// What the entries depend on.
struct SessionMenuFacts {
  bool local = false;    // a terminal on this computer
  bool hasHost = false;  // its host is in the vault
  bool persistent = false;
  bool severalPaths = false;  // the session can be put on another path
  bool canLink = false;       // connected, and a session linker exists
};

// The entries in order, with their dividers.
VoMenuEntries<SessionMenuAction> sessionMenuEntries(const AppLocalizations& l10n, const SessionMenuFacts& facts);

// Shows the menu at `position` (global) and carries out the choice; the choice once done, or
// none when dismissed or the view went.
QCoro::Task<std::optional<SessionMenuAction>> showSessionContextMenu(QWidget* context,
                                                                     std::shared_ptr<TerminalSession> session,
                                                                     QPoint position);

// The question before ending a session's remote shell, by the other devices it is open on.
QString terminateSessionQuestion(const AppLocalizations& l10n, const QStringList& alsoOpenOn);

}  // namespace quorindal
