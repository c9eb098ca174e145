#pragma once

#include "ssh/files/sftp_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

// Bytes done and, when known, the total; called on the UI thread.
using SftpProgress = std::function<void(qint64 done, std::optional<qint64> total)>;

// What a streaming transfer reports to, and what stops it.
struct TransferControl {
  // At most ten times a second while bytes move, and once more at the end.
  SftpProgress onProgress;
  // Looked at before every chunk; once set, the transfer stops with TransferCancelled.
  std::shared_ptr<std::atomic<bool>> cancelled;
};

// How a file written anew is made: its mode (the side's default for new files without it) and,
// when given, its owner, both set on the open file before its first byte.
struct NewFileAttrs {
  std::optional<int> mode;
  std::optional<qint64> uid;
  std::optional<qint64> gid;
  // Without it a mode refused leaves the file owner-only (too private rather than too open);
  // with it the refusal counts as the owner's does.
  bool modeRequired = false;
};

// The one file-operation interface of the engine, over SFTP, the local disk or memory. Paths
// are POSIX texts, taken as given (callers pass normalised absolute paths). Failures the
// implementation recognises are SftpFailure; others pass through unchanged.
class SftpBrowser {
 public:
  virtual ~SftpBrowser() = default;

  // The absolute path of the user's home on that side.
  virtual QCoro::Task<QString> home() = 0;
  // The entries of a folder (never "." or ".."), each with path = folder + "/" + name.
  virtual QCoro::Task<QList<SftpEntry>> list(QString path) = 0;
  // None when nothing is there; without `followLink` a link reports itself.
  virtual QCoro::Task<std::optional<SftpEntry>> stat(QString path, bool followLink = true) = 0;

  // The whole file in memory, for small files (documents, the trash index). Reading stops
  // once more than `limit` bytes came, when a limit is given.
  virtual QCoro::Task<QByteArray> download(QString path, SftpProgress onProgress = {},
                                           std::optional<qint64> limit = std::nullopt) = 0;
  // Creates the file or truncates it, then writes every byte. A new file gets `createMode`
  // from its creation on (the side's default without it); an existing file keeps its mode.
  virtual QCoro::Task<void> upload(QString path, QByteArray bytes, SftpProgress onProgress = {},
                                   std::optional<int> createMode = std::nullopt) = 0;
  // Streaming forms for files of any size: chunk by chunk into the local file `localFile`
  // (created owner-only, or truncated), and from it.
  virtual QCoro::Task<void> downloadToFile(QString path, QString localFile, TransferControl control) = 0;
  virtual QCoro::Task<void> uploadFromFile(QString localFile, QString path, TransferControl control,
                                           std::optional<int> createMode = std::nullopt) = 0;

  // A new file at a name where nothing may stand (a file or a link there is `exists`, never
  // followed nor truncated), given `attrs` on the open file, then every byte. Returns false,
  // with nothing written, when the side refuses the owner asked for (or a required mode): the
  // empty file stays for the caller to remove.
  virtual QCoro::Task<bool> uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs,
                                      SftpProgress onProgress = {}) = 0;
  virtual QCoro::Task<bool> uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                              NewFileAttrs attrs) = 0;

  // A new empty file, made only when nothing is at `path`, in one step on the other side where
  // it has one (so a file made there meanwhile is never truncated); `exists` otherwise.
  virtual QCoro::Task<void> createNew(QString path, std::optional<int> mode = std::nullopt) = 0;
  // One folder; its parent must exist.
  virtual QCoro::Task<void> mkdir(QString path, std::optional<int> mode = std::nullopt) = 0;
  // One file, link or empty folder.
  virtual QCoro::Task<void> remove(QString path) = 0;
  // Renames or moves on the same side. Where renameReplaces() an existing file at `to` is
  // replaced in one step; elsewhere the rename fails when `to` exists.
  virtual QCoro::Task<void> rename(QString from, QString to) = 0;
  virtual bool renameReplaces() const = 0;
  // The 12 permission bits.
  virtual QCoro::Task<void> chmod(QString path, int mode) = 0;
  // A missing id keeps its current value.
  virtual QCoro::Task<void> chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) = 0;
  // The text a symbolic link holds, and a new link at `linkPath` that holds `target`.
  virtual QCoro::Task<QString> readLink(QString path) = 0;
  virtual QCoro::Task<void> symlink(QString target, QString linkPath) = 0;
  // The absolute path with every link, "." and ".." resolved; the path must exist.
  virtual QCoro::Task<QString> realPath(QString path) = 0;

  // Deletes `path` with everything below it, or gives `mode` to everything below it but links,
  // in one step where the side walks its folders by their open descriptors (so a folder
  // swapped for a link meanwhile is never followed). False where it cannot: the caller walks.
  virtual QCoro::Task<bool> removeTree(QString) { co_return false; }
  virtual QCoro::Task<bool> chmodBelow(QString, int) { co_return false; }

  // Releases what the browser holds (for SFTP, its channel). isClosed() is true from the
  // first call on; later calls do nothing.
  virtual QCoro::Task<void> close() = 0;
  virtual bool isClosed() const = 0;
};

}  // namespace quorindal
