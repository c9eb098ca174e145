#pragma once

#include "ssh/files/sftp_browser.h"
#include "ssh/transport/ssh_io_thread.h"

#include <QFuture>
#include <QPointer>

#include <libssh/sftp.h>

#include <functional>
#include <memory>

namespace quorindal {

class SshConnectionCore;
class SshTransport;

// The SftpBrowser of a remote host: an SFTP session on the SSH connection of a transport.
// The session lives on the connection's I/O thread; this object, on the UI thread, reaches
// it through jobs. It is closed by close(), and as soon as the connection ends.
class SshClientSftpBrowser final : public SftpBrowser {
 public:
  SshClientSftpBrowser(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core, int sftpId,
                       QPointer<SshTransport> transport);
  ~SshClientSftpBrowser() override;  // a browser dropped without close() still frees its session

  QCoro::Task<void> close() override;
  bool isClosed() const override;

  // Runs `job` on the I/O thread with the SFTP session; the future holds its result, or
  // SshChannelException once the browser or its connection is closed.
  template <typename T>
  QFuture<T> onSftp(std::function<T(sftp_session)> job) const;

 private:
  // I/O thread; throws SshChannelException when the session or its connection is gone.
  static sftp_session sessionOf(const std::weak_ptr<SshConnectionCore>& core, int sftpId);

  std::shared_ptr<SshIoThread> io_;
  std::weak_ptr<SshConnectionCore> core_;
  int sftpId_;
  QPointer<SshTransport> transport_;
  bool closed_ = false;
};

template <typename T>
QFuture<T> SshClientSftpBrowser::onSftp(std::function<T(sftp_session)> job) const {
  return io_->run<T>([core = core_, id = sftpId_, job = std::move(job)] { return job(sessionOf(core, id)); });
}

}  // namespace quorindal
