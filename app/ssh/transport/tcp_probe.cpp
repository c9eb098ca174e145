#include "ssh/transport/tcp_probe.h"

namespace quorindal {

TcpProbe::TcpProbe(const QString& host, quint16 port, std::chrono::milliseconds limit, const QObject& scope) {
  // Queued, so that the socket is never closed inside one of its own signals; a connection
  // that is reset right after it was accepted was still reached.
  QObject::connect(
      &socket_, &QAbstractSocket::connected, &context_, [this] { settle(Outcome::connected); }, Qt::QueuedConnection);
  QObject::connect(
      &timer_, &QTimer::timeout, &context_, [this] { settle(Outcome::timedOut); }, Qt::QueuedConnection);
  QObject::connect(
      &scope, &QObject::destroyed, &context_, [this] { settle(Outcome::abandoned); }, Qt::QueuedConnection);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // never before the limit
  timer_.start(limit);
  socket_.connectToHost(host, port);
}

void TcpProbe::settle(Outcome outcome) {
  if (outcome_) return;
  outcome_ = outcome;
  underWay_ = socket_.state() != QAbstractSocket::UnconnectedState ||
              socket_.error() == QAbstractSocket::SocketTimeoutError ||
              socket_.error() == QAbstractSocket::UnknownSocketError;
  errorText_ = socket_.errorString();
  QObject::disconnect(&socket_, nullptr, &context_, nullptr);
  QObject::disconnect(&timer_, nullptr, &context_, nullptr);
  timer_.stop();
  socket_.abort();
  if (std::coroutine_handle<> waiter = std::exchange(waiter_, {})) waiter.resume();
}

}  // namespace quorindal
