#include "ssh/files/ssh_client_sftp_browser.h"

#include "ssh/files/sftp_failure.h"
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

namespace {

// The file operations move to our own SFTP client on the connection's channel.
[[noreturn]] void notYet(const QString& path) {
  throw SftpFailure(SftpFailureKind::unsupported, QStringLiteral("SFTP file operations are not available yet"), path);
}

}  // namespace

QCoro::Task<QString> SshClientSftpBrowser::home() {
  notYet({});
  co_return QString();
}
QCoro::Task<QList<SftpEntry>> SshClientSftpBrowser::list(QString path) {
  notYet(path);
  co_return {};
}
QCoro::Task<std::optional<SftpEntry>> SshClientSftpBrowser::stat(QString path, bool) {
  notYet(path);
  co_return std::nullopt;
}
QCoro::Task<QByteArray> SshClientSftpBrowser::download(QString path, SftpProgress, std::optional<qint64>) {
  notYet(path);
  co_return {};
}
QCoro::Task<void> SshClientSftpBrowser::upload(QString path, QByteArray, SftpProgress, std::optional<int>) {
  notYet(path);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::downloadToFile(QString path, QString, TransferControl) {
  notYet(path);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::uploadFromFile(QString, QString path, TransferControl, std::optional<int>) {
  notYet(path);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::mkdir(QString path, std::optional<int>) {
  notYet(path);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::remove(QString path) {
  notYet(path);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::rename(QString from, QString) {
  notYet(from);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::chmod(QString path, int) {
  notYet(path);
  co_return;
}
QCoro::Task<void> SshClientSftpBrowser::chown(QString path, std::optional<qint64>, std::optional<qint64>) {
  notYet(path);
  co_return;
}
QCoro::Task<QString> SshClientSftpBrowser::readLink(QString path) {
  notYet(path);
  co_return QString();
}
QCoro::Task<void> SshClientSftpBrowser::symlink(QString, QString linkPath) {
  notYet(linkPath);
  co_return;
}
QCoro::Task<QString> SshClientSftpBrowser::realPath(QString path) {
  notYet(path);
  co_return QString();
}

sftp_session SshClientSftpBrowser::sessionOf(const std::weak_ptr<SshConnectionCore>& core, int sftpId) {
  Q_ASSERT(SshIoThread::onAnyIoThread());
  const auto locked = core.lock();
  sftp_session session = locked ? locked->sftp(sftpId) : nullptr;
  if (!session) throw SshChannelException(QStringLiteral("the SFTP session is closed"));
  return session;
}

}  // namespace quorindal
