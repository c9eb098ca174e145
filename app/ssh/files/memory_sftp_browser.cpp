/*
 * Simulates a remote file system in one sorted map from normalized absolute path to node, with no
 * links between parent and child nodes. The asynchronous calls other than close() first await
 * tick(), which delays them and throws once the browser is closed, and only then touch the tree.
 * After that wait they run to their end without suspending again, so no other call on the same
 * thread can slip in between a check and the change that relies on it. Children are found by key
 * prefix, and new nodes take their owner from the parent folder.
 */
#include "ssh/files/memory_sftp_browser.h"

#include "ssh/files/local_file_io.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"

#include <algorithm>

namespace quorindal {
namespace {

constexpr int kMaxLinkSteps = 8;
constexpr int kMaxRealPathSteps = 40;  // links met while resolving every segment

SftpFailure memoryNoSuchFile(const QString& path) {
  return SftpFailure(SftpFailureKind::notFound, QStringLiteral("No such file: ") + path, path);
}

// Folders come first, then names without regard to case: folder "src" stands before file "a.txt".
// A link sorts with the files, even if it leads to a folder. Names that differ only in case
// compare as equal, so their order is not fixed.
bool memorySortsBefore(const SftpEntry& a, const SftpEntry& b) {
  if (a.isDir != b.isDir) return a.isDir;
  return a.name.toLower() < b.name.toLower();
}

}  // namespace

const QDateTime& MemorySftpBrowser::defaultTime() {
  static const QDateTime time(QDate(2026, 9, 21), QTime(10, 0), Qt::UTC);
  return time;
}

const QString& MemorySftpBrowser::defaultLinkTarget() {
  static const QString target = QStringLiteral("releases/2026-09-19-1");
  return target;
}

MemorySftpBrowser::Node MemorySftpBrowser::dirNode(const QDateTime& modifiedAt, Owner owner, int mode) {
  Node node;
  node.isDir = true;
  node.mode = mode;
  node.uid = owner.uid;
  node.gid = owner.gid;
  node.modifiedAt = modifiedAt;
  return node;
}

// Owner and time are defaults; symlink() overwrites both, while addSymlink() keeps them.
MemorySftpBrowser::Node MemorySftpBrowser::linkNode(QString target) {
  Node node;
  node.linkTarget = std::move(target);
  node.mode = 0777;
  node.modifiedAt = defaultTime();
  return node;
}

MemorySftpBrowser::MemorySftpBrowser(QString home, Clock& clock) : home_(SftpPaths::normalize(home)), clock_(clock) {
  tree_.emplace(QStringLiteral("/"), dirNode(defaultTime()));
  // emplace leaves an existing key alone, so "/" is not replaced if it turns up again among the
  // ancestors.
  for (const QString& folder : SftpPaths::ancestors(home_)) tree_.emplace(folder, dirNode(defaultTime()));
}

void MemorySftpBrowser::ensureParents(const QString& path, Owner owner) {
  QStringList chain = SftpPaths::ancestors(path);
  // The last ancestor is the path itself, which the caller inserts with its own attributes.
  chain.removeLast();
  for (const QString& folder : chain) {
    if (!tree_.count(folder)) tree_.emplace(folder, dirNode(defaultTime(), owner));
  }
}

void MemorySftpBrowser::addDir(const QString& path, const QDateTime& modifiedAt, Owner owner, int mode) {
  const QString key = SftpPaths::normalize(path);
  ensureParents(key, owner);
  // Replaces only this one node; entries already stored below the path stay, since they are
  // separate keys.
  tree_.insert_or_assign(key, dirNode(modifiedAt, owner, mode));
}

void MemorySftpBrowser::addFile(const QString& path, const QVariant& content, const QDateTime& modifiedAt, Owner owner,
                                int mode) {
  const QString key = SftpPaths::normalize(path);
  ensureParents(key, owner);
  Node node;
  if (content.typeId() == QMetaType::QByteArray) {
    node.data = content.toByteArray();
  } else if (content.typeId() == QMetaType::QVariantList) {
    QByteArray bytes;
    // Each number becomes one byte, so the list 72, 105 is stored as "Hi".
    for (const QVariant& value : content.toList()) bytes.append(char(value.toInt()));
    node.data = bytes;
  } else {
    node.data = content.toString().toUtf8();
  }
  node.mode = mode;
  node.uid = owner.uid;
  node.gid = owner.gid;
  node.modifiedAt = modifiedAt;
  tree_.insert_or_assign(key, std::move(node));
}

void MemorySftpBrowser::addSymlink(const QString& path) {
  tree_.insert_or_assign(SftpPaths::normalize(path), linkNode(defaultLinkTarget()));
}

// The closed flag is read after the delay, so a call already waiting when close() runs fails as
// well. The pending count drops before the throw and therefore returns to zero for failed calls
// too.
QCoro::Task<void> MemorySftpBrowser::tick() {
  SleepAwaiter waiting = sleepFor(clock_, kDelay);
  ++pending_;
  co_await waiting;
  --pending_;
  if (closed_) throw SftpFailure(SftpFailureKind::other, QStringLiteral("SFTP closed"));
}

// Expects a normalized path and does not follow links; callers that want the target pass the path
// through resolveLink() first. The reference holds until that node is erased, as inserting into a
// std::map does not move other nodes.
MemorySftpBrowser::Node& MemorySftpBrowser::need(const QString& path) {
  const auto it = tree_.find(path);
  if (it == tree_.end()) throw memoryNoSuchFile(path);
  return it->second;
}

// Follows links only at the full path, not in the folders leading to it; realPath() resolves every
// segment. A relative target counts from the folder of the link: /srv/app/current with target
// releases/1 gives /srv/app/releases/1. The step limit ends loops, and a dangling link yields the
// missing path, so the caller's lookup decides what that means.
QString MemorySftpBrowser::resolveLink(const QString& path) const {
  QString current = SftpPaths::normalize(path);
  for (int step = 0; step < kMaxLinkSteps; ++step) {
    const auto it = tree_.find(current);
    if (it == tree_.end() || !it->second.linkTarget) break;
    const QString& target = *it->second.linkTarget;
    current =
        SftpPaths::normalize(target.startsWith('/') ? target : SftpPaths::join(SftpPaths::parent(current), target));
  }
  return current;
}

// The parent has to be a folder node itself; a link to a folder is refused, as is a missing one.
const MemorySftpBrowser::Node& MemorySftpBrowser::parentDir(const QString& path) const {
  const QString parent = SftpPaths::parent(path);
  const auto it = tree_.find(parent);
  if (it == tree_.end() || !it->second.isDir) {
    throw SftpFailure(SftpFailureKind::notFound, QStringLiteral("No such directory: ") + parent, parent);
  }
  return it->second;
}

// The first key after the prefix is enough to decide, because keys with a common prefix are
// neighbours in the map. The slash keeps /a from claiming /ab, and for the root upper_bound steps
// over "/" itself.
bool MemorySftpBrowser::hasChildren(const QString& path) const {
  const QString prefix = path == QLatin1String("/") ? path : path + '/';
  const auto it = tree_.upper_bound(prefix);
  return it != tree_.end() && it->first.startsWith(prefix);
}

// The name comes from the path passed in, not from the node, so a followed link can show its
// target's attributes under its own name. A link's size is the length of its target text, and a
// folder always reports 4096.
SftpEntry MemorySftpBrowser::entryOf(const Node& node, const QString& path) const {
  SftpEntry entry;
  entry.name = SftpPaths::baseName(path);
  entry.path = path;
  entry.isDir = node.isDir;
  entry.isLink = node.linkTarget.has_value();
  if (node.isDir) {
    entry.size = 4096;
  } else if (node.data) {
    entry.size = node.data->size();
  } else {
    entry.size = node.linkTarget ? node.linkTarget->size() : 0;
  }
  entry.modified = node.modifiedAt;
  entry.mode = node.mode & 07777;
  entry.uid = node.uid;
  entry.gid = node.gid;
  return entry;
}

QCoro::Task<QString> MemorySftpBrowser::home() {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  co_return QString(home_);  // a copy: co_return moves from what it is given
}

QCoro::Task<QList<SftpEntry>> MemorySftpBrowser::list(QString path) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const QString folder = resolveLink(path);
  if (!need(folder).isDir) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Not a directory: ") + path, path);
  }
  const QString prefix = folder == QLatin1String("/") ? folder : folder + '/';
  QList<SftpEntry> entries;
  for (auto it = tree_.upper_bound(prefix); it != tree_.end() && it->first.startsWith(prefix); ++it) {
    // Skips anything deeper than one level: with prefix "/srv/", the key /srv/app has no further
    // slash and is kept, while /srv/app/x has one at index 8 and is dropped. The paths returned
    // lie under the resolved folder, even when the caller listed a link.
    if (it->first.indexOf('/', prefix.size()) >= 0) continue;
    entries.append(entryOf(it->second, it->first));
  }
  std::sort(entries.begin(), entries.end(), memorySortsBefore);
  co_return entries;
}

QCoro::Task<std::optional<SftpEntry>> MemorySftpBrowser::stat(QString path, bool followLink) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const QString normal = SftpPaths::normalize(path);
  // Absence is an ordinary answer here, not a failure, and following a dangling link gives the
  // same empty result.
  const auto it = tree_.find(followLink ? resolveLink(normal) : normal);
  if (it == tree_.end()) co_return std::nullopt;
  co_return entryOf(it->second, normal);
}

QCoro::Task<QByteArray> MemorySftpBrowser::download(QString path, SftpProgress onProgress,
                                                    std::optional<qint64> limit) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const Node& node = need(resolveLink(path));
  if (node.isDir) throw SftpFailure(SftpFailureKind::other, QStringLiteral("Is a directory: ") + path, path);
  QByteArray bytes = node.data.value_or(QByteArray());
  // One byte beyond the limit is kept to show that the content was longer: 25 bytes with a limit
  // of 10 come back as 11, while exactly 10 stay 10.
  if (limit && bytes.size() > *limit) bytes.truncate(*limit + 1);
  if (onProgress) onProgress(bytes.size(), bytes.size());
  co_return bytes;
}

// Creates or overwrites. A new file takes its owner from the parent folder and its mode from
// `createMode` or the default; an existing one keeps its owner and mode, and `createMode` is
// ignored. Callers that must not overwrite check for the key beforehand.
void MemorySftpBrowser::putFile(const QString& path, const QByteArray& bytes, std::optional<int> createMode) {
  const QString key = SftpPaths::normalize(path);
  const Node& parent = parentDir(key);
  const auto it = tree_.find(key);
  if (it != tree_.end() && it->second.isDir) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Is a directory: ") + path, path);
  }
  if (it == tree_.end()) {
    Node node;
    node.data = bytes;
    node.mode = createMode.value_or(kFileMode) & 07777;
    node.uid = parent.uid;
    node.gid = parent.gid;
    node.modifiedAt = clock_.now();
    tree_.emplace(key, std::move(node));
    return;
  }
  it->second.data = bytes;
  it->second.modifiedAt = clock_.now();
}

QCoro::Task<void> MemorySftpBrowser::upload(QString path, QByteArray bytes, SftpProgress onProgress,
                                            std::optional<int> createMode) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  putFile(path, bytes, createMode);
  if (onProgress) onProgress(bytes.size(), bytes.size());
}

QCoro::Task<void> MemorySftpBrowser::downloadToFile(QString path, QString localFile, TransferControl control) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  // Cancellation is looked at once, after the delay and before the local file is opened, so a
  // cancelled call leaves that file untouched. The flag pointer may be null.
  if (control.cancelled && control.cancelled->load()) throw TransferCancelled();
  const Node& node = need(resolveLink(path));
  if (node.isDir) throw SftpFailure(SftpFailureKind::other, QStringLiteral("Is a directory: ") + path, path);
  const QByteArray bytes = node.data.value_or(QByteArray());
  writeLocalFile(localFile, bytes, 0600);
  if (control.onProgress) control.onProgress(bytes.size(), bytes.size());
}

QCoro::Task<void> MemorySftpBrowser::uploadFromFile(QString localFile, QString path, TransferControl control,
                                                    std::optional<int> createMode) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  if (control.cancelled && control.cancelled->load()) throw TransferCancelled();
  // The local file is read completely before the tree changes, so a failed read leaves the remote
  // side as it was.
  const QByteArray bytes = readLocalFile(localFile);
  putFile(path, bytes, createMode);
  if (control.onProgress) control.onProgress(bytes.size(), bytes.size());
}

QCoro::Task<bool> MemorySftpBrowser::uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs,
                                               SftpProgress onProgress) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  putNewFile(path, bytes, attrs);
  if (onProgress) onProgress(bytes.size(), bytes.size());
  // True is the only value returned, since refusals such as an existing path arrive as exceptions.
  co_return true;
}

QCoro::Task<bool> MemorySftpBrowser::uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                                       NewFileAttrs attrs) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  if (control.cancelled && control.cancelled->load()) throw TransferCancelled();
  const QByteArray bytes = readLocalFile(localFile);
  putNewFile(path, bytes, attrs);
  if (control.onProgress) control.onProgress(bytes.size(), bytes.size());
  co_return true;
}

// The key test also catches a link, dangling or not. putFile() then fills in the parent's owner,
// and the ids given in `attrs` replace it one by one, so an absent uid or gid stays inherited.
void MemorySftpBrowser::putNewFile(const QString& path, const QByteArray& bytes, const NewFileAttrs& attrs) {
  const QString key = SftpPaths::normalize(path);
  if (tree_.count(key)) throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
  putFile(key, bytes, attrs.mode);
  Node& node = tree_.at(key);
  if (attrs.uid) node.uid = *attrs.uid;
  if (attrs.gid) node.gid = *attrs.gid;
}

QCoro::Task<void> MemorySftpBrowser::createNew(QString path, std::optional<int> mode) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  // Needed because putFile() would otherwise empty an existing file instead of failing.
  if (tree_.count(SftpPaths::normalize(path))) {
    throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
  }
  putFile(path, QByteArray(), mode);
}

QCoro::Task<void> MemorySftpBrowser::mkdir(QString path, std::optional<int> mode) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const QString key = SftpPaths::normalize(path);
  if (tree_.count(key)) throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
  const Node& parent = parentDir(key);
  // The parent's ids are inherited and the time is that of the clock, unlike seeded folders, which
  // are given theirs.
  tree_.emplace(key, dirNode(clock_.now(), {parent.uid, parent.gid}, mode.value_or(kDirMode) & 07777));
}

QCoro::Task<void> MemorySftpBrowser::remove(QString path) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const QString key = SftpPaths::normalize(path);
  const Node& node = need(key);
  // Since children are separate keys, erasing a folder that still has some would leave them
  // without a parent. A link is removed itself, not its target.
  if (node.isDir && hasChildren(key)) {
    throw SftpFailure(SftpFailureKind::notEmpty, QStringLiteral("Directory not empty: ") + path, path);
  }
  tree_.erase(key);
}

QCoro::Task<void> MemorySftpBrowser::rename(QString from, QString to) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const QString source = SftpPaths::normalize(from);
  const QString target = SftpPaths::normalize(to);
  // A copy, because the source node is erased before the target is written.
  Node node = need(source);
  parentDir(target);
  const auto there = tree_.find(target);
  // A folder at the target is refused, but a file or link there is replaced, in line with
  // renameReplaces(). This test comes before the same-path return, so that return is reached only
  // by files and links.
  if (there != tree_.end() && there->second.isDir) {
    throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + to, to);
  }
  if (source == target) co_return;
  if (!node.isDir) {
    tree_.erase(source);
    tree_.insert_or_assign(target, std::move(node));
    co_return;
  }
  // Moving /a to /a/b would carry the folder below itself and leave the moved keys without a
  // parent.
  if (SftpPaths::isWithin(target, source)) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Invalid argument: ") + to, to);
  }
  // Gathered first, then added, so nothing moved is met again.
  std::vector<std::pair<QString, Node>> moved;
  const QString prefix = source + '/';
  // Scans the whole map because the source and its children need not be adjacent: /a-b sorts
  // between /a and /a/b. The tail after the source is kept, so renaming /a to /x turns /a/b into
  // /x/b, and the folder itself, with an empty tail, becomes /x.
  for (auto it = tree_.begin(); it != tree_.end();) {
    if (it->first == source || it->first.startsWith(prefix)) {
      moved.emplace_back(target + it->first.mid(source.size()), std::move(it->second));
      it = tree_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, moving] : moved) tree_.insert_or_assign(key, std::move(moving));
}

QCoro::Task<void> MemorySftpBrowser::chmod(QString path, int mode) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  need(SftpPaths::normalize(path)).mode = mode & 07777;
}

QCoro::Task<void> MemorySftpBrowser::chown(QString path, std::optional<qint64> uid, std::optional<qint64> gid) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  Node& node = need(SftpPaths::normalize(path));
  // An absent id leaves that half of the ownership as it is.
  if (uid) node.uid = *uid;
  if (gid) node.gid = *gid;
}

QCoro::Task<QString> MemorySftpBrowser::readLink(QString path) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  const Node& node = need(SftpPaths::normalize(path));
  if (!node.linkTarget) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Not a symbolic link: ") + path, path);
  }
  // Returns the target text as it was stored, neither resolved nor normalized; the copy keeps
  // co_return from working on the node's own string.
  co_return QString(*node.linkTarget);
}

QCoro::Task<void> MemorySftpBrowser::symlink(QString target, QString linkPath) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  // Only the link's own path and parent are checked. The target is stored unverified, so dangling
  // links can be made.
  const QString key = SftpPaths::normalize(linkPath);
  if (tree_.count(key)) {
    throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + linkPath, linkPath);
  }
  const Node& parent = parentDir(key);
  Node node = linkNode(target);
  node.uid = parent.uid;
  node.gid = parent.gid;
  node.modifiedAt = clock_.now();
  tree_.emplace(key, std::move(node));
}

// Walks the path segment by segment, with `current` holding the part already free of links and
// `pending` what is left. Every segment has to exist, including the last, or need() throws. A
// relative path starts from the home folder.
QCoro::Task<QString> MemorySftpBrowser::realPath(QString path) {
  QCoro::Task<void> waiting = tick();
  co_await std::move(waiting);
  QStringList pending = SftpPaths::normalize(path).split('/', Qt::SkipEmptyParts);
  if (!path.startsWith('/')) pending = SftpPaths::normalize(home_).split('/', Qt::SkipEmptyParts) + pending;
  QString current = QStringLiteral("/");
  int links = 0;
  while (!pending.isEmpty()) {
    const QString segment = pending.takeFirst();
    if (segment == QLatin1String(".")) continue;
    if (segment == QLatin1String("..")) {
      // Goes up from the resolved folder, so ".." after a link leads to the parent of the link's
      // target.
      current = SftpPaths::parent(current);
      continue;
    }
    const QString next = SftpPaths::join(current, segment);
    const Node& node = need(next);
    if (!node.linkTarget) {
      current = next;
      continue;
    }
    // Counts links over the whole path, so a loop ends: 40 are followed and the next one throws.
    if (++links > kMaxRealPathSteps) {
      throw SftpFailure(SftpFailureKind::other, QStringLiteral("Too many levels of symbolic links: ") + path, path);
    }
    QStringList target = node.linkTarget->split('/', Qt::SkipEmptyParts);
    if (node.linkTarget->startsWith('/')) current = QStringLiteral("/");
    // The target's segments go in front of the rest, as they may contain links too. At
    // /srv/app/current/log with target releases/1, `current` stays /srv/app and `pending` becomes
    // releases, 1, log. An absolute target restarts from "/" instead.
    pending = target + pending;
  }
  co_return current;
}

// Takes effect at once, without the delay, and may be repeated. The tree is kept, but later calls
// fail in tick().
QCoro::Task<void> MemorySftpBrowser::close() {
  closed_ = true;
  co_return;
}

}  // namespace quorindal
