#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace quorindal {

enum class TrashKind { file, directory, symlink };

// One entry of a server trash.
struct TrashItem {
  QString id;                           // the entry's name in the trash folder: stamp, "-", its former name
  QString name;                         // its name before it was trashed
  std::optional<QString> originalPath;  // none for entries known only from the folder
  QDateTime trashedAt;                  // UTC
  qint64 size = 0;
  TrashKind kind = TrashKind::file;
  std::optional<int> mode;

  // The row of index.json.
  Json toJson() const;
  // A row of index.json as far as it can be read; none without a usable "id".
  static std::optional<TrashItem> fromJson(const Json& row);
  // The name an id stands for: the text after its stamp ("20250131T142530123-"), or the whole
  // id when it has none.
  static QString nameOfId(const QString& id);
  // The UTC time at the start of an id ("20250131T142530123-"), if it has one.
  static std::optional<QDateTime> timeOfId(const QString& id);
  // The id of `name` trashed at `time`.
  static QString idOf(const QDateTime& time, const QString& name);

  bool operator==(const TrashItem&) const = default;
};

QString trashKindName(TrashKind kind);

// The host refused to move an entry into the trash (another file system, no permission …);
// the entry is where it was.
class TrashUnavailable : public std::runtime_error {
 public:
  TrashUnavailable(QString path, const QString& causeText)
      : std::runtime_error(("TrashUnavailable(" + path + "): " + causeText).toStdString()),
        path_(std::move(path)),
        causeText_(causeText) {}
  const QString& path() const { return path_; }
  const QString& causeText() const { return causeText_; }

 private:
  QString path_;
  QString causeText_;
};

}  // namespace quorindal
