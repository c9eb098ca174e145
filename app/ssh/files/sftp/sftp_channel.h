#pragma once

#include "ssh/files/sftp/sftp_session.h"

#include <QCoroTask>

#include <functional>

namespace quorindal {

// The UI thread's handle on one SFTP channel whose SftpSession lives on an I/O thread.
class SftpChannel {
 public:
  virtual ~SftpChannel() = default;

  // Runs `work` on the I/O thread with the session, or with null once the channel is gone.
  virtual void onSession(std::function<void(SftpSession*)> work) = 0;
  // Ends the channel; what is in flight fails.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  virtual const SftpServerInfo& info() const = 0;

  // One request and its reply; fails with SshChannelException once the channel is gone.
  QCoro::Task<SftpReply> call(quint8 type, QByteArray fields);
  // Hands a job to the session; a channel that is gone abandons it at once.
  void start(std::shared_ptr<SftpJob> job);
};

}  // namespace quorindal
