#pragma once

#include "core/notifier.h"
#include "ssh/files/file_item.h"
#include "ssh/files/local_files.h"
#include "ssh/files/remote_documents.h"
#include "ssh/files/trash_item.h"

#include <QCoroTask>
#include <QList>

namespace quorindal {

// The file interface of the screens, over a host's SFTP, this computer's disk or the demo's
// memory tree: listings, the operations of the file manager, transfers with an observable
// list, text documents and the trash. One per pane, editor source or upload; its owner
// disposes it. Failures are SftpFailure and the like, shown as their text; transfers never
// fail: their errors land in their rows.
class FilesService {
 public:
  virtual ~FilesService() = default;

  // The transfers in order of creation; every change replaces the list.
  virtual const Notifier<QList<SftpTransfer>>& transfers() const = 0;

  // The home folder, read once and kept.
  virtual QCoro::Task<QString> resolveInitialPath() = 0;
  // Folders first, then by name ignoring case.
  virtual QCoro::Task<QList<FileItem>> list(QString path) = 0;
  // Links are not followed.
  virtual QCoro::Task<std::optional<FileItem>> stat(QString path) = 0;
  virtual QCoro::Task<void> mkdir(QString path) = 0;
  // `exists` when something is there already.
  virtual QCoro::Task<void> createFile(QString path) = 0;
  // `exists` when something is at `to` already.
  virtual QCoro::Task<void> rename(QString from, QString to) = 0;
  virtual QCoro::Task<void> remove(QString path, bool recursive) = 0;
  // Into `folder` under the same name.
  virtual QCoro::Task<SftpPlacement> move(QString path, QString folder) = 0;
  // A copy beside it: "name (copie).ext", "name (copie 2).ext" …
  virtual QCoro::Task<SftpPlacement> duplicate(QString path) = 0;
  // With `recursive`, through a folder's tree; links met on the way are left alone.
  virtual QCoro::Task<void> chmod(QString path, int mode, bool recursive) = 0;
  virtual QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid,
                                  bool recursive) = 0;

  // A download row; the file goes where the user chooses.
  virtual QCoro::Task<void> download(QString path) = 0;
  // The files the user picks, one after another, into `folder`.
  virtual QCoro::Task<void> upload(QString folder) = 0;
  virtual QCoro::Task<void> uploadFile(QString folder, LocalPickedFile file) = 0;
  virtual QCoro::Task<void> uploadBytes(QString folder, QString name, QByteArray bytes) = 0;
  // Stops the transfer at its next chunk; its row stays "cancelled".
  virtual void cancelTransfer(const QString& id) = 0;

  virtual QCoro::Task<RemoteDocument> openDocument(QString path) = 0;
  virtual QCoro::Task<RemoteDocument> reloadDocument(RemoteDocument document) = 0;
  virtual QCoro::Task<SaveOutcome> saveDocument(RemoteDocument document, QString text, bool force = false) = 0;
  virtual QCoro::Task<SaveOutcome> saveDocumentAs(RemoteDocument document, QString path, QString text,
                                                  bool overwrite = false) = 0;

  virtual QCoro::Task<QList<TrashItem>> listTrash() = 0;
  virtual QCoro::Task<TrashItem> trash(QString path) = 0;
  virtual QCoro::Task<QString> restore(QString id) = 0;
  virtual QCoro::Task<void> deleteFromTrash(QString id) = 0;
  virtual QCoro::Task<int> emptyTrash() = 0;

  // Drops the transfer list's observers; transfers under way go on unobserved.
  virtual void dispose() = 0;
};

}  // namespace quorindal
