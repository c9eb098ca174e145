#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorindal {

// One entry of a folder, or the status of one path, on any side a file browser serves.
struct SftpEntry {
  QString name;  // last segment ("/" for the root)
  QString path;
  bool isDir = false;   // for a status that follows links: the target is a folder
  bool isLink = false;  // the entry itself is a symbolic link
  std::optional<qint64> size;
  std::optional<QDateTime> modified;  // UTC
  std::optional<int> mode;            // the 12 permission bits, never the file type
  std::optional<qint64> uid;
  std::optional<qint64> gid;

  // "SftpEntry(/srv/)" for the folder /srv; for diagnostics.
  QString toString() const;
  bool operator==(const SftpEntry&) const = default;
};

}  // namespace quorindal
