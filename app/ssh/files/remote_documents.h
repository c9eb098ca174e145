#pragma once

#include "ssh/files/remote_document.h"
#include "ssh/files/sftp_browser.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace quorindal {

enum class SaveStatus { saved, conflict, readOnly };

struct SaveOutcome {
  SaveStatus status = SaveStatus::saved;
  std::optional<RemoteDocument> document;  // saved
  std::optional<SftpEntry> entry;          // conflict: what the server holds now
};

// The user's numeric ids on the browser's side, each when known.
struct UserIds {
  std::optional<qint64> uid;
  std::optional<qint64> gid;
};

// Opens text files of any browser for the editor and saves them back without overwriting a
// newer copy on the server, without a moment where the file is missing or half written, and
// without handing the file to another owner or other readers. Holds nothing between calls.
class RemoteDocuments {
 public:
  static constexpr qint64 kDefaultLimit = 5 * 1024 * 1024;
  using Identity = std::function<QCoro::Task<std::optional<UserIds>>()>;

  RemoteDocuments(SftpBrowser& browser, qint64 limit = kDefaultLimit, Identity identity = {});

  // SftpFailure `notFound` when nothing is there, `other` for a folder. Files that cannot be
  // edited still open, read-only with their reason.
  QCoro::Task<RemoteDocument> open(QString path);
  QCoro::Task<RemoteDocument> reload(RemoteDocument document);
  // `conflict` (nothing written) when the file changed since it was read, unless `force`.
  QCoro::Task<SaveOutcome> save(RemoteDocument document, QString text, bool force = false);
  // `conflict` when a file stands at `path`, unless `overwrite`.
  QCoro::Task<SaveOutcome> saveAs(RemoteDocument document, QString path, QString text, bool overwrite = false);

 private:
  QCoro::Task<bool> mayWrite(SftpEntry entry);
  QCoro::Task<RemoteDocument> write(RemoteDocument document, QString path, QString text,
                                    std::optional<SftpEntry> existing);
  RemoteDocument refused(const QString& path, const SftpEntry& entry, ReadOnlyReason reason,
                         std::optional<QByteArray> bytes = std::nullopt) const;

  SftpBrowser& browser_;
  qint64 limit_;
  Identity identity_;
};

}  // namespace quorindal
