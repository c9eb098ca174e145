/*
 * Runs a thread that gathers a descriptor's output into blocks for a sink, and stops reading while
 * the sink is behind or the gate is held. Other threads steer it through atomics and an eventfd:
 * they change the state first and write the eventfd second, which breaks the poll and makes the
 * loop look at the state again.
 */
#include "ssh/local/pty_reader.h"

#include "ssh/local/pty.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace quorindal {

PtyReader::Gate::Gate() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw PtyException(QString::fromLocal8Bit(std::strerror(errno)));
}

PtyReader::Gate::~Gate() { ::close(fd_); }

void PtyReader::Gate::resume() {
  held_ = false;
  ++resumes_;
  wake();
}

void PtyReader::Gate::hold() {
  held_ = true;
  wake();
}

void PtyReader::Gate::wake() {
  const quint64 one = 1;
  while (::write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

PtyReader::PtyReader(int fd, Sink sink, std::shared_ptr<Gate> gate)
    : fd_(fd), gate_(std::move(gate)), sink_(std::move(sink)), buffer_(size_t(kBlock)) {
  thread_ = std::thread([this] { run(); });
  // Named for profilers and `top -H`.
  ::pthread_setname_np(thread_.native_handle(), "pty-reader");
}

PtyReader::~PtyReader() {
  // Set before the wake: in the other order the thread could see the flag still false, return to
  // poll() and leave join() waiting.
  stopping_ = true;
  gate_->wake();
  thread_.join();
}

void PtyReader::run() {
  bool paused = false;   // the sink answered false
  quint64 pausedAt = 0;  // the gate's resumes before the block it refused
  while (!stopping_) {
    if (paused && gate_->resumes_ != pausedAt) paused = false;
    const bool reading = !paused && !gate_->held_;
    // While paused only the eventfd is polled, so pending output or a hangup cannot spin the loop.
    pollfd fds[2] = {{gate_->fd_, POLLIN, 0}, {fd_, POLLIN, 0}};
    if (::poll(fds, reading ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) {
      quint64 count = 0;
      while (::read(gate_->fd_, &count, sizeof count) < 0 && errno == EINTR) {
      }
      continue;  // looks at the flags again before reading
    }
    if (!reading || fds[1].revents == 0) continue;
    qsizetype got = 0;
    // The descriptor must be non-blocking: EAGAIN is what hands over a block that is not full.
    while (got < kBlock) {
      const ssize_t n = ::read(fd_, buffer_.data() + got, size_t(kBlock - got));
      if (n > 0) {
        got += n;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // Bytes gathered before the end still reach the sink below; only then does the thread
      // return.
      closed_ = true;
      break;
    }
    if (got > 0) {
      // Taken before the sink runs: if resume() moves the count from 4 to 5 while the sink is
      // still refusing, the saved 4 differs and the pause ends on the next pass.
      const quint64 before = gate_->resumes_;
      if (!sink_(QByteArrayView(buffer_.data(), got))) {
        paused = true;
        pausedAt = before;
      }
    }
    if (closed_) return;
  }
}

}  // namespace quorindal
