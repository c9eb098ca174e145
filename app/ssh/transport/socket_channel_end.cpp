/*
 * Carries a forwarded connection between a local socket and an SSH channel. It starts with a
 * descriptor or with a dialer that pump advances until it yields one; meanwhile room is 0, so the
 * host's bytes wait. After that, take queues host bytes in toSocket_, and pump reads the socket
 * into toHost and writes the queue out without blocking. The two directions end separately, and
 * the channel normally finishes once both have ended and toHost is empty.
 */
#include "ssh/transport/socket_channel_end.h"

#include "ssh/transport/socks5_request.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorindal {
namespace {

constexpr char kSocksGranted = 0;
constexpr char kSocksConnectionRefused = 5;

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

SocketChannelEnd::SocketChannelEnd(int fd, bool socksClient) : fd_(fd), socksClient_(socksClient) {}

SocketChannelEnd::SocketChannelEnd(std::unique_ptr<TcpDialer> dialer) : dialer_(std::move(dialer)) {}

SocketChannelEnd::~SocketChannelEnd() { closed(); }

size_t SocketChannelEnd::room(bool isStderr) const {
  if (fd_ < 0) return 0;
  // take drops these bytes, so they are accepted without limit; refused, they would wait in libssh
  // and hold the host back.
  if (isStderr) return SIZE_MAX;  // a forward has no use for it
  return toSocket_.size() >= kWriteBudget ? 0 : size_t(kWriteBudget - toSocket_.size());
}

void SocketChannelEnd::take(const char* data, size_t length, bool isStderr) {
  if (!isStderr) toSocket_.append(data, qsizetype(length));
}

bool SocketChannelEnd::pump(ChannelFlow& flow) {
  bool moved = false;
  if (dialer_) {
    const int fd = dialer_->advance();
    if (fd < 0) return false;
    fd_ = fd;
    dialer_.reset();
    moved = true;
  }
  if (fd_ < 0) return moved;
  // The socket's bytes first, so they leave for the host in the same turn.
  if (readSocket(flow)) moved = true;
  if (writeSocket(flow)) moved = true;
  // Finishing makes the core close the channel, so bytes still in toHost have to leave first.
  if (socketEof_ && shut_ && flow.toHost.isEmpty()) flow.finished = true;
  return moved;
}

bool SocketChannelEnd::readSocket(ChannelFlow& flow) {
  // The budget is tested before the read, so toHost can exceed it by up to one byte less than the
  // 64 KiB buffer.
  if (socketEof_ || flow.hostClosed || flow.toHost.size() >= kReadBudget) return false;
  char buffer[64 * 1024];
  const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  if (got > 0) {
    flow.toHost.append(buffer, got);
    return true;
  }
  if (got == 0) {
    socketEof_ = true;
    flow.inputEnded = true;
    return true;
  }
  if (!wouldBlock(errno)) flow.finished = true;  // the local client went away
  return false;
}

bool SocketChannelEnd::writeSocket(ChannelFlow& flow) {
  bool moved = false;
  if (!toSocket_.isEmpty()) {
    const ssize_t sent = ::send(fd_, toSocket_.constData(), toSocket_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent > 0) {
      toSocket_.remove(0, sent);
      moved = true;
    } else if (sent < 0 && !wouldBlock(errno)) {
      // These bytes can no longer be delivered; kept, they would hold delivered() at false.
      toSocket_.clear();
      flow.finished = true;
    }
  }
  // This stands outside the block above so that it also runs when nothing was queued, or in the
  // same turn the last byte leaves.
  if (flow.hostEnded && toSocket_.isEmpty() && !shut_) {
    ::shutdown(fd_, SHUT_WR);
    shut_ = true;
  }
  return moved;
}

bool SocketChannelEnd::delivered(const ChannelFlow&) const { return fd_ < 0 || (toSocket_.isEmpty() && shut_); }

void SocketChannelEnd::watch(std::vector<pollfd>& waitOn, const ChannelFlow& flow) const {
  if (dialer_) {
    dialer_->watch(waitOn);
    return;
  }
  if (fd_ < 0) return;
  short events = 0;
  // These conditions mirror those under which readSocket declines to read; polling for input it
  // won't take would wake the loop repeatedly without progress.
  if (!socketEof_ && !flow.hostClosed && !flow.finished && flow.toHost.size() < kReadBudget) events |= POLLIN;
  if (!toSocket_.isEmpty()) events |= POLLOUT;
  if (events) waitOn.push_back({fd_, events, 0});
}

void SocketChannelEnd::openAnswered(bool accepted) {
  if (!socksClient_ || fd_ < 0) return;
  // Clearing the flag limits the SOCKS client to one reply.
  socksClient_ = false;
  const QByteArray reply = socks5ConnectReply(accepted ? kSocksGranted : kSocksConnectionRefused);
  ::send(fd_, reply.constData(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void SocketChannelEnd::closed() {
  // The destructor calls this again after the core's last call, and the -1 left here prevents a
  // second close of the same number.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  dialer_.reset();
}

}  // namespace quorindal
