#pragma once

#include "ssh/transport/name_lookup.h"
#include "ssh/transport/ssh_io_thread.h"

#include <QString>

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <vector>

namespace quorindal {

// Reaches host:port over TCP without ever making its caller wait: a name is looked up on a
// short-lived worker of its own (which wakes the I/O thread when done), and each address is
// tried with a non-blocking connect that the caller's poll loop finishes. I/O thread only.
class TcpDialer {
 public:
  TcpDialer(const QString& host, int port, std::chrono::milliseconds timeout, std::shared_ptr<IoWaker> waker);
  ~TcpDialer();  // closes a socket it still holds
  TcpDialer(const TcpDialer&) = delete;
  TcpDialer& operator=(const TcpDialer&) = delete;

  // Moves on without waiting. Returns the connected socket (non-blocking, now the caller's)
  // once there, -1 while still under way. Throws SshChannelException when the name does not
  // resolve, when every address refused, or when the time ran out.
  int advance();
  // While connecting: the socket to wait on for writing.
  void watch(std::vector<pollfd>& waitOn) const;

  using Address = SocketAddress;

 private:
  struct Lookup;

  void tryNextAddress();
  [[noreturn]] void fail(const QString& why) const;

  QString target_;  // host:port, for messages
  std::chrono::steady_clock::time_point deadline_;
  std::shared_ptr<Lookup> lookup_;
  std::vector<Address> addresses_;
  size_t next_ = 0;
  int fd_ = -1;
  int lastError_ = 0;
};

}  // namespace quorindal
