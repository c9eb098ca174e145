#pragma once

#include "ssh/transport/channel_end.h"
#include "ssh/transport/ssh_channel_sink.h"

#include <memory>

namespace quorindal {

// The end of a shell or a process: the host's output goes to a ChannelSink for the UI thread;
// what the UI writes reaches `toHost` through SshConnectionCore::write.
class SinkChannelEnd final : public ChannelEnd {
 public:
  explicit SinkChannelEnd(std::shared_ptr<ChannelSink> sink) : sink_(std::move(sink)) {}

  size_t room(bool) const override { return sink_->room(); }
  void take(const char* data, size_t length, bool isStderr) override { sink_->pushData(data, length, isStderr); }
  bool pump(ChannelFlow& flow) override {
    // The host's end of file follows the last of its data.
    if (!flow.hostEnded || eofPassed_) return false;
    sink_->pushEof(false);
    sink_->pushEof(true);
    eofPassed_ = true;
    return true;
  }
  bool delivered(const ChannelFlow&) const override { return eofPassed_; }
  void exitStatus(int status) override { sink_->pushExitStatus(status); }
  void closed() override { sink_->pushClosed(); }

 private:
  std::shared_ptr<ChannelSink> sink_;
  bool eofPassed_ = false;
};

}  // namespace quorindal
