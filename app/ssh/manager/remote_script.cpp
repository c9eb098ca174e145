/*
 * Wraps shell text for its trip to a host: scripts go as the input of one exec call, single
 * commands go inside single quotes.
 */
#include "ssh/manager/remote_script.h"

#include <stdexcept>

namespace quorindal {

// The line break before the closing brace matters: a script ending in `# done` would otherwise
// turn the brace into part of its comment.
QString remoteScriptInput(const QString& script) { return QStringLiteral("{\n") + script + QStringLiteral("\n}\n"); }

QCoro::Task<SshExecResult> runRemoteScript(RemoteCommandRunner& runner, QString script,
                                           std::chrono::milliseconds timeout) {
  QCoro::Task<SshExecResult> running = runner.exec(kRemoteScriptCommand, remoteScriptInput(script), timeout);
  co_return co_await std::move(running);
}

QString remoteShellCommand(const QString& command) {
  for (const QChar c : command) {
    if (c == u'\'' || c == u'\\' || c == u'!' || c == u'\n' || c == u'\r') {
      throw std::invalid_argument("the command cannot be passed to sh -c as it is");
    }
  }
  return QStringLiteral("sh -c '") + command + QLatin1Char('\'');
}

}  // namespace quorindal
