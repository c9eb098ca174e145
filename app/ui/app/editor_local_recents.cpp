#include "ui/app/editor_local_recents.h"

#include "core/ignoring_failure.h"
#include "ssh/files/sftp_paths.h"
#include "ui/app/local_prefs.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace quorindal {

QString encodePathList(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

QStringList decodePathList(const QString& text) {
  if (text.isEmpty()) return {};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
  if (!document.isArray()) return {};
  QStringList paths;
  for (const QJsonValue& value : document.array()) {
    if (value.isString()) paths << value.toString();
  }
  return paths;
}

EditorLocalRecents::EditorLocalRecents(LocalPrefs& prefs) : prefs_(prefs) { ignoringFailure(load()); }

EditorLocalRecents::~EditorLocalRecents() { life_.end(); }

QCoro::Task<void> EditorLocalRecents::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, QString>> reading = prefs_.read();
  const QMap<QString, QString> stored = co_await std::move(reading);
  if (guard.gone()) co_return;
  loaded_ = true;
  const QStringList saved = decodePathList(stored.value(kPreference)).mid(0, kMost);
  // Folders added while the read ran come first.
  QStringList merged = value();
  for (const QString& path : saved) {
    if (!merged.contains(path)) merged << path;
  }
  set(merged.mid(0, kMost));
}

QCoro::Task<void> EditorLocalRecents::store() {
  QCoro::Task<void> writing = prefs_.write({{kPreference, encodePathList(value())}});
  co_await std::move(writing);
}

QCoro::Task<void> EditorLocalRecents::add(QString path) {
  const QString folder = SftpPaths::normalize(path);
  QStringList next{folder};
  for (const QString& known : value()) {
    if (known != folder) next << known;
  }
  set(next.mid(0, kMost));
  QCoro::Task<void> storing = store();
  co_await std::move(storing);
}

QCoro::Task<void> EditorLocalRecents::remove(QString path) {
  QStringList next = value();
  next.removeAll(path);
  set(next);
  QCoro::Task<void> storing = store();
  co_await std::move(storing);
}

}  // namespace quorindal
