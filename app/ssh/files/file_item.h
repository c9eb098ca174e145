#pragma once

#include "ssh/files/sftp_entry.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

// One entry as the file screens show it.
struct FileItem {
  QString name;
  QString path;
  bool isDir = false;
  qint64 size = 0;     // 0 when not reported
  QDateTime modified;  // the epoch when not reported
  QString modeText;    // drwxr-xr-x
  std::optional<int> mode;
  std::optional<qint64> uid;
  std::optional<qint64> gid;
  bool isLink = false;

  // "" without owner and group, else "1000:1000" with "?" for a missing one.
  QString ownerText() const;
  static FileItem of(const SftpEntry& entry);
  bool operator==(const FileItem&) const = default;
};

// Where a moved or duplicated entry now is.
struct SftpPlacement {
  QString path;
  bool copied = false;  // copied rather than renamed
  bool operator==(const SftpPlacement&) const = default;
};

enum class SftpTransferDirection { upload, download };

// One row of a files service's transfer list; replaced whole on every change.
struct SftpTransfer {
  QString id;  // "t0", "t1" …
  QString name;
  SftpTransferDirection direction = SftpTransferDirection::download;
  qint64 total = 1;  // at least 1
  qint64 done = 0;
  std::optional<QString> error;  // "cancelled" once cancelled
  bool operator==(const SftpTransfer&) const = default;
};

}  // namespace quorindal
