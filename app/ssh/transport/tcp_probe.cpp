#include "ssh/transport/tcp_probe.h"

#include <QHostAddress>
#include <QHostInfo>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace quorindal {

namespace {

QString osText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

TcpProbe::TcpProbe(const QString& host, quint16 port, std::chrono::milliseconds limit, const QObject& scope)
    : port_(port) {
  QObject::connect(
      &timer_, &QTimer::timeout, &context_, [this] { settle(Outcome::timedOut); }, Qt::QueuedConnection);
  QObject::connect(
      &scope, &QObject::destroyed, &context_, [this] { settle(Outcome::abandoned); }, Qt::QueuedConnection);
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);  // never before the limit
  timer_.start(limit);
  addresses_ = numericAddresses(host.toUtf8(), port);
  if (!addresses_.empty()) {
    tryNextAddress();
    return;
  }
  lookupId_ = QHostInfo::lookupHost(host, &context_, [this](const QHostInfo& info) { lookedUp(info); });
}

TcpProbe::~TcpProbe() {
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
}

void TcpProbe::lookedUp(const QHostInfo& info) {
  lookupId_ = -1;
  if (outcome_) return;
  for (const QHostAddress& address : info.addresses()) {
    for (SocketAddress& numeric : numericAddresses(address.toString().toUtf8(), port_)) addresses_.push_back(numeric);
  }
  if (info.error() != QHostInfo::NoError || addresses_.empty()) {
    errorText_ = info.error() != QHostInfo::NoError ? info.errorString() : QStringLiteral("Host not found");
    return;
  }
  tryNextAddress();
}

void TcpProbe::tryNextAddress() {
  while (next_ < addresses_.size()) {
    const SocketAddress& address = addresses_[next_++];
    SocketHandle socket(::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) {
      lastError_ = errno;
      continue;
    }
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 &&
        errno != EINPROGRESS) {
      lastError_ = errno;
      continue;
    }
    // Whether it connected at once or later, the socket turns writable: one path for both.
    attempt_ = std::move(socket);
    writableNotifier_ = std::make_unique<QSocketNotifier>(attempt_.fd(), QSocketNotifier::Write);
    QObject::connect(writableNotifier_.get(), &QSocketNotifier::activated, &context_, [this] { writable(); });
    return;
  }
  errorText_ = osText(lastError_);
}

void TcpProbe::writable() {
  writableNotifier_->setEnabled(false);
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(attempt_.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error == ECONNRESET) {
    // Accepted, then reset before we looked: the host was reached, but this connection is no
    // use to anyone (reading the error cleared it from the socket, so a later reader would see
    // an end rather than the reset).
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          closeAttempt();
          settle(Outcome::connected);
        },
        Qt::QueuedConnection);
    return;
  }
  if (error != 0) {
    // This address failed; the next one is tried once this notification has returned.
    lastError_ = error;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          if (outcome_) return;
          closeAttempt();
          tryNextAddress();
        },
        Qt::QueuedConnection);
    return;
  }
  connection_ = std::move(attempt_);
  QMetaObject::invokeMethod(
      &context_, [this] { settle(Outcome::connected); }, Qt::QueuedConnection);
}

void TcpProbe::closeAttempt() {
  writableNotifier_.reset();
  attempt_ = SocketHandle();
}

void TcpProbe::settle(Outcome outcome) {
  if (outcome_) return;
  outcome_ = outcome;
  underWay_ = lookupId_ >= 0 || bool(attempt_);
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(std::exchange(lookupId_, -1));
  QObject::disconnect(&timer_, nullptr, &context_, nullptr);
  timer_.stop();
  closeAttempt();
  if (outcome != Outcome::connected) connection_ = SocketHandle();
  if (std::coroutine_handle<> waiter = std::exchange(waiter_, {})) waiter.resume();
}

}  // namespace quorindal
