#pragma once

#include "ssh/files/serial_worker.h"
#include "ssh/files/sftp_browser.h"

#include <QObject>

namespace quorindal {

class UiPoster;

// The SftpBrowser of this computer's own disk. Every system call runs on the browser's own
// worker thread, one after another in the order they were asked for, so a slow disk never
// holds up the UI. Paths are used as given. Entries carry no owner.
class LocalFileBrowser final : public SftpBrowser {
 public:
  LocalFileBrowser();
  ~LocalFileBrowser() override;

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
  QCoro::Task<bool> removeTree(QString path) override;
  QCoro::Task<bool> chmodBelow(QString path, int mode) override;
  QCoro::Task<void> remove(QString path) override;
  QCoro::Task<void> rename(QString from, QString to) override;
  bool renameReplaces() const override { return true; }  // rename(2)
  // Runs the system's chmod program (no shell).
  QCoro::Task<void> chmod(QString path, int mode) override;
  // Always `unsupported`.
  QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) override;
  QCoro::Task<QString> readLink(QString path) override;
  QCoro::Task<void> symlink(QString target, QString linkPath) override;
  QCoro::Task<QString> realPath(QString path) override;
  // Holds nothing: the operations keep working afterwards.
  QCoro::Task<void> close() override;
  bool isClosed() const override { return closed_; }

  // The arguments the chmod program gets for `mode` and `path`.
  static QStringList chmodArguments(int mode, const QString& path);

 private:
  // A copy between two local files, chunk by chunk, on the worker thread.
  // `openTarget` runs there too; false when it gave no descriptor.
  QCoro::Task<bool> copyStreaming(QString from, QString to, TransferControl control, std::function<int()> openTarget);

  QObject uiContext_;
  std::shared_ptr<UiPoster> poster_;
  SerialWorker worker_{"quorindal-files"};
  bool closed_ = false;
};

}  // namespace quorindal
