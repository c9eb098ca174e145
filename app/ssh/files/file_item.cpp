/*
 * Turns a directory entry into the value the file screens hold, with defaults for what was not
 * reported, and renders its numeric owner and group on demand.
 */
#include "ssh/files/file_item.h"

#include "ssh/files/file_kinds.h"

namespace quorindal {

QString FileItem::ownerText() const {
  if (!uid && !gid) return {};
  auto id = [](const std::optional<qint64>& value) { return value ? QString::number(*value) : QStringLiteral("?"); };
  return id(uid) + ':' + id(gid);
}

FileItem FileItem::of(const SftpEntry& entry) {
  FileItem item;
  item.name = entry.name;
  item.path = entry.path;
  item.isDir = entry.isDir;
  item.size = entry.size.value_or(0);
  item.modified = entry.modified.value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  // Qualified because inside the class the plain name finds the member, not the function.
  item.modeText = quorindal::modeText(entry.mode, entry.isDir, entry.isLink);
  item.mode = entry.mode;
  item.uid = entry.uid;
  item.gid = entry.gid;
  item.isLink = entry.isLink;
  return item;
}

}  // namespace quorindal
