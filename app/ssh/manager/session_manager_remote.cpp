/*
 * Runs one-off commands and tunnels on vault hosts, and ends sessions that were kept running.
 * Commands and tunnels both need an unlocked vault and a known host, which is turned into a
 * one-shot target and handed to `commands_` with the host's credentials. Ending a kept session
 * tries three routes in order: through a terminal that is open on it, through the local publisher
 * when it belongs to this device, and otherwise over a connection to its host. The first two
 * forget the record only after the session was dealt with.
 */
#include "core/invalid_argument_error.h"
#include "ssh/links/local_host_publisher.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/session/resilient_session.h"
#include "vault/vault_exception.h"

namespace quorindal {

QCoro::Task<CommandResult> SessionManagerImpl::runCommand(QString hostId, QString command,
                                                          std::chrono::milliseconds timeout) {
  // Both failures are thrown inside the coroutine, so the caller meets them when it awaits the
  // task, with "locked" or "host_not_found" as the code.
  if (!unlocked()) throw CommandRunException(QStringLiteral("locked"));
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  if (!host) throw CommandRunException(QStringLiteral("host_not_found"));
  const OneShotTarget target = HostSessionSpecs::oneShotTargetOf(specs_.specOf(*host));
  // The connect timeout is the manager's own and is passed apart from the caller's `timeout`.
  QCoro::Task<CommandResult> running = commands_.run(target, credentialsOf(hostId), command, connectTimeout_, timeout);
  co_return co_await std::move(running);
}

QCoro::Task<std::shared_ptr<LocalTunnel>> SessionManagerImpl::openTunnel(QString hostId, QString destinationAddress,
                                                                         int destinationPort) {
  if (!unlocked()) throw CommandRunException(QStringLiteral("locked"));
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  if (!host) throw CommandRunException(QStringLiteral("host_not_found"));
  const OneShotTarget target = HostSessionSpecs::oneShotTargetOf(specs_.specOf(*host));
  QCoro::Task<std::shared_ptr<LocalTunnel>> opening =
      commands_.openTunnel(target, credentialsOf(hostId), destinationAddress, destinationPort);
  co_return co_await std::move(opening);
}

// Whether a client is attached to a local session no terminal of this device shows. The
// publisher's other-clients test counts the asking terminal as one of the clients, so here
// a single client is enough: the listing's count says so. A manager gone meanwhile counts it
// in use, so that nothing is ended.
QCoro::Task<bool> SessionManagerImpl::localSessionInUse(QString sessionId) {
  // Requires a non-null `localShare_`, which the caller has tested. A listing with one attached
  // client answers true at once; zero clients, an absent id or a failed listing all go on to the
  // publisher's own test. If that test throws, the exception reaches terminateKeptSession before
  // anything is killed.
  const LifetimeGuard guard = life_.guard();
  try {
    QCoro::Task<QList<RemoteSessionInfo>> listing = localShare_->listLocalSessions();
    const QList<RemoteSessionInfo> sessions = co_await std::move(listing);
    for (const RemoteSessionInfo& session : sessions) {
      if (session.sessionId == sessionId && session.attachedClients > 0) co_return true;
    }
  } catch (const std::exception&) {
    // The other-clients test below still answers.
  }
  // Tested before `localShare_` is read again, since that member goes with the manager.
  if (guard.gone()) co_return true;
  QCoro::Task<bool> asking = localShare_->hasOtherLocalClients(sessionId);
  co_return co_await std::move(asking);
}

QCoro::Task<KeptTerminateOutcome> SessionManagerImpl::terminateKeptSession(QString liveSessionId) {
  if (!unlocked()) throw VaultException(QStringLiteral("locked"));
  // An id without a record is a caller's mistake and is thrown, unlike a session that has already
  // ended, which is reported as an outcome.
  const LiveSessionItemPtr record = vault_.byId<LiveSessionItem>(liveSessionId);
  if (!record) {
    throw InvalidArgumentError(QStringLiteral("liveSessionId"), QStringLiteral("unknown live session"), liveSessionId);
  }
  const QString hostId = record->hostId();
  const QString sessionId = record->sessionId();

  TerminalSessionPtr open;
  for (const SshSessionPtr& session : sshSessions()) {
    // A closed session still in the list does not count: it can no longer end the shell, so the
    // later routes must do it.
    if (session->id() == sessionId && session->state() != LinkState::closed) open = session;
  }
  const bool local = localShare_ && hostId == localShare_->localHostId();
  if (!open && local) {
    for (const LocalSessionPtr& session : localSessions()) {
      if (session->sessionId() == sessionId && session->state() != LinkState::closed) open = session;
    }
  }
  // The manager may go (engine reset, shutdown) at each wait: what was done stands, its record
  // stays for the next discovery.
  const LifetimeGuard guard = life_.guard();
  if (open) {
    QCoro::Task<void> terminating = open->terminate();
    co_await std::move(terminating);
    // The terminate has completed, so the outcome holds even though `kept_` can no longer be
    // reached to drop the record.
    if (guard.gone()) co_return KeptTerminateOutcome::killed;
    QCoro::Task<void> forgetting = kept_.forget(hostId, sessionId);
    co_await std::move(forgetting);
    co_return KeptTerminateOutcome::killed;
  }

  if (local) {
    QCoro::Task<bool> used = localSessionInUse(sessionId);
    const bool inUse = co_await std::move(used);
    // Must precede the `inUse` test: a vanished manager also makes localSessionInUse answer true,
    // and that would be reported as attached elsewhere. Nothing has been killed at this point.
    if (guard.gone()) co_return KeptTerminateOutcome::unreachable;
    if (inUse) co_return KeptTerminateOutcome::attachedElsewhere;
    QCoro::Task<bool> killing = localShare_->killLocalSession(sessionId);
    const bool killed = co_await std::move(killing);
    if (guard.gone()) co_return killed ? KeptTerminateOutcome::killed : KeptTerminateOutcome::gone;
    // Forgotten whether or not the kill found something: false is reported as gone, and a record
    // of a gone session has no further use.
    QCoro::Task<void> forgetting = kept_.forget(hostId, sessionId);
    co_await std::move(forgetting);
    co_return killed ? KeptTerminateOutcome::killed : KeptTerminateOutcome::gone;
  }

  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  // With the host deleted from the vault there is no address or login left to connect with, so the
  // record is dropped and the session reported gone.
  if (!host) {
    QCoro::Task<void> forgetting = kept_.forget(hostId, sessionId);
    co_await std::move(forgetting);
    co_return KeptTerminateOutcome::gone;
  }
  const OneShotTarget target = HostSessionSpecs::oneShotTargetOf(specs_.specOf(*host));
  QCoro::Task<KeptTerminateOutcome> terminating =
      kept_.terminateOnHost(record, target, credentialsOf(hostId), connector_, hostKeys_, connectTimeout_);
  co_return co_await std::move(terminating);
}

}  // namespace quorindal
