// A reconnected session back into its tmux session in one channel: the host checks that the
// session is still there, says so with a marker line, and tmux takes over the shell. A check of
// its own, beside the attach, would cost the host a second login shell at the busiest moment.
#include "core/notifier.h"
#include "core/signal_or_gone.h"
#include "core/task_within.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/marker_line.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {
namespace {

// What the attaching shell has said so far, shared with the wait that may outlive the attach.
struct AttachWatch {
  explicit AttachWatch(QByteArray marker) : line(std::move(marker)) {}
  MarkerLine line;
  Notifier<bool> decided{false};
};

QCoro::Task<void> untilDecided(std::shared_ptr<AttachWatch> watch) {
  while (!watch->decided.value()) {
    QCoro::Task<bool> changing = signalOrGone(&watch->decided, &NotifierSignals::changed);
    co_await std::move(changing);
  }
}

}  // namespace

// Answers the attached shell, what tmux printed meanwhile already in the terminal; none when the
// session is gone or the shell did not open, and the usual way then finds or makes the session
// (and meets the connection's failure, if that is why).
QCoro::Task<std::shared_ptr<SshShell>> ResilientSession::reattachTmuxAhead(SshTransport* transport,
                                                                           quint64 generation) {
  const LifetimeGuard guard = life_.guardOf(generation);
  // One row short, as on the usual way: the resize that follows makes tmux redraw. Through sh
  // whatever the login shell is; the attach never makes a session: one gone stays for the usual
  // way to make with our options.
  const int openRows = rows_ > 1 ? rows_ - 1 : rows_;
  QCoro::Task<std::shared_ptr<SshShell>> opening = transport->openShell(
      columns_, openRows, remoteShellCommand(RemotePersistence::tmuxAttachExisting(id_, tmuxSocket_)));
  std::shared_ptr<SshShell> shell;
  try {
    shell = co_await std::move(opening);
  } catch (...) {
  }
  if (guard.stale() || !shell) {
    if (shell) closeQuietly(std::move(shell));
    co_return std::shared_ptr<SshShell>();
  }

  // Its output flows from the next turn of the event loop on; the marker line decides.
  auto watch = std::make_shared<AttachWatch>(RemotePersistence::tmuxFoundMarker(id_));
  const QMetaObject::Connection reading =
      connect(shell.get(), &SshShell::output, this, [watch](const QByteArray& block) {
        if (watch->line.add(block)) watch->decided.set(true);
      });
  const QMetaObject::Connection ending =
      connect(shell.get(), &SshShell::finished, this, [watch] { watch->decided.set(true); });
  if (shell->isDone()) watch->decided.set(true);
  QCoro::Task<bool> deciding = completesWithin(clock(), untilDecided(watch), SshTransport::kDefaultExecTimeout);
  co_await std::move(deciding);
  QObject::disconnect(reading);
  QObject::disconnect(ending);
  watch->decided.set(true);  // a wait left behind by the time limit ends too

  if (guard.stale() || !watch->line.found()) {
    closeQuietly(std::move(shell));
    co_return std::shared_ptr<SshShell>();
  }
  if (const QByteArray after = watch->line.takeAfter(); !after.isEmpty()) terminal_->add(after);
  co_return shell;
}

}  // namespace quorindal
