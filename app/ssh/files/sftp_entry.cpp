/*
 * Renders an entry as its path, folders marked by a trailing slash.
 */
#include "ssh/files/sftp_entry.h"

namespace quorindal {

QString SftpEntry::toString() const {
  return QStringLiteral("SftpEntry(") + path + (isDir ? QStringLiteral("/") : QString()) + ')';
}

}  // namespace quorindal
