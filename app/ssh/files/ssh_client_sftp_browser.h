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

  QCoro::Task<QString> home() override;
  QCoro::Task<QList<SftpEntry>> list(QString path) override;
  QCoro::Task<std::optional<SftpEntry>> stat(QString path, bool followLink) override;
  QCoro::Task<QByteArray> download(QString path, SftpProgress onProgress, std::optional<qint64> limit) override;
  QCoro::Task<void> upload(QString path, QByteArray bytes, SftpProgress onProgress,
                           std::optional<int> createMode) override;
  QCoro::Task<void> downloadToFile(QString path, QString localFile, TransferControl control) override;
  QCoro::Task<void> uploadFromFile(QString localFile, QString path, TransferControl control,
                                   std::optional<int> createMode) override;
  QCoro::Task<void> mkdir(QString path, std::optional<int> mode) override;
  QCoro::Task<void> remove(QString path) override;
  QCoro::Task<void> rename(QString from, QString to) override;
  bool renameReplaces() const override { return false; }
  QCoro::Task<void> chmod(QString path, int mode) override;
  QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) override;
  QCoro::Task<QString> readLink(QString path) override;
  QCoro::Task<void> symlink(QString target, QString linkPath) override;
  QCoro::Task<QString> realPath(QString path) override;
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
