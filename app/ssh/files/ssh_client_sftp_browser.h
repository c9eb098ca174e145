#pragma once

#include "ssh/files/sftp/sftp_channel.h"
#include "ssh/files/sftp_browser.h"

#include <QObject>
#include <QPromise>

#include <chrono>

namespace quorindal {

class SftpUploadJob;
class UiPoster;

// The SftpBrowser of a remote host over one SFTP channel: each operation is one or a few SFTP
// version 3 requests, replies matched by id so many run at once; transfers keep many reads or
// writes in flight on the channel's I/O thread.
class SshClientSftpBrowser final : public SftpBrowser {
 public:
  // Requests in flight per transfer. Each is as large as the server takes (what it tells in
  // "limits@openssh.com", up to SftpServerInfo::kLargestChunk; 32 KiB when it does not say):
  // a server handles a request at a time, so fewer, larger ones cost it less per byte.
  static constexpr int kReadsInFlight = 64;
  static constexpr int kWritesInFlight = 64;
  // SFTP carries 32-bit owner and group ids.
  static constexpr qint64 kMaxId = 4294967295LL;
  static constexpr std::chrono::milliseconds kCancelPoll{100};

  explicit SshClientSftpBrowser(std::shared_ptr<SftpChannel> channel);
  ~SshClientSftpBrowser() override;  // a browser dropped without close() still ends its channel

  QCoro::Task<QString> home() override;
  QCoro::Task<QList<SftpEntry>> list(QString path) override;
  QCoro::Task<std::optional<SftpEntry>> stat(QString path, bool followLink) override;
  QCoro::Task<QByteArray> download(QString path, SftpProgress onProgress, std::optional<qint64> limit) override;
  QCoro::Task<void> upload(QString path, QByteArray bytes, SftpProgress onProgress,
                           std::optional<int> createMode) override;
  QCoro::Task<void> downloadToFile(QString path, QString localFile, TransferControl control) override;
  QCoro::Task<void> uploadFromFile(QString localFile, QString path, TransferControl control,
                                   std::optional<int> createMode) override;
  QCoro::Task<bool> uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs, SftpProgress onProgress) override;
  QCoro::Task<bool> uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                      NewFileAttrs attrs) override;
  QCoro::Task<void> createNew(QString path, std::optional<int> mode) override;
  QCoro::Task<void> mkdir(QString path, std::optional<int> mode) override;
  QCoro::Task<void> remove(QString path) override;
  QCoro::Task<void> rename(QString from, QString to) override;
  bool renameReplaces() const override { return channel_->info().posixRename; }
  QCoro::Task<void> chmod(QString path, int mode) override;
  QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) override;
  QCoro::Task<QString> readLink(QString path) override;
  QCoro::Task<void> symlink(QString target, QString linkPath) override;
  QCoro::Task<QString> realPath(QString path) override;
  QCoro::Task<void> close() override;
  bool isClosed() const override { return closed_ || !channel_->isOpen(); }

  // An entry from SFTP attributes; owners only when asked for.
  static SftpEntry entryOf(const QString& name, const QString& path, const SftpAttrs& attrs, bool withOwner);

 private:
  // A request whose only answer is a status: fails with the status mapped onto `path`.
  QCoro::Task<void> guarded(quint8 type, QByteArray fields, QString path);
  QCoro::Task<QString> firstName(quint8 type, QString path);
  // Runs the job to its end; a job that can be cancelled is woken up to see it, even when the
  // server sends nothing.
  QCoro::Task<void> runJob(std::shared_ptr<SftpJob> job, std::shared_ptr<QPromise<void>> promise,
                           std::shared_ptr<std::atomic<bool>> cancelled = nullptr);
  QCoro::Task<bool> runNewFile(std::shared_ptr<SftpUploadJob> job, std::shared_ptr<QPromise<void>> promise,
                               std::shared_ptr<std::atomic<bool>> cancelled, QString path);
  // Callbacks of a transfer: progress thinned out and posted to this thread.
  struct JobCallbacks;
  JobCallbacks callbacksFor(SftpProgress onProgress, std::shared_ptr<std::atomic<bool>> cancelled);

  std::shared_ptr<SftpChannel> channel_;
  QObject uiContext_;
  std::shared_ptr<UiPoster> poster_;
  bool closed_ = false;
};

}  // namespace quorindal
