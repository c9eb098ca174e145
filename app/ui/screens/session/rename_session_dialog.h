#pragma once

// Renaming a session: one field with the session's own name; an empty name gives the session
// its default name back.

#include "ssh/session/terminal_session.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QWidget;

namespace quorindal {

class VaultRepository;

// The name the session shows without a name of its own: its title when it has none now, else
// its host's label, else its endpoint. `vault` may be null.
QString sessionDefaultName(const TerminalSession& session, const VaultRepository* vault);

// Asks for the name over `context`'s window; true when a name (maybe the empty one) was saved.
QCoro::Task<bool> showRenameSessionDialog(QWidget* context, std::shared_ptr<TerminalSession> session,
                                          std::shared_ptr<VaultRepository> vault);

}  // namespace quorindal
