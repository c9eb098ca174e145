/*
 * Moves bytes between a non-blocking local socket and a relay socket, driven by Qt notifiers and
 * the relay's signals. Local bytes go straight to the relay until its unsent amount passes
 * kRelayHighWater; reading then pauses until onRelaySent finds it has fallen back. Relay bytes
 * queue in toLocal_, which writeLocal drains as far as the socket accepts. Closing the local side
 * sets fd_ to -1, the state the read and write paths test before using the descriptor.
 */
#include "ssh/transport/relay_bridge.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quorindal {

RelayBridge::RelayBridge(int fd, std::unique_ptr<RelaySocket> relay) : fd_(fd), relay_(std::move(relay)) {
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
  // An idle socket is nearly always writable, so this notifier stays off while nothing is queued;
  // otherwise it would fire continuously.
  writeNotifier_->setEnabled(false);
  connect(readNotifier_.get(), &QSocketNotifier::activated, this, &RelayBridge::readLocal);
  connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &RelayBridge::writeLocal);
  connect(relay_.get(), &RelaySocket::received, this, &RelayBridge::onRelayData);
  connect(relay_.get(), &RelaySocket::done, this, &RelayBridge::onRelayDone);
  connect(relay_.get(), &RelaySocket::sent, this, &RelayBridge::onRelaySent);
  // The relay may have ended before its signals were connected, and a signal emitted then would
  // have been missed.
  if (relay_->isDone()) onRelayDone();
}

RelayBridge::~RelayBridge() {
  closeLocal();
  // Disconnecting first keeps the relay's closing from calling back into a bridge that is being
  // destroyed.
  relay_->disconnect(this);
  if (!relay_->isDone()) relay_->close();
}

void RelayBridge::closeLocal() {
  if (fd_ < 0) return;
  // The notifiers must stop before the descriptor is closed, because its number can be reused at
  // once for something unrelated.
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  ::close(fd_);
  fd_ = -1;
}

void RelayBridge::onRelaySent() {
  if (fd_ >= 0 && relay_->unsent() <= kRelayHighWater) {
    readNotifier_->setEnabled(true);
    readLocal();
  }
}

void RelayBridge::readLocal() {
  char buffer[64 * 1024];
  while (fd_ >= 0) {
    // The relay is behind: libssh's bytes wait in the socket pair until it catches up.
    if (relay_->unsent() > kRelayHighWater) {
      readNotifier_->setEnabled(false);
      return;
    }
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) {
      relay_->write(QByteArray(buffer, got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got < 0 && errno == EINTR) continue;
    // libssh closed its end: the relay goes too.
    closeLocal();
    if (!relay_->isDone()) relay_->close();
    return;
  }
}

void RelayBridge::onRelayData(const QByteArray& bytes) {
  toLocal_.append(bytes);
  writeLocal();
}

void RelayBridge::writeLocal() {
  while (fd_ >= 0 && !toLocal_.isEmpty()) {
    const ssize_t sent = ::send(fd_, toLocal_.constData(), toLocal_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      toLocal_.remove(0, sent);
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      break;
    } else {
      closeLocal();
      return;
    }
  }
  if (fd_ < 0) return;
  writeNotifier_->setEnabled(!toLocal_.isEmpty());
  // Only the writing side is shut, and only once the queue is empty, so libssh reads every relayed
  // byte before it sees the end of the stream.
  if (relayDone_ && toLocal_.isEmpty()) ::shutdown(fd_, SHUT_WR);
}

void RelayBridge::onRelayDone() {
  relayDone_ = true;
  writeLocal();
}

}  // namespace quorindal
