#pragma once

#include "ssh/transport/channel_end.h"

#include <QByteArray>

#include <functional>

namespace quorindal {

// The end of an agent channel the host opened: the host's bytes are agent protocol messages,
// each handed whole (without its length prefix) to `request`; the answers come back through
// SshConnectionCore::agentReply.
class AgentChannelEnd final : public ChannelEnd {
 public:
  static constexpr qsizetype kMaxMessage = 256 * 1024;

  explicit AgentChannelEnd(std::function<void(QByteArray message)> request) : request_(std::move(request)) {}

  size_t room(bool) const override { return SIZE_MAX; }
  // Throws SshChannelException on a message longer than any agent request.
  void take(const char* data, size_t length, bool isStderr) override;
  bool pump(ChannelFlow&) override { return false; }
  bool delivered(const ChannelFlow&) const override { return true; }

 private:
  std::function<void(QByteArray message)> request_;
  QByteArray inbox_;
};

}  // namespace quorindal
