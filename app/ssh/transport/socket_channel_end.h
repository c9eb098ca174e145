#pragma once

#include "ssh/transport/channel_end.h"
#include "ssh/transport/tcp_dialer.h"

#include <memory>

namespace quorindal {

// The end of a forwarded TCP connection: the host's bytes go to a local socket and the
// socket's bytes to the host. The socket is connected already (a client of a local or SOCKS
// forward) or still being dialled (the destination of a remote forward); until it is
// connected the end takes nothing, so the host's bytes wait behind the SSH window.
class SocketChannelEnd final : public ChannelEnd {
 public:
  static constexpr qsizetype kReadBudget = 256 * 1024;    // socket bytes waiting for the window
  static constexpr qsizetype kWriteBudget = 1024 * 1024;  // host bytes waiting for a slow socket

  // Takes over a connected, non-blocking socket. `socksClient`: the socket waits for a SOCKS5
  // answer, sent when the host answers the channel's opening.
  SocketChannelEnd(int fd, bool socksClient);
  explicit SocketChannelEnd(std::unique_ptr<TcpDialer> dialer);
  ~SocketChannelEnd() override;
  SocketChannelEnd(const SocketChannelEnd&) = delete;
  SocketChannelEnd& operator=(const SocketChannelEnd&) = delete;

  size_t room(bool isStderr) const override;
  void take(const char* data, size_t length, bool isStderr) override;
  // Throws SshChannelException when the destination cannot be reached.
  bool pump(ChannelFlow& flow) override;
  bool delivered(const ChannelFlow& flow) const override;
  void watch(std::vector<pollfd>& waitOn, const ChannelFlow& flow) const override;
  void openAnswered(bool accepted) override;
  void closed() override;

 private:
  bool readSocket(ChannelFlow& flow);
  bool writeSocket(ChannelFlow& flow);

  int fd_ = -1;
  std::unique_ptr<TcpDialer> dialer_;
  bool socksClient_ = false;
  QByteArray toSocket_;
  bool socketEof_ = false;
  bool shut_ = false;  // the host's end of file passed on as the socket's
};

}  // namespace quorindal
