/*
 * Runs one command line for the editor and returns its output, exit code and duration. A session
 * with a vault host id hands the line to the session manager; one without it runs the line over
 * its own link, provided it implements RemoteCommandRunner, and otherwise throws.
 */
#include "ui/screens/editor/editor_run.h"

#include "core/timeout_exception.h"
#include "ssh/manager/remote_command_runner.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/terminal_session.h"
#include "ssh/transport/capped_buffer.h"

#include <QElapsedTimer>

namespace quorindal {

QCoro::Task<CommandResult> runOnHostOf(SessionManager& manager, std::shared_ptr<TerminalSession> terminal, QString line,
                                       std::chrono::milliseconds timeout) {
  if (const std::optional<QString> hostId = terminal->hostId()) {
    QCoro::Task<CommandResult> running = manager.runCommand(*hostId, line, timeout);
    co_return co_await std::move(running);
  }
  // No vault host to connect to again: the command goes over the session's own link, never
  // to a terminal on this computer.
  auto* runner = dynamic_cast<RemoteCommandRunner*>(terminal.get());
  if (!runner) throw CommandRunException(QStringLiteral("failed"), QStringLiteral("no SSH connection"));
  // `terminal` is held by value in this coroutine, which keeps the runner behind the reference
  // alive until the run ends.
  QCoro::Task<CommandResult> running = runOverOwnLink(*runner, std::move(line), timeout);
  co_return co_await std::move(running);
}

QCoro::Task<CommandResult> runOverOwnLink(RemoteCommandRunner& runner, QString line,
                                          std::chrono::milliseconds timeout) {
  QElapsedTimer clock;
  clock.start();
  SshExecResult answer;
  try {
    QCoro::Task<SshExecResult> running = runner.exec(line, std::nullopt, timeout);
    answer = co_await std::move(running);
  } catch (const TimeoutException&) {
    // Only the timeout is translated; other errors from exec() pass through unchanged.
    throw CommandRunException(QStringLiteral("timeout"));
  }
  CappedBuffer out;
  // Each stream has its own buffer and cap, and losing text from either one marks the whole result
  // as truncated.
  CappedBuffer err;
  out.add(answer.stdout.toUtf8());
  err.add(answer.stderr.toUtf8());
  // Nanoseconds become microseconds: 2,500,000 / 1000 = 2500. The clock started before exec(), so
  // waiting for the link counts too.
  co_return CommandResult{.stdout = out.text(),
                          .stderr = err.text(),
                          .exitCode = answer.exitCode,
                          .truncated = out.truncated() || err.truncated(),
                          .elapsed = std::chrono::microseconds(clock.nsecsElapsed() / 1000)};
}

}  // namespace quorindal
