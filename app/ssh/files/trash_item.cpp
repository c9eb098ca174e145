/*
 * Turns trash entries into index rows and back, and packs a time and a name into an entry's id. An
 * id is a UTC stamp to the millisecond, a dash and the former name, so both can be read back from
 * the id alone. Reading a row leans on that: a row that is no object or has no usable id is
 * refused, while a missing name or time is taken from the id. Other unreadable fields fall back to
 * defaults, so one bad field does not lose the entry.
 */
#include "ssh/files/trash_item.h"

#include "core/timestamp.h"
#include "ssh/files/sftp_paths.h"

#include <QRegularExpression>

namespace quorindal {

// These words are stored in the index and compared in fromJson, so changing one here alone makes
// older rows read back as plain files.
QString trashKindName(TrashKind kind) {
  switch (kind) {
    case TrashKind::directory:
      return QStringLiteral("directory");
    case TrashKind::symlink:
      return QStringLiteral("symlink");
    case TrashKind::file:
      break;
  }
  return QStringLiteral("file");
}

QString TrashItem::nameOfId(const QString& id) {
  // Only a stamp is cut off: an entry put there by hand keeps its whole name, dashes and all.
  static const QRegularExpression stamped(QStringLiteral("^\\d{8}T\\d{9}-."));
  // The pattern wants at least one character after the dash, so a bare stamp is returned whole
  // rather than as an empty name.
  if (!stamped.match(id).hasMatch()) return id;
  // The first dash is the one ending the stamp, at index 18: "20250131T142530123-a-b.txt" gives
  // "a-b.txt".
  return id.mid(id.indexOf('-') + 1);
}

std::optional<QDateTime> TrashItem::timeOfId(const QString& id) {
  static const QRegularExpression stamp(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})(\\d{3})-"));
  const QRegularExpressionMatch match = stamp.match(id);
  if (!match.hasMatch()) return std::nullopt;
  auto part = [&](int n) { return match.captured(n).toInt(); };
  const QDate date(part(1), part(2), part(3));
  const QTime time(part(4), part(5), part(6), part(7));
  // Digits can fit the pattern and still be no date, such as month 13.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  return QDateTime(date, time, Qt::UTC);
}

QString TrashItem::idOf(const QDateTime& time, const QString& name) {
  return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz")) + '-' + name;
}

Json TrashItem::toJson() const {
  Json row = Json::object();
  row["id"] = id.toStdString();
  row["name"] = name.toStdString();
  // A missing path is written as null, a missing mode as no key at all; fromJson reads both as
  // none.
  row["original_path"] = originalPath ? Json(originalPath->toStdString()) : Json(nullptr);
  row["trashed_at"] = Timestamp::fromDateTime(trashedAt).toIso().toStdString();
  row["size"] = size;
  row["kind"] = trashKindName(kind).toStdString();
  if (mode) row["mode"] = *mode;
  return row;
}

std::optional<TrashItem> TrashItem::fromJson(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  const auto idValue = row.find("id");
  if (idValue == row.end() || !idValue->is_string() || idValue->get<std::string>().empty()) return std::nullopt;
  TrashItem item;
  item.id = QString::fromStdString(idValue->get<std::string>());
  // The id names an entry of the trash folder and the name one of the folder it goes back to:
  // a row that says otherwise would lead outside them.
  if (!SftpPaths::isEntryName(item.id)) return std::nullopt;
  const auto name = row.find("name");
  item.name =
      name != row.end() && name->is_string() ? QString::fromStdString(name->get<std::string>()) : nameOfId(item.id);
  if (!SftpPaths::isEntryName(item.name)) item.name = nameOfId(item.id);
  const auto original = row.find("original_path");
  if (original != row.end() && original->is_string()) {
    const QString path = QString::fromStdString(*original);
    if (path.startsWith('/') && !path.contains(QChar(0))) item.originalPath = path;
  }
  std::optional<QDateTime> trashedAt;
  if (const auto at = row.find("trashed_at"); at != row.end()) {
    // A value that is not a string is passed to the parser as its JSON text.
    const std::string text = at->is_string() ? at->get<std::string>() : at->dump();
    if (const std::optional<Timestamp> parsed = Timestamp::parseIso(QString::fromStdString(text))) {
      trashedAt = parsed->toDateTime();
    }
  }
  if (!trashedAt) trashedAt = timeOfId(item.id);
  // With no time in the row or the id, the entry dates from 1970.
  item.trashedAt = trashedAt.value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
  const auto size = row.find("size");
  item.size = size != row.end() && size->is_number_integer() ? size->get<qint64>() : 0;
  const auto kind = row.find("kind");
  if (kind != row.end() && kind->is_string()) {
    const std::string text = kind->get<std::string>();
    if (text == "directory") item.kind = TrashKind::directory;
    if (text == "symlink") item.kind = TrashKind::symlink;
  }
  const auto mode = row.find("mode");
  if (mode != row.end() && mode->is_number_integer()) {
    const qint64 bits = mode->get<qint64>();
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 33188 (octal
    // 100644) becomes 420 (octal 644).
    item.mode = int(bits & 07777);
  }
  return item;
}

}  // namespace quorindal
