// One connection attempt: network, credentials, path race, connect with host-key pinning,
// shell attach; and what a failed connect means for the session.
#include "core/error_type_name.h"
#include "ssh/links/link_agent.h"
#include "ssh/links/relay_paths.h"
#include "ssh/links/relay_reason.h"
#include "ssh/session/resilient_session.h"
#include "ssh/transport/peer_closed.h"
#include "vault/vault_exception.h"

namespace quorindal {
namespace {

QCoro::Task<bool> attemptAnswer(bool yes) { co_return yes; }

// Failures of the relay whose cause only the user can remove.
bool isFatalRelayReason(const QString& reason) {
  return reason == reasons::relayTotpRequired || reason == reasons::relayNotConfirmed ||
         reason == reasons::relayPresenceError || reason == reasons::relaySessionExpired;
}

}  // namespace

QCoro::Task<void> ResilientSession::runAttempt(quint64 generation) {
  // 1. Only the current generation of an open session runs.
  if (closed_ || generation != life_.generation()) co_return;
  const LifetimeGuard guard = life_.guardOf(generation);
  attemptInFlight_ = generation;
  attemptStartedAt_ = clock().now();
  const QDateTime startedAt = *attemptStartedAt_;
  std::optional<QString> unexpected;
  try {
    QCoro::Task<void> steps = attemptSteps(generation);
    co_await std::move(steps);
  } catch (const std::exception& error) {
    unexpected = errorTypeName(error);
  } catch (...) {
    unexpected = QStringLiteral("unknown error");
  }
  if (guard.gone()) co_return;
  if (attemptInFlight_ == generation) {
    attemptInFlight_.reset();
    attemptStartedAt_.reset();
  }
  // An unexpected error is a failed attempt like any other, never a session stuck in its state.
  if (unexpected && !guard.stale()) attemptFailed(reasons::unreachable, startedAt, unexpected);
}

QCoro::Task<void> ResilientSession::attemptSteps(quint64 generation) {
  const LifetimeGuard guard = life_.guardOf(generation);

  // 2. Without a network the session waits for it.
  if (!env_.network->online()) {
    setStatus(LinkStatus{.state = LinkState::offline, .attempt = retryCounter_, .reason = link_.reason});
    co_return;
  }

  // 3. Credentials, read fresh from the vault.
  SshCredentials credentials;
  try {
    QCoro::Task<SshCredentials> reading = credentials_();
    credentials = co_await std::move(reading);
  } catch (const VaultException& error) {
    if (guard.stale()) co_return;
    // A host deleted from the vault will not come back by unlocking it.
    if (error.code() == reasons::hostRemoved) {
      fail(reasons::hostRemoved, error.message());
      co_return;
    }
    waitingForVault_ = true;
    setStatus(LinkStatus{.state = retryState(), .attempt = retryCounter_, .reason = reasons::vaultLocked});
    co_return;
  }
  if (guard.stale()) co_return;

  // 4. A path that answers becomes the current path.
  QCoro::Task<std::optional<SocketHandle>> preflighting = preflight(generation);
  std::optional<SocketHandle> reached = co_await std::move(preflighting);
  if (!reached || guard.stale()) co_return;

  // 5. Only attempts the user asked for (or before the first connection) may ask about keys.
  hostKeyCheck_->clearReason();
  const bool interactive = userInitiated_ || !hasConnected_;
  userInitiated_ = false;
  const QDateTime t0 = clock().now();

  // 6. Connect through the current path, over the connection its probe opened.
  const SshEndpoint target{currentPath_.address(), currentPath_.port(), spec_.endpoint.username};
  SshConnectOptions options{.agent = linkAgent_,
                            .onStage =
                                [this, guard](ConnectStage stage) {
                                  if (!guard.stale()) setStage(guard.generation(), stage);
                                },
                            .reached = std::move(*reached)};
  std::unique_ptr<SshTransport> transport;
  try {
    QCoro::Task<std::unique_ptr<SshTransport>> connecting = env_.connector->connect(
        std::move(credentials), target, env_.connectTimeout, verifierFor(interactive), std::move(options));
    transport = co_await std::move(connecting);
  } catch (...) {
    // 7. A failure the current attempt still owns is classified.
    if (guard.stale()) co_return;
    classifyFailure(std::current_exception(), t0);
    co_return;
  }

  // 8. A connection nobody waits for any more goes at once.
  if (guard.stale() || closed_) {
    transport->destroy();
    co_return;
  }
  if (RelayPaths::isRelayPath(currentPath_)) lastRelayFailure_.reset();
  setStage(generation, ConnectStage::openingShell);
  transport_ = std::move(transport);
  SshTransport* live = transport_.get();
  watchTransport(live, generation);

  // 9. The shell.
  try {
    QCoro::Task<void> attaching = attach(live, generation);
    co_await std::move(attaching);
  } catch (const std::exception& error) {
    if (guard.stale()) co_return;
    forgetConnection();
    attemptFailed(reasons::unreachable, t0, QStringLiteral("attach: ") + errorTypeName(error));
  }
}

QCoro::Task<void> ResilientSession::watchTransport(SshTransport* transport, quint64 generation) {
  const LifetimeGuard guard = life_.guardOf(generation);
  QString reason = reasons::closedByHost;
  try {
    QCoro::Task<void> ending = transport->done();
    co_await std::move(ending);
  } catch (const std::exception& error) {
    // A reset by the host is the host closing, not a path that broke on the way.
    if (!saysThePeerClosed(QString::fromUtf8(error.what()))) reason = reasons::unreachable;
  } catch (...) {
    reason = reasons::unreachable;
  }
  // A connection the session already let go of ends quietly.
  if (guard.stale() || transport_.get() != transport) co_return;
  transportLost(generation, reason);
}

HostKeyVerifier ResilientSession::verifierFor(bool interactive) {
  const HostKeyCheck::Target target{.address = currentPath_.address(),
                                    .port = currentPath_.port(),
                                    .paths = paths(),
                                    .endpoint = endpoint(),
                                    .hostId = spec_.hostId};
  HostKeyCheck* check = hostKeyCheck_.get();
  const LifetimeGuard life = life_.guard();
  // An attempt overtaken by a newer one, a close or the end of the manager (whose key store
  // may be gone) trusts nothing.
  return [check, life, target, interactive](QString keyType, QString fingerprint) -> QCoro::Task<bool> {
    if (life.stale()) return attemptAnswer(false);
    return check->verify(target, PresentedHostKey{std::move(keyType), std::move(fingerprint)}, interactive);
  };
}

void ResilientSession::classifyFailure(std::exception_ptr failure, const QDateTime& startedAt) {
  try {
    std::rethrow_exception(failure);
  } catch (const SshConnectException& error) {
    const std::optional<QString>& detail = error.detail();
    const bool relay = RelayPaths::isRelayPath(currentPath_);
    // 1. For the next minute relays wait their turn behind the direct paths.
    if (relay) lastRelayFailure_ = clock().now();
    const bool ownDevice = relay || spec_.deviceHost;
    const QString authReason = ownDevice ? reasons::deviceKeyRefused : reasons::authFailed;
    const QString unreachableReason = relay ? relayReason(detail) : reasons::unreachable;

    // 2. The probe of the path shows the failure; the stage goes back to idle.
    QString probeReason;
    if (error.isClosedByPeer()) {
      probeReason = reasons::closedByHost;
    } else {
      switch (error.kind()) {
        case SshConnectFailure::authFailed:
          probeReason = authReason;
          break;
        case SshConnectFailure::hostKeyRejected:
          probeReason = reasons::hostKeyChanged;
          break;
        case SshConnectFailure::timeout:
          probeReason = reasons::timeout;
          break;
        default:
          probeReason = unreachableReason;
          break;
      }
    }
    QList<PathProbe> probes = progress_.probes;
    const std::chrono::milliseconds elapsed{startedAt.msecsTo(clock().now())};
    for (PathProbe& probe : probes) {
      if (probe.path.sameEndpoint(currentPath_))
        probe = probe.copyWith(PathProbeState::failed, probeReason, elapsed, detail);
    }
    setProgress(ConnectProgress{.stage = ConnectStage::idle, .probes = probes, .path = std::nullopt});

    // 3. Decide by the kind; a host that answered and then closed is tried again.
    const std::optional<QString> retryDetail = relay ? detail : std::nullopt;
    if (error.isClosedByPeer()) {
      attemptFailed(reasons::closedByHost, startedAt, detail);
      return;
    }
    switch (error.kind()) {
      case SshConnectFailure::authFailed:
        fail(authReason, std::nullopt);
        return;
      case SshConnectFailure::hostKeyRejected:
        fail(hostKeyCheck_->reason().value_or(reasons::hostKeyChanged), std::nullopt);
        return;
      case SshConnectFailure::unreachable:
        if (isFatalRelayReason(unreachableReason)) {
          fail(unreachableReason, detail);
        } else {
          attemptFailed(unreachableReason, startedAt, retryDetail);
        }
        return;
      case SshConnectFailure::timeout:
        attemptFailed(reasons::timeout, startedAt, retryDetail);
        return;
      case SshConnectFailure::other:
        attemptFailed(hostKeyCheck_->reason().value_or(reasons::unreachable), startedAt, detail);
        return;
    }
  } catch (const std::exception& error) {
    attemptFailed(reasons::unreachable, startedAt, errorTypeName(error));
  } catch (...) {
    attemptFailed(reasons::unreachable, startedAt, QStringLiteral("unknown error"));
  }
}

void ResilientSession::fail(const QString& reason, const std::optional<QString>& detail) {
  cancelRetry();
  keepAlive_->stop();
  if (shellExitTimer_) shellExitTimer_->cancel();
  const bool withDetail = detail && !detail->isEmpty();
  log(QStringLiteral("failed"), withDetail ? reason + QStringLiteral(" · ") + *detail : reason);
  setStatus(LinkStatus{.state = LinkState::failed, .attempt = retryCounter_, .reason = reason});
}

}  // namespace quorindal
