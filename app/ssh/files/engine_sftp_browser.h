#pragma once

#include "core/clock.h"
#include "ssh/files/files_service.h"
#include "ssh/files/sftp_browser.h"

#include <QHash>
#include <QSet>

#include <atomic>
#include <functional>
#include <memory>

namespace quorindal {

// The FilesService over the engine: every operation asks the browser function for the
// current SftpBrowser first, so a pane outlives reconnections. Made through create(): a
// running operation keeps the service alive after its owner let go.
class EngineSftpBrowser final : public FilesService, public std::enable_shared_from_this<EngineSftpBrowser> {
 public:
  using BrowserFunction = std::function<QCoro::Task<std::shared_ptr<SftpBrowser>>()>;

  struct Options {
    Clock* clock = nullptr;  // the trash's time; the system clock without it
    QString downloadFolder;  // where downloads wait for the save dialog; the cache folder without it
    QString restoredLabel = QStringLiteral("restauré");
  };

  static std::shared_ptr<EngineSftpBrowser> create(BrowserFunction browser, std::shared_ptr<LocalFiles> localFiles,
                                                   Options options);
  static std::shared_ptr<EngineSftpBrowser> create(BrowserFunction browser, std::shared_ptr<LocalFiles> localFiles) {
    return create(std::move(browser), std::move(localFiles), Options());
  }

  const Notifier<QList<SftpTransfer>>& transfers() const override { return transfers_; }

  QCoro::Task<QString> resolveInitialPath() override;
  QCoro::Task<QList<FileItem>> list(QString path) override;
  QCoro::Task<std::optional<FileItem>> stat(QString path) override;
  QCoro::Task<void> mkdir(QString path) override;
  QCoro::Task<void> createFile(QString path) override;
  QCoro::Task<void> rename(QString from, QString to) override;
  QCoro::Task<void> remove(QString path, bool recursive) override;
  QCoro::Task<SftpPlacement> move(QString path, QString folder) override;
  QCoro::Task<SftpPlacement> duplicate(QString path) override;
  QCoro::Task<void> chmod(QString path, int mode, bool recursive) override;
  QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid, bool recursive) override;

  QCoro::Task<void> download(QString path) override;
  QCoro::Task<void> upload(QString folder) override;
  QCoro::Task<void> uploadFile(QString folder, LocalPickedFile file) override;
  QCoro::Task<void> uploadBytes(QString folder, QString name, QByteArray bytes) override;
  void cancelTransfer(const QString& id) override;

  QCoro::Task<RemoteDocument> openDocument(QString path) override;
  QCoro::Task<RemoteDocument> reloadDocument(RemoteDocument document) override;
  QCoro::Task<SaveOutcome> saveDocument(RemoteDocument document, QString text, bool force) override;
  QCoro::Task<SaveOutcome> saveDocumentAs(RemoteDocument document, QString path, QString text, bool overwrite) override;

  QCoro::Task<QList<TrashItem>> listTrash() override;
  QCoro::Task<TrashItem> trash(QString path) override;
  QCoro::Task<QString> restore(QString id) override;
  QCoro::Task<void> deleteFromTrash(QString id) override;
  QCoro::Task<int> emptyTrash() override;

  void dispose() override;

 private:
  EngineSftpBrowser(BrowserFunction browser, std::shared_ptr<LocalFiles> localFiles, Options options);

  QCoro::Task<std::shared_ptr<SftpBrowser>> browser();
  // Writes a new file through `write` beside `target` and puts it in the target's place,
  // keeping the mode of the file it replaces; nothing of it is left on failure.
  using Writer = std::function<QCoro::Task<bool>(SftpBrowser&, QString temporary, NewFileAttrs attrs)>;
  QCoro::Task<void> placeUpload(std::shared_ptr<SftpBrowser> browser, QString target, Writer write);
  RemoteDocuments documentsOver(SftpBrowser& browser);
  // The trash in the home of the current browser, with the browser it works on.
  struct TrashAccess;
  QCoro::Task<std::unique_ptr<TrashAccess>> openTrash();
  // The user's ids, read with the home folder.
  QCoro::Task<std::optional<UserIds>> identity();

  // The transfer list.
  QString startTransfer(const QString& name, SftpTransferDirection direction, qint64 total);
  void reportProgress(const QString& id, qint64 done, std::optional<qint64> total);
  void failTransfer(const QString& id, const QString& error);
  void replaceRow(const QString& id, const std::function<void(SftpTransfer&)>& change);
  TransferControl controlFor(const QString& id);
  void finishTransfer(const QString& id);

  BrowserFunction browserFunction_;
  std::shared_ptr<LocalFiles> localFiles_;
  Clock& clock_;
  QString downloadFolder_;
  QString restoredLabel_;
  Notifier<QList<SftpTransfer>> transfers_;
  QSet<QString> cancelled_;
  QHash<QString, std::shared_ptr<std::atomic<bool>>> stops_;
  std::optional<QString> home_;
  std::optional<UserIds> userIds_;
  int transferCounter_ = 0;
};

}  // namespace quorindal
