// Attaching the shell inside the host's tmux or screen session, what follows an attach, and the
// end of the remote shell.
#include "core/ignoring_failure.h"
#include "core/task_within.h"
#include "ssh/links/link_agent.h"
#include "ssh/links/session_link.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"

namespace quorindal {
namespace {

constexpr std::chrono::milliseconds kCaptureTimeout{10000};

QCoro::Task<int> exitStatusOf(SshTransport* transport, QString command) {
  QCoro::Task<SshExecResult> running =
      runRemoteScript(*transport, std::move(command), SshTransport::kDefaultExecTimeout);
  const SshExecResult result = co_await std::move(running);
  co_return result.exitCode.value_or(-1);
}

}  // namespace

QCoro::Task<void> ResilientSession::attach(SshTransport* transport, quint64 generation) {
  const LifetimeGuard guard = life_.guardOf(generation);
  const bool reconnection = hasConnected_;

  // 1. Persistence is found once per session.
  if (persistence_ == ActivePersistence::unknown) {
    ActivePersistence found = ActivePersistence::none;
    if (const std::optional<QString> script = RemotePersistence::probeScript(spec_.persistence)) {
      QCoro::Task<SshExecResult> probing = runRemoteScript(*transport, *script, SshTransport::kDefaultExecTimeout);
      const SshExecResult answer = co_await std::move(probing);
      if (guard.stale()) co_return;
      found = RemotePersistence::parseDetect(answer.stdout);
    }
    setPersistence(found);
  }

  // The tmux session this session was in is re-attached while the host confirms it is there.
  std::shared_ptr<SshShell> shell;
  if (persistence_ == ActivePersistence::tmux && reconnection && !handoff_ && alsoOpenOn().isEmpty()) {
    QCoro::Task<std::shared_ptr<SshShell>> reattaching = reattachTmuxAhead(transport, generation);
    shell = co_await std::move(reattaching);
    if (guard.stale()) {
      if (shell) closeQuietly(std::move(shell));
      co_return;
    }
  }

  // 2. to 4. The command that runs the shell, none for a login shell.
  std::optional<QString> command;
  if (shell) {
    // Attached already.
  } else if (persistence_ == ActivePersistence::tmux) {
    QCoro::Task<std::optional<QString>> preparing = tmuxAttachCommand(transport, generation, reconnection);
    command = co_await std::move(preparing);
    if (guard.stale()) co_return;
  } else if (persistence_ == ActivePersistence::screen) {
    command = handoff_ ? RemotePersistence::screenAttachShared(id_) : RemotePersistence::screenAttach(id_);
  }

  // 5. tmux opens one row short so that the resize below makes it redraw.
  if (!shell) {
    const int openRows = persistence_ == ActivePersistence::tmux && rows_ > 1 ? rows_ - 1 : rows_;
    // Run through sh, whatever the account's login shell makes of a command line.
    if (command) command = remoteShellCommand(*command);
    QCoro::Task<std::shared_ptr<SshShell>> opening = transport->openShell(columns_, openRows, command);
    shell = co_await std::move(opening);
    if (guard.stale()) {
      closeQuietly(std::move(shell));
      co_return;
    }
  }

  // 6. The shell's output feeds the terminal; its end is watched.
  shell_ = shell;
  connect(shell.get(), &SshShell::output, this, [this](const QByteArray& block) { terminal_->add(block); });
  SshShell* raw = shell.get();
  connect(raw, &SshShell::finished, this, [this, raw, generation] { shellExit(generation, raw->exitStatus()); });

  // 7. to 9. The session counts as connected: retries reset, the path remembered, the status and the log told.
  retryCounter_ = 0;
  hasConnected_ = true;
  lastConnectedPath_ = currentPath_;
  setStatus(LinkStatus{.state = LinkState::connected});
  setStage(generation, ConnectStage::connected);
  log(reconnection ? QStringLiteral("reconnected") : QStringLiteral("connected"), activePersistenceName(persistence_));

  // 10. The shell takes the terminal's size; the work after attaching starts.
  shell->resize(columns_, rows_);
  afterAttach(transport, generation, reconnection);
  if (raw->isDone() && shell_.get() == raw) shellExit(generation, raw->exitStatus());
}

QCoro::Task<std::optional<QString>> ResilientSession::tmuxAttachCommand(SshTransport* transport, quint64 generation,
                                                                        bool reconnection) {
  const LifetimeGuard guard = life_.guardOf(generation);
  // 2.1 Whether the session lives on our socket.
  QCoro::Task<int> asking = exitStatusOf(transport, RemotePersistence::tmuxHasSession(id_, tmuxSocket_));
  bool found = co_await std::move(asking) == 0;
  if (guard.stale()) co_return std::nullopt;

  // 2.2 A session of ours may still live on an earlier socket; only re-attach there.
  if (!found && (handoff_ || reconnection) && tmuxSocket_ == RemotePersistence::socket()) {
    for (const QString& socket : RemotePersistence::earlierSockets()) {
      QCoro::Task<int> searching = exitStatusOf(transport, RemotePersistence::tmuxHasSession(id_, socket));
      const bool there = co_await std::move(searching) == 0;
      if (guard.stale()) co_return std::nullopt;
      if (there) {
        tmuxSocket_ = socket;
        found = true;
        break;
      }
    }
  }

  // 2.3 New sessions are made on our own socket only.
  if (!found) {
    tmuxSocket_ = RemotePersistence::socket();
    QCoro::Task<int> creating = exitStatusOf(transport, RemotePersistence::tmuxCreate(id_, columns_, rows_));
    const int created = co_await std::move(creating);
    if (guard.stale()) co_return std::nullopt;
    if (created != 0) {
      setPersistence(ActivePersistence::none);
      co_return std::nullopt;
    }
  }

  // 2.4 A session shown elsewhere keeps the other clients attached.
  const bool shared = handoff_ || !alsoOpenOn().isEmpty();
  if (shared) {
    try {
      QCoro::Task<int> sizing = exitStatusOf(transport, RemotePersistence::tmuxSetWindowSizeLatest(tmuxSocket_));
      co_await std::move(sizing);
    } catch (...) {
      // Without it the window keeps its size; attaching goes on.
    }
    if (guard.stale()) co_return std::nullopt;
    if (handoff_ && !scrollbackPrefilled_) {
      try {
        QCoro::Task<SshExecResult> capturing =
            runRemoteScript(*transport, RemotePersistence::tmuxCapturePane(id_, tmuxSocket_), kCaptureTimeout);
        const SshExecResult captured = co_await std::move(capturing);
        if (guard.stale()) co_return std::nullopt;
        scrollbackPrefilled_ = true;
        if (captured.exitCode == 0) {
          const QString text = RemotePersistence::scrollbackToTerminal(captured.stdout);
          if (!text.isEmpty()) terminal_->addText(text);
        }
      } catch (...) {
        // The terminal starts without the scroll back; the session itself is attached.
      }
      if (guard.stale()) co_return std::nullopt;
    }
  }
  // 2.5 Attach, alone unless the session is shared.
  co_return RemotePersistence::tmuxAttach(id_, !shared, tmuxSocket_);
}

void ResilientSession::afterAttach(SshTransport* transport, quint64 generation, bool reconnection) {
  // 11. A new plain shell says so, locally, in dim text.
  if (reconnection && persistence_ == ActivePersistence::none) {
    terminal_->addText(QStringLiteral("\r\n\x1b[2m") + env_.reconnectNotice + QStringLiteral("\x1b[0m\r\n"));
  }
  // 12. Keep-alives, and the live record's heartbeat at the first connection.
  startKeepAlive(generation);
  if (!reconnection && publisher_) publisher_->startHeartbeat();
  // 13. The host's forwards come back, and the host is marked as used.
  if (spec_.hostId) {
    const QList<PortForwardItemPtr> forwards =
        env_.forwardsForHost ? env_.forwardsForHost(*spec_.hostId) : QList<PortForwardItemPtr>();
    ignoringFailure(forwards_->attach(transport, forwards));
    if (env_.touchHost) {
      env_.touchHost(*spec_.hostId, isMultiPath() ? std::optional<HostPath>(currentPath_) : std::nullopt, reconnection);
    }
  }
  // 14. Whoever waits for the attachment hears of it.
  if (env_.onAttached) ignoringFailure(env_.onAttached(*this, reconnection));
  // 15. The startup snippet runs, at the first connection only.
  if (!reconnection && spec_.startupSnippetId) ignoringFailure(runSnippet(*spec_.startupSnippetId));
}

void ResilientSession::shellExit(quint64 generation, std::optional<int> status) {
  if (generation != life_.generation() || closed_) return;
  if (shellExitTimer_) shellExitTimer_->cancel();
  const LifetimeGuard life = life_.guard();
  shellExitTimer_ = clock().schedule(env_.shellExitGrace, [this, life, generation, status] {
    if (life.gone() || generation != life_.generation() || closed_ || !transport_) return;
    // A connection that went is a loss, handled as such.
    if (transport_->isClosed()) return;
    endAfterShellExit(status);
  });
}

QCoro::Task<void> ResilientSession::endAfterShellExit(std::optional<int> status) {
  // 1. Nothing of the ended connection goes on: older steps are stale, keep-alives stop.
  nextGeneration();
  keepAlive_->stop();
  const LifetimeGuard life = life_.guard();
  // 2. Links point into the shell's host; they go first.
  const bool liveLinks = std::any_of(links_.begin(), links_.end(), [](const auto& link) { return link->isLive(); });
  if (liveLinks) {
    QCoro::Task<void> revoking = revokeLinksBounded();
    co_await std::move(revoking);
    if (life.gone()) co_return;
  }
  // 3. The connection goes, with its forwards and files.
  if (closed_) co_return;
  std::unique_ptr<SshTransport> transport = std::move(transport_);
  forgetConnection();
  forwards_->detach();
  closeBrowser();
  if (transport) closeTransport(std::move(transport));
  terminal_->flush();
  QString detail = reasons::shellExited;
  if (status) detail += QStringLiteral(" (") + QString::number(*status) + QLatin1Char(')');
  log(QStringLiteral("disconnected"), detail);
  closed_ = true;
  stopListening();
  if (publisher_) {
    publisher_->remove();
    publisher_->refreshAlsoOpenOn();  // empty for a session that is over
  }
  linkAgent_->clear();
  setStatus(LinkStatus{.state = LinkState::closed, .attempt = retryCounter_, .reason = reasons::shellExited});
}

}  // namespace quorindal
