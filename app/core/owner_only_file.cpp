#include "core/owner_only_file.h"

#include "core/file_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace quorindal {
namespace {

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

void makeOwnerOnlyFolders(const QString& folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return;
  const QString parent = QFileInfo(folder).absolutePath();
  if (parent != folder) makeOwnerOnlyFolders(parent);
  if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
    throw FileException("create folder", folder, systemReason());
  }
}

// Older than any write still under way: a write takes moments, a crashed one's file stays.
constexpr time_t kStaleTemporarySeconds = 10 * 60;

// "<base>.tmp-" and the six letters or digits mkostemp puts in place of its XXXXXX.
bool isTemporaryOf(const QByteArray& entry, const QByteArray& base) {
  static constexpr QByteArrayView kInfix = ".tmp-";
  constexpr qsizetype kRandom = 6;
  if (entry.size() != base.size() + kInfix.size() + kRandom || !entry.startsWith(base)) return false;
  if (QByteArrayView(entry).sliced(base.size(), kInfix.size()) != kInfix) return false;
  for (const char c : QByteArrayView(entry).last(kRandom)) {
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit) return false;
  }
  return true;
}

}  // namespace

void removeStaleTemporaries(const QString& path) {
  const QFileInfo target(path);
  const QByteArray base = QFile::encodeName(target.fileName());
  if (base.isEmpty()) return;
  const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  DIR* listing = ::fdopendir(folder);
  if (!listing) {
    ::close(folder);
    return;
  }
  std::vector<QByteArray> found;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray name(entry->d_name);
    if (isTemporaryOf(name, base)) found.push_back(name);
  }
  const time_t now = std::time(nullptr);
  for (const QByteArray& name : found) {
    // Looked at and removed by name inside the one folder: a link is neither followed nor taken.
    struct stat info {};
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    if (now - info.st_mtime < kStaleTemporarySeconds) continue;
    ::unlinkat(folder, name.constData(), 0);
  }
  ::closedir(listing);  // closes `folder` too
}

void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes) {
  makeOwnerOnlyFolders(QFileInfo(path).absolutePath());
  // A fresh name no one else uses, created exclusively: nothing planted at a fixed name is
  // followed, and two writers of the same file never share a temporary.
  QByteArray tmpName = QFile::encodeName(path) + ".tmp-XXXXXX";
  const int fd = ::mkostemp(tmpName.data(), O_CLOEXEC);
  if (fd < 0) throw FileException("create", path + ".tmp", systemReason());
  const QString tmpPath = QFile::decodeName(tmpName);
  const auto fail = [&](const char* action, const QString& reason) {
    ::close(fd);
    ::unlink(tmpName.constData());
    throw FileException(action, tmpPath, reason);
  };
  // Set on the handle: a umask or an odd default never widens it.
  if (::fchmod(fd, 0600) != 0) fail("restrict", systemReason());
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("write", systemReason());
    written += n;
  }
  if (::fsync(fd) != 0) fail("write", systemReason());
  if (::close(fd) != 0) {
    const QString reason = systemReason();
    ::unlink(tmpName.constData());
    throw FileException("write", tmpPath, reason);
  }
  if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
    const QString reason = systemReason();
    ::unlink(tmpName.constData());
    throw FileException("replace", path, reason);
  }
  removeStaleTemporaries(path);
}

void removeFileIfExists(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    throw FileException("remove", path, systemReason());
  }
}

}  // namespace quorindal
