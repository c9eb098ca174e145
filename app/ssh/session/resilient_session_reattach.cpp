// A reconnected session back into its tmux session: the attaching shell opens while the host
// says whether the session is still there, instead of after its answer.
#include "core/task_within.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {

// Answers the attached shell, what it printed meanwhile already in the terminal; none when the
// session is gone or the shell did not open, and the usual way then finds or makes the session.
// The check's own failure (the connection went) is raised, as on the usual way.
QCoro::Task<std::shared_ptr<SshShell>> ResilientSession::reattachTmuxAhead(SshTransport* transport,
                                                                           quint64 generation) {
  const LifetimeGuard guard = life_.guardOf(generation);
  // One row short, as on the usual way: the resize that follows makes tmux redraw.
  const int openRows = rows_ > 1 ? rows_ - 1 : rows_;
  // The check goes first, so the host runs it while the shell's channel opens. Both run
  // through sh whatever the login shell is, and neither waits for input. The attach never
  // makes a session: one gone stays for the usual way to make with our options.
  QCoro::Task<SshExecResult> asking =
      transport->exec(remoteShellCommand(RemotePersistence::tmuxHasSessionPlain(id_, tmuxSocket_)), std::nullopt,
                      SshTransport::kDefaultExecTimeout);
  QCoro::Task<std::shared_ptr<SshShell>> opening = transport->openShell(
      columns_, openRows, remoteShellCommand(RemotePersistence::tmuxAttachExisting(id_, tmuxSocket_)));

  std::shared_ptr<SshShell> shell;
  try {
    shell = co_await std::move(opening);
  } catch (...) {
  }
  // Its output flows from the next turn of the event loop on; it waits here for the answer.
  auto early = std::make_shared<QByteArray>();
  QMetaObject::Connection buffering;
  if (shell) {
    buffering = connect(shell.get(), &SshShell::output, this, [early](const QByteArray& block) { *early += block; });
  }
  std::optional<int> status;
  std::exception_ptr failure;
  try {
    const SshExecResult answer = co_await std::move(asking);
    status = answer.exitCode;
  } catch (...) {
    failure = std::current_exception();
  }
  QObject::disconnect(buffering);

  if (guard.stale() || failure || status != 0 || !shell) {
    if (shell) closeQuietly(std::move(shell));
    if (failure && !guard.stale()) std::rethrow_exception(failure);
    co_return std::shared_ptr<SshShell>();
  }
  if (!early->isEmpty()) terminal_->add(*early);
  co_return shell;
}

}  // namespace quorindal
