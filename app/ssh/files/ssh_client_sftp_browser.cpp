#include "ssh/files/ssh_client_sftp_browser.h"

#include "ssh/transport/ssh_channel_exception.h"
#include "ssh/transport/ssh_connection_core.h"
#include "ssh/transport/ssh_transport.h"

#include <QCoroFuture>

namespace quorindal {

SshClientSftpBrowser::SshClientSftpBrowser(std::shared_ptr<SshIoThread> io, std::weak_ptr<SshConnectionCore> core,
                                           int sftpId, QPointer<SshTransport> transport)
    : io_(std::move(io)), core_(std::move(core)), sftpId_(sftpId), transport_(std::move(transport)) {}

SshClientSftpBrowser::~SshClientSftpBrowser() {
  if (closed_) return;
  io_->post([core = core_, id = sftpId_] {
    if (auto locked = core.lock()) locked->closeSftp(id);
  });
}

bool SshClientSftpBrowser::isClosed() const { return closed_ || !transport_ || transport_->isClosed(); }

QCoro::Task<void> SshClientSftpBrowser::close() {
  if (closed_) co_return;
  closed_ = true;  // first, so nobody is handed a browser that is closing
  QFuture<bool> closing = io_->run<bool>([core = core_, id = sftpId_] {
    if (auto locked = core.lock()) locked->closeSftp(id);
    return true;
  });
  co_await closing;
}

sftp_session SshClientSftpBrowser::sessionOf(const std::weak_ptr<SshConnectionCore>& core, int sftpId) {
  const auto locked = core.lock();
  sftp_session session = locked ? locked->sftp(sftpId) : nullptr;
  if (!session) throw SshChannelException(QStringLiteral("the SFTP session is closed"));
  return session;
}

}  // namespace quorindal
