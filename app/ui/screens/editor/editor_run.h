#pragma once

// Where the editor runs a file of a host: on the terminal's vault host as a one-shot command,
// or, for a session opened by typed address, on that session's own connection.

#include "ssh/manager/command_result.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

namespace quorindal {

class RemoteCommandRunner;
class SessionManager;
class TerminalSession;

inline constexpr std::chrono::seconds kEditorRunTimeout{120};

// Throws CommandRunException ("timeout" when `timeout` passes first) or the session's error;
// at most 65,536 bytes of each stream are kept.
QCoro::Task<CommandResult> runOnHostOf(SessionManager& manager, std::shared_ptr<TerminalSession> terminal, QString line,
                                       std::chrono::milliseconds timeout = kEditorRunTimeout);
// The same over the session's own connection; `runner` must outlive the run.
QCoro::Task<CommandResult> runOverOwnLink(RemoteCommandRunner& runner, QString line, std::chrono::milliseconds timeout);

}  // namespace quorindal
