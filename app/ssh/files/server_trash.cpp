/*
 * Moves entries into a trash folder by renaming them, and lists, restores or deletes them there.
 * The folder listing decides what is in the trash, while a JSON index adds what a name alone
 * cannot tell, above all the former path. Each change touches the folder first and the index
 * afterwards, so a failure in between leaves at worst an entry without a row or a row without an
 * entry, and list() copes with both. The index is read and rewritten as a whole on each change.
 */
#include "ssh/files/server_trash.h"

#include "core/bounded_json.h"
#include "ssh/files/failure_text.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/files/sftp_paths.h"

#include <algorithm>

namespace quorindal {
namespace {

constexpr int kOwnerOnlyFolder = 0700;
constexpr int kOwnerOnlyFile = 0600;
constexpr qsizetype kMaxIndexItems = 200000;

TrashKind kindOf(const SftpEntry& entry) {
  // Links are tested first, so that a link is recorded as a link whatever isDir says.
  if (entry.isLink) return TrashKind::symlink;
  return entry.isDir ? TrashKind::directory : TrashKind::file;
}

// Our own files in the trash folder, never listed as entries.
bool isBookkeeping(const QString& name) {
  return name == QLatin1String("index.json") || name == QLatin1String("index.json.tmp") ||
         name == QLatin1String("index.json.quorindal-old");
}

}  // namespace

ServerTrash::ServerTrash(SftpBrowser& browser, QString home, Clock& clock, QString restoredLabel)
    : browser_(browser), home_(std::move(home)), clock_(clock), restoredLabel_(std::move(restoredLabel)) {}

QString ServerTrash::baseFolder() const { return SftpPaths::join(home_, QStringLiteral(".quorindal")); }
QString ServerTrash::trashFolder() const { return SftpPaths::join(baseFolder(), QStringLiteral("trash")); }
QString ServerTrash::indexPath() const { return SftpPaths::join(trashFolder(), QStringLiteral("index.json")); }
QString ServerTrash::pathOf(const QString& id) const { return SftpPaths::join(trashFolder(), id); }

void ServerTrash::checkId(const QString& id) const {
  // Ids name entries of the trash folder itself, never a path beside or above it.
  if (!SftpPaths::isEntryName(id)) {
    throw SftpFailure(SftpFailureKind::notFound, QStringLiteral("Not in the trash: ") + id, pathOf(id));
  }
}

// Creates the base folder before the trash folder inside it. Folders that already exist keep the
// mode they have.
QCoro::Task<void> ServerTrash::prepareFolders() {
  for (const QString& folder : {baseFolder(), trashFolder()}) {
    QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(folder, true);
    const std::optional<SftpEntry> existing = co_await std::move(status);
    if (existing) continue;
    QCoro::Task<void> making = browser_.mkdir(folder, kOwnerOnlyFolder);
    co_await std::move(making);
  }
}

QCoro::Task<TrashItem> ServerTrash::trash(QString path) {
  const QString normal = SftpPaths::normalize(path);
  // Does not follow links: trashing a link moves the link itself and leaves its target alone.
  QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(normal, false);
  const std::optional<SftpEntry> entry = co_await std::move(status);
  if (!entry) throw SftpFailure(SftpFailureKind::notFound, QStringLiteral("No such file: ") + path, path);
  if (SftpPaths::isWithin(normal, trashFolder())) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Already in the trash: ") + path, path);
  }
  // The opposite direction of the check above. With the home /home/u, neither /home/u nor
  // /home/u/.quorindal can go into /home/u/.quorindal/trash, as a folder cannot be moved into
  // itself.
  if (SftpPaths::isWithin(trashFolder(), normal)) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("This folder holds the trash: ") + path, path);
  }
  QCoro::Task<void> preparing = prepareFolders();
  co_await std::move(preparing);

  const QString name = SftpPaths::baseName(normal);
  const QString id = TrashItem::idOf(clock_.now(), name);
  std::exception_ptr refused;
  try {
    QCoro::Task<void> moving = browser_.rename(normal, pathOf(id));
    co_await std::move(moving);
  } catch (...) {
    refused = std::current_exception();
  }
  // Any failure of the rename ends here, before the index is touched, so a refused move leaves no
  // row behind.
  if (refused) throw TrashUnavailable(normal, failureText(refused));

  TrashItem item;
  item.id = id;
  item.name = name;
  item.originalPath = normal;
  item.trashedAt = clock_.now().toUTC();
  // A folder is recorded with 0, since its own entry size does not tell how much it contains. A
  // link keeps its own size, even when it points to a folder.
  item.size = entry->isDir && !entry->isLink ? 0 : entry->size.value_or(0);
  item.kind = kindOf(*entry);
  item.mode = entry->mode;

  QCoro::Task<QList<TrashItem>> reading = readIndex();
  QList<TrashItem> items = co_await std::move(reading);
  // Keeps a single row per id, should an older one with the same id remain.
  items.removeIf([&](const TrashItem& row) { return row.id == id; });
  items.append(item);
  QCoro::Task<void> writing = writeIndex(std::move(items));
  co_await std::move(writing);
  co_return item;
}

// Gives an empty list when the index is missing, too large, of the wrong shape or unreadable for
// any other reason. Callers therefore cannot tell a damaged index from an empty one, and a
// following writeIndex() replaces it.
QCoro::Task<QList<TrashItem>> ServerTrash::readIndex() {
  QList<TrashItem> items;
  try {
    QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(indexPath(), true);
    const std::optional<SftpEntry> index = co_await std::move(status);
    if (!index) co_return items;
    QCoro::Task<QByteArray> reading = browser_.download(indexPath(), {}, kMaxIndexBytes);
    const QByteArray bytes = co_await std::move(reading);
    if (bytes.size() > kMaxIndexBytes) co_return items;
    // The round trip through QString replaces malformed sequences with U+FFFD, so the parser is
    // given valid UTF-8.
    const Json document = parseBoundedJson(QString::fromUtf8(bytes).toUtf8());
    // Accepts an object with "items" as well as a bare array. The conditional yields a temporary,
    // which the const reference keeps alive for the loop.
    const Json& rows = document.is_object() ? document.value("items", Json()) : document;
    if (!rows.is_array()) co_return items;
    for (const Json& row : rows) {
      if (items.size() >= kMaxIndexItems) break;
      // A row that cannot be read is skipped without losing the others.
      if (std::optional<TrashItem> item = TrashItem::fromJson(row)) items.append(std::move(*item));
    }
  } catch (...) {
    items.clear();  // the folder stays the authority
  }
  co_return items;
}

QCoro::Task<void> ServerTrash::writeIndex(QList<TrashItem> items) {
  QCoro::Task<void> preparing = prepareFolders();
  co_await std::move(preparing);
  Json rows = Json::array();
  for (const TrashItem& item : items) rows.push_back(item.toJson());
  Json document = Json::object();
  document["version"] = 1;
  document["items"] = std::move(rows);
  const QByteArray bytes = QByteArray::fromStdString(document.dump(2));
  // The new index is uploaded beside the current one and then put in its place, so an upload that
  // breaks off leaves the current index whole. isBookkeeping() keeps a leftover temporary file out
  // of the listing.
  const QString temporary = indexPath() + QStringLiteral(".tmp");
  QCoro::Task<void> writing = browser_.upload(temporary, bytes, {}, kOwnerOnlyFile);
  co_await std::move(writing);
  QCoro::Task<void> placing = SftpOps::replaceFile(browser_, temporary, indexPath());
  co_await std::move(placing);
}

QCoro::Task<void> ServerTrash::dropFromIndex(QString id) {
  QCoro::Task<QList<TrashItem>> reading = readIndex();
  QList<TrashItem> items = co_await std::move(reading);
  items.removeIf([&](const TrashItem& row) { return row.id == id; });
  QCoro::Task<void> writing = writeIndex(std::move(items));
  co_await std::move(writing);
}

// Goes through the entries actually in the folder and takes details from the index where the id
// has a row. Rows without an entry are left out, and entries without a row are rebuilt from their
// id and attributes, with no original path.
QCoro::Task<QList<TrashItem>> ServerTrash::list() {
  QList<TrashItem> result;
  QCoro::Task<std::optional<SftpEntry>> status = browser_.stat(trashFolder(), true);
  const std::optional<SftpEntry> folder = co_await std::move(status);
  if (!folder) co_return result;
  QCoro::Task<QList<TrashItem>> reading = readIndex();
  const QList<TrashItem> indexed = co_await std::move(reading);
  QHash<QString, TrashItem> byId;
  for (const TrashItem& item : indexed) byId.insert(item.id, item);  // a later row wins

  QCoro::Task<QList<SftpEntry>> listing = browser_.list(trashFolder());
  const QList<SftpEntry> entries = co_await std::move(listing);
  for (const SftpEntry& entry : entries) {
    if (entry.name == QLatin1String(".") || entry.name == QLatin1String("..") || isBookkeeping(entry.name)) continue;
    if (const auto it = byId.constFind(entry.name); it != byId.constEnd()) {
      result.append(*it);
      continue;
    }
    TrashItem item;
    item.id = entry.name;
    item.name = TrashItem::nameOfId(entry.name);
    // The time comes from the id, else from the modification time, else it is the epoch, which
    // puts the entry at the end of the list.
    item.trashedAt =
        TrashItem::timeOfId(entry.name)
            .value_or(entry.modified ? entry.modified->toUTC() : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    item.size = entry.size.value_or(0);
    item.kind = kindOf(entry);
    item.mode = entry.mode;
    result.append(item);
  }
  // Entries with equal times keep the order of the folder listing.
  std::stable_sort(result.begin(), result.end(),
                   [](const TrashItem& a, const TrashItem& b) { return a.trashedAt > b.trashedAt; });
  co_return result;
}

QCoro::Task<QString> ServerTrash::restore(QString id) {
  QCoro::Task<QList<TrashItem>> listing = list();
  const QList<TrashItem> items = co_await std::move(listing);
  // The id must match a listed entry before it is used in a rename, so an id naming a path outside
  // the trash folder ends as notFound.
  const auto found = std::find_if(items.begin(), items.end(), [&](const TrashItem& item) { return item.id == id; });
  if (found == items.end()) {
    throw SftpFailure(SftpFailureKind::notFound, QStringLiteral("Not in the trash: ") + id, pathOf(id));
  }
  // Without a recorded path the entry goes into the home: id and name still serve, only the former
  // folder is lost.
  const QString target = found->originalPath.value_or(SftpPaths::join(home_, found->name));
  const QString parent = SftpPaths::parent(target);
  // The former parent may have been removed since the entry was trashed.
  QCoro::Task<void> making = SftpOps::mkdirs(browser_, parent);
  co_await std::move(making);
  QCoro::Task<QString> naming = SftpOps::uniqueName(browser_, parent, SftpPaths::baseName(target), restoredLabel_);
  const QString finalName = co_await std::move(naming);
  const QString restored = SftpPaths::join(parent, finalName);
  QCoro::Task<void> moving = browser_.rename(pathOf(id), restored);
  co_await std::move(moving);
  // Only after the rename: if that fails, the row stays and with it the original path for another
  // try.
  QCoro::Task<void> dropping = dropFromIndex(id);
  co_await std::move(dropping);
  co_return restored;
}

QCoro::Task<void> ServerTrash::deletePermanently(QString id) {
  // No listing is searched here as in restore(), so the id must be checked before it becomes part
  // of a path that is deleted recursively.
  checkId(id);
  QCoro::Task<void> deleting = SftpOps::deleteRecursive(browser_, pathOf(id));
  co_await std::move(deleting);
  QCoro::Task<void> dropping = dropFromIndex(id);
  co_await std::move(dropping);
}

QCoro::Task<int> ServerTrash::empty() {
  QCoro::Task<QList<TrashItem>> listing = list();
  const QList<TrashItem> items = co_await std::move(listing);
  for (const TrashItem& item : items) {
    QCoro::Task<void> deleting = SftpOps::deleteRecursive(browser_, pathOf(item.id));
    co_await std::move(deleting);
  }
  // Reached only when each deletion went through. If one throws, the index stays as it was, so the
  // remaining entries keep their former paths, and rows of those already deleted no longer show in
  // list().
  if (!items.isEmpty()) {
    QCoro::Task<void> writing = writeIndex({});
    co_await std::move(writing);
  }
  co_return int(items.size());
}

}  // namespace quorindal
