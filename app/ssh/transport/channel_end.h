#pragma once

#include <QByteArray>

#include <poll.h>

#include <cstddef>
#include <optional>
#include <vector>

namespace quorindal {

// What one channel's local end and SshConnectionCore share. The core fills `hostEnded`; the
// end fills the rest.
struct ChannelFlow {
  // Bytes for the host; the core sends them as the SSH window allows.
  QByteArray toHost;
  // No more bytes for the host: the core sends an end of file after the last of `toHost`.
  bool inputEnded = false;
  // The host sent its end of file and every byte before it was taken by the end.
  bool hostEnded = false;
  // The host closed the channel: it takes nothing more.
  bool hostClosed = false;
  // The end is done with the channel: the core closes it.
  bool finished = false;
};

// The local end of one channel of a connection, on its I/O thread: where the host's bytes go
// and where the bytes for the host come from. SshConnectionCore drives every channel the same
// way; a new kind of channel (an SFTP client, say) is a new ChannelEnd handed to
// SshConnectionCore::openSession or addChannel, nothing more. Each turn of the I/O loop:
//   1. the host's bytes are offered to take(), as far as room() allows (the rest waits in
//      libssh, whose window then holds the host back);
//   2. pump() moves the end's own side, without ever waiting;
//   3. the core sends `toHost` and the end of file, then closes the channel once the end is
//      finished, or once the host closed it and the end delivered everything.
// Every function runs on the I/O thread and must return at once. take() and pump() may throw:
// the core then closes this channel only (reporting the reason when it belongs to a forward).
class ChannelEnd {
 public:
  virtual ~ChannelEnd() = default;

  // Bytes of the host's stream (standard error when `isStderr`) the end takes now.
  virtual size_t room(bool isStderr) const = 0;
  virtual void take(const char* data, size_t length, bool isStderr) = 0;
  // Moves what the end can move now; returns whether anything moved.
  virtual bool pump(ChannelFlow& flow) = 0;
  // Whether everything taken from the host has left the end (the host's end of file included,
  // once it came), so the channel may go when the host closed it.
  virtual bool delivered(const ChannelFlow& flow) const = 0;
  // Adds the end's own descriptors to the loop's wait.
  virtual void watch(std::vector<pollfd>& waitOn, const ChannelFlow& flow) const {
    (void)waitOn;
    (void)flow;
  }
  // The host answered the channel's open request (for channels opened without waiting).
  virtual void openAnswered(bool accepted) { (void)accepted; }
  virtual void exitStatus(int status) { (void)status; }
  // The channel is gone: the last call.
  virtual void closed() {}
};

}  // namespace quorindal
