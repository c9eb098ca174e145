#pragma once

#include "ssh/files/sftp/sftp_channel.h"

#include <QCoroTask>

#include <atomic>
#include <memory>

namespace quorindal {

class SshConnectionCore;
class SshIoThread;

// An SFTP channel of an SSH connection: the "sftp" subsystem on a session channel that the
// connection's core drives like its other channels, with our SftpSession as the channel's
// end on the I/O thread. Nothing of it waits on that thread; this object, on the UI thread,
// reaches the session through jobs posted there.
class SshSftpChannel final : public SftpChannel {
 public:
  // Opens the channel and waits for the SFTP handshake (with the server's limits and
  // extensions). Throws SshChannelException when the connection is gone or the host refuses
  // the subsystem, and what the handshake failed with.
  static QCoro::Task<std::shared_ptr<SshSftpChannel>> open(std::shared_ptr<SshIoThread> io,
                                                           std::weak_ptr<SshConnectionCore> core);
  ~SshSftpChannel() override;

  void onSession(std::function<void(SftpSession*)> work) override;
  void close() override;
  bool isOpen() const override;
  const SftpServerInfo& info() const override { return info_; }

  // What the channel's end and this handle share; its session is touched on the I/O thread only.
  struct Link;

 private:
  SshSftpChannel(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core, std::shared_ptr<Link> link);

  std::shared_ptr<SshIoThread> io_;
  std::weak_ptr<SshConnectionCore> core_;
  std::shared_ptr<Link> link_;
  SftpServerInfo info_;
};

}  // namespace quorindal
