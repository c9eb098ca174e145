/*
 * Carries out the browser operations on the local disk with POSIX calls. Nearly every method packs
 * its work into a job that captures its arguments by value, hands it to worker_ and awaits the
 * future; failures are thrown inside the job. Streamed copies in both directions meet in
 * copyStreaming(), which sends progress back through poster_ and differs only in how the target is
 * opened. Changing a mode is the exception: it starts a program and awaits that instead of the
 * worker.
 */
#include "ssh/files/local_file_browser.h"

#include "ssh/files/local_file_io.h"
#include "ssh/files/local_tree_walk.h"
#include "ssh/files/progress_throttle.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/local/system_local_device.h"
#include "ssh/transport/ui_poster.h"

#include <QCoroFuture>
#include <QCoroProcess>
#include <QFile>
#include <QProcess>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace quorindal {
namespace {

// The most that is read at once, and so the most that is copied between two looks at the cancel
// flag.
constexpr size_t kChunk = 256 * 1024;

// Callers use constData() of the temporary result, which lives until the end of the full
// expression: long enough for one system call, but the pointer must not be kept.
QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

SftpFailure noSuchFile(const QString& path) {
  return SftpFailure(SftpFailureKind::notFound, QStringLiteral("No such file: ") + path, path);
}

// lstat(2) or stat(2); false when nothing is there, a failure for any other refusal.
bool statOf(const QString& path, bool follow, struct stat* info) {
  const int rc = follow ? ::stat(encoded(path).constData(), info) : ::lstat(encoded(path).constData(), info);
  if (rc == 0) return true;
  // Only ENOENT means absence. A path that leads through a plain file gives ENOTDIR and throws.
  if (errno == ENOENT) return false;
  throw localFailure(errno, QStringLiteral("Cannot get the status"), path);
}

// "/home/me/" gives "me". The root is left untrimmed and gives an empty name.
QString lastSegment(const QString& path) {
  QString trimmed = path;
  if (trimmed.size() > 1 && trimmed.endsWith('/')) trimmed.chop(1);
  return trimmed.mid(trimmed.lastIndexOf('/') + 1);
}

// None when nothing is at `path`. For a link that resolves, size, time and mode come from its
// target either way; `followLink` decides whether the entry poses as the target or is marked as a
// link, and then never as a folder.
std::optional<SftpEntry> entryAt(const QString& path, bool followLink, const QString& name = {}) {
  struct stat own {};
  if (!statOf(path, false, &own)) return std::nullopt;
  SftpEntry entry;
  entry.name = name.isEmpty() ? lastSegment(path) : name;
  entry.path = path;
  struct stat info = own;
  if (S_ISLNK(own.st_mode)) {
    // Any failure to reach the target lands here, so a broken link is still listed instead of
    // failing the whole folder. It gets no modification time.
    if (::stat(encoded(path).constData(), &info) != 0) {
      entry.isLink = true;  // dangling (or a loop)
      entry.size = 0;
      entry.mode = 0777;
      return entry;
    }
    entry.isDir = followLink && S_ISDIR(info.st_mode);
    entry.isLink = !followLink;
  } else {
    entry.isDir = S_ISDIR(own.st_mode);
  }
  // Folders are left without a size.
  if (!entry.isDir) entry.size = qint64(info.st_size);
  entry.modified =
      QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000, Qt::UTC);
  // The type bits are cut off; isDir and isLink carry that information.
  entry.mode = int(info.st_mode & 07777);
  return entry;
}

// The names in a folder, without "." and "..".
QStringList namesIn(const QString& path) {
  DIR* dir = ::opendir(encoded(path).constData());
  if (!dir) throw localFailure(errno, QStringLiteral("Cannot list the folder"), path);
  QStringList names;
  // readdir() returns null both at the end and on an error, and only errno tells them apart, so it
  // has to start at zero.
  errno = 0;
  while (const dirent* item = ::readdir(dir)) {
    const QString name = QFile::decodeName(item->d_name);
    if (name != QLatin1String(".") && name != QLatin1String("..")) names.append(name);
  }
  // Kept before closedir(), which may change errno.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw localFailure(error, QStringLiteral("Cannot list the folder"), path);
  return names;
}

// Owns one descriptor and closes it on every way out of the scope, exceptions included. A negative
// value means there is nothing to close.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Copies `from` into `to` chunk by chunk; progress goes through `report` (already thinned
// out), the last report always.
// `openTarget` gives the target's descriptor, or -1 to copy nothing (false).
bool copyChunks(const QString& from, const QString& to, const std::function<int()>& openTarget,
                const std::shared_ptr<std::atomic<bool>>& cancelled,
                const std::function<void(qint64, std::optional<qint64>)>& report) {
  // The source is opened before the target, so a missing or unreadable source neither creates nor
  // empties the target file.
  Descriptor source{::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC)};
  if (source.fd < 0) throw localFailure(errno, QStringLiteral("Cannot open file"), from);
  struct stat info {};
  std::optional<qint64> total;
  // Only a regular file has a size worth announcing; for a pipe or device the total stays unknown.
  if (::fstat(source.fd, &info) == 0 && S_ISREG(info.st_mode)) total = qint64(info.st_size);
  Descriptor target{openTarget()};
  if (target.fd < 0) return false;
  QByteArray buffer(kChunk, Qt::Uninitialized);
  ProgressThrottle throttle;
  qint64 done = 0;
  while (true) {
    // Looked at before each read. The bytes already written stay in the target, as nothing here
    // removes them.
    if (cancelled && cancelled->load()) throw TransferCancelled();
    const ssize_t got = ::read(source.fd, buffer.data(), kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw localFailure(errno, QStringLiteral("Cannot read file"), from);
    if (got == 0) break;
    // write() may take less than it is given: if it takes 100000 of 262144 bytes, the next round
    // starts at that offset with the remaining 162144.
    for (ssize_t written = 0; written < got;) {
      const ssize_t n = ::write(target.fd, buffer.constData() + written, size_t(got - written));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw localFailure(errno, QStringLiteral("Cannot write file"), to);
      written += n;
    }
    done += got;
    if (throttle.due()) report(done, total);
  }
  // Flushes to the disk before success is reported, so a write error the system held back still
  // fails the copy.
  if (::fsync(target.fd) != 0) throw localFailure(errno, QStringLiteral("Cannot write file"), to);
  // Not throttled, so the end is always seen. A file that grew from 100 to 120 bytes during the
  // copy reports 120 of 120, not more than its total.
  report(done, total ? std::max(*total, done) : done);
  return true;
}

// Only builds the opener; the file is touched when copyChunks() calls it on the worker. It throws
// instead of returning -1, so a copy that uses it never ends in false. The mode counts only when
// the file is created, and the process umask still reduces it: 0666 under umask 022 becomes 0644.
std::function<int()> truncating(const QString& to, std::optional<int> createMode) {
  return [to, createMode] {
    const int fd = ::open(encoded(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          mode_t(createMode.value_or(0666) & 07777));
    if (fd < 0) throw localFailure(errno, QStringLiteral("Cannot open file"), to);
    return fd;
  };
}

}  // namespace

// The poster is shared because running copies hold it too and may post after the browser has begun
// to go away.
LocalFileBrowser::LocalFileBrowser() : poster_(std::make_shared<UiPoster>(&uiContext_)) {}

// Detached first, while uiContext_ still exists; the members are destroyed only after this body.
LocalFileBrowser::~LocalFileBrowser() { poster_->detach(); }

QStringList LocalFileBrowser::chmodArguments(int mode, const QString& path) {
  // "--" first: a path that starts with "-" is a path, not an option.
  return {QStringLiteral("--"), QString::number(mode & 07777, 8), path};
}

QCoro::Task<QString> LocalFileBrowser::home() { co_return SystemLocalDevice::systemHome(); }

QCoro::Task<QList<SftpEntry>> LocalFileBrowser::list(QString path) {
  QFuture<QList<SftpEntry>> listing = worker_.run<QList<SftpEntry>>([path] {
    QList<SftpEntry> entries;
    for (const QString& name : namesIn(path)) {
      const QString child = SftpPaths::join(path, name);
      // Links are followed so that a link to a folder gets isDir. That clears isLink, which the
      // second lstat() below restores, so such an entry ends up with both flags.
      std::optional<SftpEntry> entry = entryAt(child, true, name);
      if (!entry) continue;  // gone meanwhile
      struct stat own {};
      if (::lstat(encoded(child).constData(), &own) == 0 && S_ISLNK(own.st_mode)) entry->isLink = true;
      entries.append(*entry);
    }
    return entries;
  });
  co_return co_await listing;
}

QCoro::Task<std::optional<SftpEntry>> LocalFileBrowser::stat(QString path, bool followLink) {
  QFuture<std::optional<SftpEntry>> status =
      worker_.run<std::optional<SftpEntry>>([path, followLink] { return entryAt(path, followLink); });
  co_return co_await status;
}

QCoro::Task<QByteArray> LocalFileBrowser::download(QString path, SftpProgress onProgress, std::optional<qint64> limit) {
  QFuture<QByteArray> reading = worker_.run<QByteArray>([path, limit] { return readLocalFile(path, limit); });
  // The content is held in memory as a whole, and progress is reported once, at the end, after the
  // await rather than from the job.
  const QByteArray bytes = co_await reading;
  if (onProgress) onProgress(bytes.size(), bytes.size());
  co_return bytes;
}

QCoro::Task<void> LocalFileBrowser::upload(QString path, QByteArray bytes, SftpProgress onProgress,
                                           std::optional<int> createMode) {
  QFuture<void> writing = worker_.run<void>([path, bytes, createMode] { writeLocalFile(path, bytes, createMode); });
  co_await writing;
  if (onProgress) onProgress(bytes.size(), bytes.size());
}

QCoro::Task<bool> LocalFileBrowser::uploadNew(QString path, QByteArray bytes, NewFileAttrs attrs,
                                              SftpProgress onProgress) {
  QFuture<bool> writing = worker_.run<bool>([path, bytes, attrs] { return writeNewLocalFile(path, bytes, attrs); });
  const bool written = co_await writing;
  // Without a written file there is no progress to report; the caller learns it from the false
  // result.
  if (written && onProgress) onProgress(bytes.size(), bytes.size());
  co_return written;
}

QCoro::Task<bool> LocalFileBrowser::uploadNewFromFile(QString localFile, QString path, TransferControl control,
                                                      NewFileAttrs attrs) {
  // A negative descriptor from openNewLocalFile() ends the copy with false before any byte is
  // read.
  QCoro::Task<bool> copying =
      copyStreaming(localFile, path, std::move(control), [path, attrs] { return openNewLocalFile(path, attrs); });
  co_return co_await std::move(copying);
}

QCoro::Task<void> LocalFileBrowser::createNew(QString path, std::optional<int> mode) {
  QFuture<void> making = worker_.run<void>([path, mode] {
    // O_EXCL makes the test and the creation one step, so an existing file is never emptied, even
    // if it appears at the last moment.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                          mode_t(mode.value_or(0666) & 07777));
    if (fd < 0 && errno == EEXIST) {
      throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
    }
    if (fd < 0) throw localFailure(errno, QStringLiteral("Cannot create"), path);
    ::close(fd);
  });
  co_await making;
}

QCoro::Task<bool> LocalFileBrowser::copyStreaming(QString from, QString to, TransferControl control,
                                                  std::function<int()> openTarget) {
  // Called on the worker, so it only posts; the caller's callback does not run there. It holds
  // copies and not `this`, and does nothing without a callback.
  auto report = [poster = poster_, onProgress = control.onProgress](qint64 done, std::optional<qint64> total) {
    if (onProgress) poster->post([onProgress, done, total] { onProgress(done, total); });
  };
  QFuture<bool> copying = worker_.run<bool>([from, to, openTarget, cancelled = control.cancelled, report] {
    return copyChunks(from, to, openTarget, cancelled, report);
  });
  co_return co_await copying;
}

QCoro::Task<void> LocalFileBrowser::downloadToFile(QString path, QString localFile, TransferControl control) {
  // A new download is readable by its owner alone; a file that already exists is emptied and keeps
  // its mode. The result is dropped because this opener throws instead of declining.
  QCoro::Task<bool> copying = copyStreaming(path, localFile, std::move(control), truncating(localFile, 0600));
  co_await std::move(copying);
}

QCoro::Task<void> LocalFileBrowser::uploadFromFile(QString localFile, QString path, TransferControl control,
                                                   std::optional<int> createMode) {
  // The same copy with the roles swapped. Without a `createMode` a new file starts from 0666.
  QCoro::Task<bool> copying = copyStreaming(localFile, path, std::move(control), truncating(path, createMode));
  co_await std::move(copying);
}

QCoro::Task<void> LocalFileBrowser::mkdir(QString path, std::optional<int> mode) {
  QFuture<void> making = worker_.run<void>([path, mode] {
    struct stat own {};
    // Tested first to report `exists` for whatever holds the name, a dangling link included. If
    // something appears after the test, mkdir() itself refuses and the failure below is thrown.
    if (statOf(path, false, &own)) {
      throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
    }
    if (::mkdir(encoded(path).constData(), mode_t(mode.value_or(0777) & 07777)) != 0) {
      throw localFailure(errno, QStringLiteral("Cannot create the folder"), path);
    }
  });
  co_await making;
}

QCoro::Task<bool> LocalFileBrowser::removeTree(QString path) {
  QFuture<void> removing = worker_.run<void>([path] { LocalTreeWalk::remove(path); });
  co_await removing;
  // True on every return; a failure leaves as an exception.
  co_return true;
}

QCoro::Task<bool> LocalFileBrowser::chmodBelow(QString path, int mode) {
  QFuture<void> changing = worker_.run<void>([path, mode] { LocalTreeWalk::chmodBelow(path, mode); });
  co_await changing;
  co_return true;
}

QCoro::Task<void> LocalFileBrowser::remove(QString path) {
  QFuture<void> removing = worker_.run<void>([path] {
    struct stat own {};
    // The link itself is examined, so a link to a folder goes to unlink() below and its target
    // stays untouched.
    if (!statOf(path, false, &own)) throw noSuchFile(path);
    if (S_ISDIR(own.st_mode)) {
      // Asked beforehand to give `notEmpty` its own kind. A file that arrives in between is not
      // lost, since rmdir() refuses a folder with content.
      if (!namesIn(path).isEmpty()) {
        throw SftpFailure(SftpFailureKind::notEmpty, QStringLiteral("Directory not empty: ") + path, path);
      }
      if (::rmdir(encoded(path).constData()) != 0) {
        throw localFailure(errno, QStringLiteral("Cannot delete the folder"), path);
      }
      return;
    }
    if (::unlink(encoded(path).constData()) != 0) throw localFailure(errno, QStringLiteral("Cannot delete"), path);
  });
  co_await removing;
}

QCoro::Task<void> LocalFileBrowser::rename(QString from, QString to) {
  QFuture<void> renaming = worker_.run<void>([from, to] {
    struct stat own {};
    // Does not follow links, so a dangling link can be renamed too.
    if (!statOf(from, false, &own)) throw noSuchFile(from);
    // An existing file at `to` is replaced in one step. A target on another file system is
    // refused, and nothing is copied instead.
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0) {
      throw localFailure(errno, QStringLiteral("Cannot rename"), from);
    }
  });
  co_await renaming;
}

// Does not go through worker_, so it is not queued behind operations asked for earlier. The
// process object lives in the coroutine and must outlast both awaits.
QCoro::Task<void> LocalFileBrowser::chmod(QString path, int mode) {
  QProcess process;
  process.setProgram(QStringLiteral("chmod"));
  process.setArguments(chmodArguments(mode, path));
  process.start();
  auto running = qCoro(process);
  QCoro::Task<bool> starting = running.waitForStarted();
  const bool started = co_await std::move(starting);
  if (!started) throw std::runtime_error("chmod could not be started: " + process.errorString().toStdString());
  // -1 waits without a time limit.
  QCoro::Task<bool> finishing = running.waitForFinished(-1);
  co_await std::move(finishing);
  // The exit code means something only after a normal exit, so both are tested.
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) co_return;
  const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  if (output.isEmpty()) throw SftpFailure(SftpFailureKind::other, QStringLiteral("chmod failed: ") + path, path);
  SftpFailureKind kind = SftpFailureKind::other;
  // The kind is read from the program's English wording. Any other message stays `other`, but its
  // text is still passed on.
  if (output.contains(QLatin1String("Operation not permitted")) ||
      output.contains(QLatin1String("Permission denied"))) {
    kind = SftpFailureKind::permissionDenied;
  } else if (output.contains(QLatin1String("No such file"))) {
    kind = SftpFailureKind::notFound;
  }
  throw SftpFailure(kind, output, path);
}

QCoro::Task<void> LocalFileBrowser::chown(QString path, std::optional<qint64>, std::optional<qint64>) {
  throw SftpFailure(SftpFailureKind::unsupported, QStringLiteral("Owner changes are not available for local files"),
                    path);
  // Never reached, but it makes this function a coroutine: the failure then arrives when the task
  // is awaited, as with the other operations, and not at the call.
  co_return;
}

QCoro::Task<QString> LocalFileBrowser::readLink(QString path) {
  QFuture<QString> reading = worker_.run<QString>([path] {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(encoded(path).constData(), buffer, sizeof buffer);
    if (length < 0) throw localFailure(errno, QStringLiteral("Cannot read the link"), path);
    // readlink() writes no terminating zero, so the length has to be passed along. The target
    // comes back as stored, and a relative one stays relative.
    return QFile::decodeName(QByteArray(buffer, length));
  });
  co_return co_await reading;
}

QCoro::Task<void> LocalFileBrowser::symlink(QString target, QString linkPath) {
  QFuture<void> linking = worker_.run<void>([target, linkPath] {
    // The target is stored as text without being looked up, so it may not exist. An entry already
    // at `linkPath` makes the call fail.
    if (::symlink(encoded(target).constData(), encoded(linkPath).constData()) != 0) {
      throw localFailure(errno, QStringLiteral("Cannot create the link"), linkPath);
    }
  });
  co_await linking;
}

QCoro::Task<QString> LocalFileBrowser::realPath(QString path) {
  QFuture<QString> resolving = worker_.run<QString>([path] {
    // With a null buffer realpath() allocates the result, which has to be released with free()
    // once it is decoded. Every part of the path must exist.
    char* resolved = ::realpath(encoded(path).constData(), nullptr);
    if (!resolved) throw localFailure(errno, QStringLiteral("Cannot resolve the path"), path);
    const QString result = QFile::decodeName(resolved);
    std::free(resolved);
    return result;
  });
  co_return co_await resolving;
}

QCoro::Task<void> LocalFileBrowser::close() {
  // Only the flag changes; the worker keeps running until the browser is destroyed.
  closed_ = true;
  co_return;
}

}  // namespace quorindal
