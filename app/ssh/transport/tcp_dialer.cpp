/*
 * Resolves a host and connects to its addresses one after another without blocking the I/O thread.
 * The constructor answers numeric addresses itself and leaves names to a worker thread. advance()
 * is then called until it returns a connected descriptor or throws, while watch() names the socket
 * to sleep on. One deadline covers the lookup and all connection attempts together.
 */
#include "ssh/transport/tcp_dialer.h"

#include "ssh/transport/ssh_channel_exception.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace quorindal {

// What the lookup worker hands back; shared, so a worker that ends after its dialer went
// writes into memory that is still there.
struct TcpDialer::Lookup {
  std::mutex mutex;
  bool done = false;
  int error = 0;
  std::vector<Address> addresses;
};

TcpDialer::TcpDialer(const QString& host, int port, std::chrono::milliseconds timeout, std::shared_ptr<IoWaker> waker)
    : target_(host + QLatin1Char(':') + QString::number(port)),
      deadline_(std::chrono::steady_clock::now() + timeout),
      lookup_(std::make_shared<Lookup>()) {
  const QByteArray name = host.toUtf8();
  // A numeric address needs no lookup: answered at once, here.
  lookup_->addresses = numericAddresses(name, port);
  if (!lookup_->addresses.empty()) {
    lookup_->done = true;
    return;
  }
  // The worker holds its own references to the lookup and the waker, so the dialer may be
  // destroyed while it runs.
  std::thread([lookup = lookup_, name, service = QByteArray::number(port), waker = std::move(waker)] {
    std::vector<Address> addresses;
    const int error = systemAddressLookup(name, service, addresses);
    {
      std::lock_guard lock(lookup->mutex);
      lookup->error = error;
      lookup->addresses = std::move(addresses);
      lookup->done = true;
    }
    // Woken only after done is set, so the turn this causes finds the result.
    waker->wake();
  }).detach();
}

TcpDialer::~TcpDialer() {
  if (fd_ >= 0) ::close(fd_);
}

void TcpDialer::fail(const QString& why) const {
  throw SshChannelException(QStringLiteral("cannot reach ") + target_ + QStringLiteral(": ") + why);
}

// Returns -1 while still pending; a returned descriptor belongs to the caller.
int TcpDialer::advance() {
  Q_ASSERT(SshIoThread::onAnyIoThread());
  if (lookup_) {
    std::unique_lock lock(lookup_->mutex);
    if (!lookup_->done) {
      lock.unlock();
      if (std::chrono::steady_clock::now() >= deadline_) fail(QStringLiteral("the name lookup timed out"));
      return -1;
    }
    if (lookup_->error != 0) fail(QString::fromLocal8Bit(gai_strerror(lookup_->error)));
    addresses_ = std::move(lookup_->addresses);
    // Unlocked before the reset, which may destroy the mutex. A null lookup_ then sends later
    // calls straight to the connection attempt.
    lock.unlock();
    lookup_.reset();
    tryNextAddress();
  }
  while (fd_ >= 0) {
    pollfd ready{fd_, POLLOUT, 0};
    if (::poll(&ready, 1, 0) == 0) {
      if (std::chrono::steady_clock::now() >= deadline_) fail(QStringLiteral("no answer in time"));
      return -1;
    }
    // Writability only says the attempt ended; SO_ERROR tells whether it succeeded.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error == 0) {
      const int on = 1;
      ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      return std::exchange(fd_, -1);
    }
    lastError_ = error;
    ::close(std::exchange(fd_, -1));
    tryNextAddress();
  }
  // EHOSTUNREACH stands in when no attempt left an error, as with an empty address list.
  fail(QString::fromLocal8Bit(std::strerror(lastError_ ? lastError_ : EHOSTUNREACH)));
}

// Leaves fd_ at -1 when the addresses run out, which ends the loop in advance().
void TcpDialer::tryNextAddress() {
  while (next_ < addresses_.size()) {
    const Address& address = addresses_[next_++];
    const int fd = ::socket(address.family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      lastError_ = errno;
      continue;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.address), address.length) == 0 ||
        errno == EINPROGRESS) {
      fd_ = fd;
      return;
    }
    lastError_ = errno;
    ::close(fd);
  }
}

void TcpDialer::watch(std::vector<pollfd>& waitOn) const {
  // During the lookup there is no socket to watch; the worker's wake ends the sleep instead.
  if (fd_ >= 0) waitOn.push_back({fd_, POLLOUT, 0});
}

}  // namespace quorindal
