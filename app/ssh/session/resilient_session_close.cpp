// Closing and terminating a session, and the operations other parts of the system run over
// its live connection.
#include "core/ignoring_failure.h"
#include "core/task_within.h"
#include "ssh/files/sftp_browser.h"
#include "ssh/keys/public_key_install.h"
#include "ssh/links/link_agent.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"

#include <stdexcept>

namespace quorindal {
namespace {

constexpr std::chrono::milliseconds kRemoteStepLimit{5000};
constexpr std::chrono::milliseconds kTransportCloseLimit{3000};
constexpr std::chrono::milliseconds kRevokeLimit{45000};

const QString kClosedByUser = QStringLiteral("closed_by_user");
const QString kKept = QStringLiteral("kept");
const QString kDetached = QStringLiteral("detached");

[[noreturn]] void notConnected() { throw std::logic_error("session is not connected"); }

int nonBlankLines(const QString& text) {
  int count = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    if (!line.trimmed().isEmpty()) ++count;
  }
  return count;
}

}  // namespace

QCoro::Task<void> ResilientSession::close() {
  const bool keep = env_.closeKeepsSession ? env_.closeKeepsSession() : true;
  QCoro::Task<void> closing = closeSession(!keep);
  co_await std::move(closing);
}

QCoro::Task<void> ResilientSession::terminate() {
  QCoro::Task<void> closing = closeSession(true);
  co_await std::move(closing);
}

QCoro::Task<void> ResilientSession::closeSession(bool terminate) {
  // 1. Runs once; nothing started before it can revive the session.
  if (closed_) co_return;
  closed_ = true;
  nextGeneration();
  cancelRetry();
  keepAlive_->stop();
  if (shellExitTimer_) shellExitTimer_->cancel();
  const LifetimeGuard life = life_.guard();

  // 2. Links that point into this host are revoked while the connection still answers.
  if (link_.state == LinkState::connected && shell_) {
    QCoro::Task<void> revoking = revokeLinksBounded();
    co_await std::move(revoking);
    if (life.gone()) co_return;
  }

  // 3. The shell, the listeners and the forwards let go of the connection.
  std::unique_ptr<SshTransport> transport = std::move(transport_);
  std::shared_ptr<SshShell> shell = std::exchange(shell_, nullptr);
  if (shell) disconnect(shell.get(), nullptr, this, nullptr);
  stopListening();
  QCoro::Task<void> detaching = forwards_->detach();
  co_await std::move(detaching);
  if (life.gone()) co_return;
  if (std::shared_ptr<SftpBrowser> browser = std::exchange(sftp_, nullptr)) {
    QCoro::Task<void> closingBrowser = closeQuietly(std::move(browser));
    co_await std::move(closingBrowser);
    if (life.gone()) co_return;
  }

  // 4. and 5. The session is kept or ended on the server, and the connection goes.
  QString outcome;
  if (!transport || transport->isClosed()) {
    outcome = !isPersistent() || terminate || !hasConnected_ ? kClosedByUser : kKept;
    if (transport) closeTransport(std::move(transport));
  } else {
    QCoro::Task<QString> ending = endRemoteShell(*transport, shell, terminate);
    outcome = co_await std::move(ending);
    if (life.gone()) co_return;
    QCoro::Task<void> closingTransport = closeTransport(std::move(transport));
    co_await std::move(closingTransport);
    if (life.gone()) co_return;
  }

  // 6. The live record says whether the session was kept.
  if (publisher_) {
    if (outcome == kKept) {
      publisher_->keep();
    } else {
      publisher_->remove();
    }
  }
  // 7. The log says how it ended.
  log(QStringLiteral("disconnected"), outcome);
  // 8. The terminal, the other clients' list and the link agent let go; the status says closed.
  terminal_->dispose();
  if (publisher_) publisher_->refreshAlsoOpenOn();  // empty once closed
  linkAgent_->clear();
  setStatus(LinkStatus{.state = LinkState::closed});
}

void ResilientSession::managerGone() {
  managerGone_ = true;
  // A host-key answer or a forward still under way must not reach the key store or the log.
  hostKeyCheck_->end();
  forwards_->end();
  if (closed_) return;  // a close under way finishes
  // 1. Nothing starts again: every step still under way is stale, every wait is cancelled.
  closed_ = true;
  nextGeneration();
  cancelRetry();
  keepAlive_->stop();
  if (shellExitTimer_) shellExitTimer_->cancel();
  stopListening();
  // 2. The connection goes as at the end of the application.
  forgetConnection();
  closeBrowser();
  terminal_->flush();
  // 3. Closed already, so the live record is not written.
  setStatus(LinkStatus{.state = LinkState::failed, .attempt = retryCounter_, .reason = link_.reason});
}

QCoro::Task<QString> ResilientSession::endRemoteShell(SshTransport& transport, std::shared_ptr<SshShell> shell,
                                                      bool terminate) {
  const LifetimeGuard life = life_.guard();
  const bool persistent = isPersistent();
  // 5.1 The clients attached before ours goes.
  std::optional<int> before;
  if (persistent && terminate) {
    try {
      QCoro::Task<std::optional<int>> counting = countClients(transport);
      before = co_await std::move(counting);
    } catch (...) {
      // Unknown: counted as no other client below.
    }
    if (life.gone()) co_return kClosedByUser;
  }
  // 5.2 Our shell closes.
  if (shell) {
    QCoro::Task<void> closingShell = closeQuietly(shell);
    co_await std::move(closingShell);
    if (life.gone()) co_return kClosedByUser;
  }
  // 5.3 A kept session stays; one to end is killed unless other clients still use it.
  if (!persistent) co_return kClosedByUser;
  if (!terminate) co_return kKept;
  bool kill = false;
  if (persistence_ == ActivePersistence::tmux) {
    QCoro::Task<bool> deciding = tmuxShouldKill(transport, before);
    kill = co_await std::move(deciding);
    if (life.gone()) co_return kClosedByUser;
  } else {
    kill = !before || *before < 2;
  }
  if (!kill) co_return kDetached;
  const QString command = persistence_ == ActivePersistence::tmux ? RemotePersistence::tmuxKill(id_, tmuxSocket_)
                                                                  : RemotePersistence::screenKill(id_);
  try {
    QCoro::Task<SshExecResult> killing = runRemoteScript(transport, command, kRemoteStepLimit);
    co_await std::move(killing);
  } catch (...) {
    // A kill that fails leaves the session on the server; closing goes on, as asked.
  }
  co_return kClosedByUser;
}

QCoro::Task<std::optional<int>> ResilientSession::countClients(SshTransport& transport) {
  if (persistence_ == ActivePersistence::tmux) {
    QCoro::Task<SshExecResult> listing =
        runRemoteScript(transport, RemotePersistence::tmuxListClients(id_, tmuxSocket_), kRemoteStepLimit);
    const SshExecResult result = co_await std::move(listing);
    if (result.exitCode != 0) co_return std::nullopt;
    co_return nonBlankLines(result.stdout);
  }
  QCoro::Task<SshExecResult> testing =
      runRemoteScript(transport, RemotePersistence::screenHasOtherClients(id_), kRemoteStepLimit);
  const SshExecResult result = co_await std::move(testing);
  co_return result.exitCode == 0 ? 2 : 1;
}

// Our own client leaves the tmux session asynchronously; wait for the count to drop to see
// whether anyone else is still attached.
QCoro::Task<bool> ResilientSession::tmuxShouldKill(SshTransport& transport, std::optional<int> before) {
  const LifetimeGuard life = life_.guard();
  const QDateTime firstPoll = clock().now();
  std::optional<int> count;
  try {
    while (true) {
      QCoro::Task<std::optional<int>> counting = countClients(transport);
      count = co_await std::move(counting);
      if (life.gone()) co_return false;
      if (!count || *count == 0) break;
      if (before && *count < *before) break;
      if (firstPoll.msecsTo(clock().now()) >= env_.killWait.count()) break;
      SleepAwaiter pause = sleepFor(clock(), env_.killPollInterval);
      co_await pause;
      if (life.gone()) co_return false;
    }
  } catch (...) {
    co_return true;
  }
  if (!count || *count == 0) co_return true;
  if (before && *count >= *before) co_return *count == 1;
  co_return false;
}

QCoro::Task<void> ResilientSession::revokeLinksBounded() {
  if (!env_.revokeLinks) co_return;
  QCoro::Task<void> revoking = env_.revokeLinks(*this);
  QCoro::Task<bool> bounded = completesWithin(clock(), ignoringFailure(std::move(revoking)), kRevokeLimit);
  co_await std::move(bounded);
}

QCoro::Task<void> ResilientSession::closeTransport(std::unique_ptr<SshTransport> transport) {
  SshTransport* closing = transport.release();
  QCoro::Task<void> polite = closing->close();
  QCoro::Task<bool> bounded = completesWithin(*env_.clock, ignoringFailure(std::move(polite)), kTransportCloseLimit);
  const bool closedInTime = co_await std::move(bounded);
  if (!closedInTime || !closing->isClosed()) closing->destroy();
  closing->deleteLater();
}

void ResilientSession::closeBrowser() {
  if (std::shared_ptr<SftpBrowser> browser = std::exchange(sftp_, nullptr)) closeQuietly(std::move(browser));
}

void ResilientSession::stopListening() {
  for (const QMetaObject::Connection& connection : std::as_const(listeners_)) disconnect(connection);
  listeners_.clear();
}

bool ResilientSession::isConnected() const {
  return link_.state == LinkState::connected && shell_ && transport_ && !transport_->isClosed();
}

QCoro::Task<SshExecResult> ResilientSession::exec(QString command, std::optional<QString> stdinText,
                                                  std::chrono::milliseconds timeout) {
  if (!isConnected()) notConnected();
  QCoro::Task<SshExecResult> running = transport_->exec(std::move(command), std::move(stdinText), timeout);
  co_return co_await std::move(running);
}

QCoro::Task<std::shared_ptr<SshProcess>> ResilientSession::openProcess(QString command) {
  if (!isConnected()) notConnected();
  QCoro::Task<std::shared_ptr<SshProcess>> opening = transport_->openProcess(std::move(command));
  co_return co_await std::move(opening);
}

QCoro::Task<std::shared_ptr<ForwardHandle>> ResilientSession::openRemoteForward(QString bindAddress, int bindPort,
                                                                                QString destinationAddress,
                                                                                int destinationPort) {
  if (!isConnected()) notConnected();
  QCoro::Task<std::shared_ptr<ForwardHandle>> opening =
      transport_->openRemoteForward(std::move(bindAddress), bindPort, std::move(destinationAddress), destinationPort);
  co_return co_await std::move(opening);
}

QCoro::Task<std::shared_ptr<SftpBrowser>> ResilientSession::sftp() {
  if (!isConnected()) notConnected();
  if (sftp_ && !sftp_->isClosed()) co_return sftp_;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::shared_ptr<SftpBrowser>> opening = transport_->openSftp();
  std::shared_ptr<SftpBrowser> browser = co_await std::move(opening);
  // A browser opened over a connection that went meanwhile is of no use.
  if (guard.stale()) {
    closeQuietly(std::move(browser));
    notConnected();
  }
  if (sftp_ && !sftp_->isClosed()) {
    closeQuietly(std::move(browser));  // a concurrent call kept its own first
    co_return sftp_;
  }
  sftp_ = browser;
  co_return browser;
}

QCoro::Task<InstallKeyResult> ResilientSession::installPublicKey(QString publicKeyLine) {
  QCoro::Task<InstallKeyResult> installing =
      ::quorindal::installPublicKey(static_cast<RemoteCommandRunner&>(*this), std::move(publicKeyLine));
  co_return co_await std::move(installing);
}

}  // namespace quorindal
