// Retries with backoff, the keep-alive that notices a silent link, and the loss of a
// connection.
#include "ssh/session/resilient_session.h"
#include "ssh/session/seconds_text.h"

namespace quorindal {
void ResilientSession::attemptFailed(const QString& reason, const QDateTime& startedAt,
                                     const std::optional<QString>& detail) {
  // 1. The log line: reason, time taken, attempt, network and detail.
  QString text = reason + QStringLiteral(" · ") +
                 secondsText(std::chrono::milliseconds(startedAt.msecsTo(clock().now()))) +
                 QStringLiteral(" s · attempt ") + QString::number(std::max(retryCounter_, 1)) +
                 QStringLiteral(" · net ") + env_.network->summary();
  if (detail && !detail->isEmpty()) text += QStringLiteral(" · ") + *detail;
  log(QStringLiteral("attempt_failed"), text);
  // 2. Another attempt is planned.
  scheduleReconnect(reason);
}

void ResilientSession::scheduleReconnect(const QString& reason) {
  // 1. A closed session is not retried.
  if (closed_) return;
  // 2. The attempt is counted.
  const int attempt = ++retryCounter_;
  // 3. Offline: no timer; the network's return restarts the session.
  if (!env_.network->online()) {
    setStatus(LinkStatus{.state = LinkState::offline, .attempt = attempt, .reason = reason});
    return;
  }
  // 4. The next attempt waits the backoff's delay, which the status shows.
  const std::chrono::milliseconds delay = backoff_.delayFor(attempt);
  setStatus(LinkStatus{.state = retryState(),
                       .attempt = attempt,
                       .reason = reason,
                       .nextRetryAt = Timestamp::fromDateTime(clock().now().addMSecs(delay.count()))});
  cancelRetry();
  const LifetimeGuard life = life_.guard();
  retryTimer_ = clock().schedule(delay, [this, life] {
    if (life.gone()) return;
    retryTimer_.reset();
    runAttempt(nextGeneration());
  });
}

void ResilientSession::cancelRetry() {
  if (retryTimer_) retryTimer_->cancel();
  retryTimer_.reset();
}

void ResilientSession::startKeepAlive(quint64 generation) {
  QPointer<SshTransport> transport = transport_.get();
  KeepAlive::Ping ping = [transport](std::chrono::milliseconds limit) -> QCoro::Task<void> {
    if (!transport) throw std::logic_error("no transport");
    return transport->ping(limit);
  };
  const LifetimeGuard life = life_.guard();
  keepAlive_->start(std::move(ping), [this, life, generation](const QString& reason) {
    if (!life.gone()) declareDead(generation, reason);
  });
}

void ResilientSession::livenessProbe() {
  if (!transport_ || link_.state != LinkState::connected) return;
  keepAlive_->probe();
}

void ResilientSession::declareDead(quint64 generation, const QString& reason, bool immediate) {
  // 1. Only a loss of the current connection counts.
  if (generation != life_.generation()) return;
  // 2. The running connection's continuations become stale before it goes.
  nextGeneration();
  if (transport_) transport_->destroy();
  // 3. The loss is handled as any other.
  handleLost(reason, immediate);
}

void ResilientSession::transportLost(quint64 generation, const QString& reason) {
  if (generation != life_.generation()) return;
  nextGeneration();
  handleLost(reason);
}

void ResilientSession::handleLost(const QString& reason, bool immediate) {
  // 1. A closed session has nothing to lose.
  if (closed_) return;
  // 2. Keep-alives and the shell's exit wait stop; the connection is forgotten.
  keepAlive_->stop();
  if (shellExitTimer_) shellExitTimer_->cancel();
  forgetConnection();
  // 3. Forwards and files go with the connection; what the shell printed last is shown.
  forwards_->detach();
  closeBrowser();
  terminal_->flush();
  // 4. The log says why.
  log(QStringLiteral("disconnected"), reason);
  // 5. A new attempt: at once, or after the backoff.
  if (immediate) {
    restartNow(reason);
  } else {
    scheduleReconnect(reason);
  }
}

void ResilientSession::forgetConnection() {
  if (shell_) {
    disconnect(shell_.get(), nullptr, this, nullptr);
    shell_.reset();
  }
  if (std::unique_ptr<SshTransport> transport = std::move(transport_)) {
    transport->destroy();
    // Its end is still being announced to watchers; it goes once they have heard it.
    transport.release()->deleteLater();
  }
}

}  // namespace quorindal
