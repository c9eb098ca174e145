/*
 * Deletes a tree or changes the modes below a folder, addressing each entry by its name relative
 * to an open descriptor of its parent. Each entry is first read with fstatat, and a folder is then
 * opened through openFolder(), which compares it with that status before anything inside is
 * touched. One Walk is passed down the whole recursion, so its entry count covers the entire tree.
 * A failure throws and leaves the work done so far in place, while the Fd guards close the open
 * folders on the way out.
 */
#include "ssh/files/local_tree_walk.h"

#include "ssh/files/local_file_io.h"
#include "ssh/files/sftp_ops.h"
#include "ssh/files/sftp_paths.h"

#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quorindal {
namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

SftpFailure changed(const QString& path) {
  return SftpFailure(SftpFailureKind::other, QStringLiteral("Changed while it was walked: ") + path, path);
}

struct Walk {
  qint64 visited = 0;
};

// Opens the folder `name` of `parent`, as the entry `seen` was: a link or another entry put
// there since is refused.
int openFolder(int parent, const QByteArray& name, const struct stat& seen, const QString& shown, int depth) {
  if (depth >= SftpOps::kMaxWalkDepth) {
    throw SftpFailure(SftpFailureKind::other, QStringLiteral("Folders nested too deep at ") + shown, shown);
  }
  // With O_DIRECTORY and O_NOFOLLOW a link put in the folder's place fails with ELOOP or ENOTDIR,
  // which is why both count as a change.
  const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) throw changed(shown);
  if (fd < 0) throw localFailure(errno, QStringLiteral("Cannot open the folder"), shown);
  struct stat opened {};
  // Device and inode together identify a folder, so another real folder moved to the same name is
  // noticed too.
  if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
    ::close(fd);
    throw changed(shown);
  }
  if (const auto& hook = LocalTreeWalk::testHook()) hook(shown);
  return fd;
}

QList<QByteArray> namesOf(int folder, const QString& shown, Walk& walk) {
  // closedir also closes the descriptor it was given, so it gets a duplicate; the caller still
  // needs `folder` for the calls on its entries.
  DIR* dir = ::fdopendir(::dup(folder));
  if (!dir) throw localFailure(errno, QStringLiteral("Cannot list the folder"), shown);
  QList<QByteArray> names;
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // cleared before the loop and saved before closedir can change it.
  errno = 0;
  while (const dirent* item = ::readdir(dir)) {
    const QByteArray name(item->d_name);
    if (name == "." || name == "..") continue;
    if (++walk.visited > SftpOps::kMaxWalkEntries) {
      ::closedir(dir);
      throw SftpFailure(SftpFailureKind::other, QStringLiteral("Too many entries, stopped at ") + shown, shown);
    }
    names.append(name);
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw localFailure(error, QStringLiteral("Cannot list the folder"), shown);
  return names;
}

QString below(const QString& shown, const QByteArray& name) { return SftpPaths::join(shown, QFile::decodeName(name)); }

// Deletes depth first, since a folder must be empty before AT_REMOVEDIR works: for a/b/c the order
// is c, b, a. An entry that vanishes before its status is read or before it is unlinked counts as
// removed.
void removeAt(int parent, const QByteArray& name, const QString& shown, int depth, Walk& walk) {
  struct stat own {};
  if (::fstatat(parent, name.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    throw localFailure(errno, QStringLiteral("Cannot get the status"), shown);
  }
  if (S_ISDIR(own.st_mode)) {
    Fd folder{openFolder(parent, name, own, shown, depth)};
    // The names are a complete list by now, so deleting entries cannot disturb a directory read in
    // progress.
    for (const QByteArray& child : namesOf(folder.fd, shown, walk)) {
      removeAt(folder.fd, child, below(shown, child), depth + 1, walk);
    }
  }
  if (::unlinkat(parent, name.constData(), S_ISDIR(own.st_mode) ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT) {
    if (errno == ENOTDIR) throw changed(shown);
    throw localFailure(errno, QStringLiteral("Cannot delete"), shown);
  }
}

void chmodIn(int folder, const QString& shown, int mode, int depth, Walk& walk) {
  for (const QByteArray& name : namesOf(folder, shown, walk)) {
    const QString path = below(shown, name);
    struct stat own {};
    if (::fstatat(folder, name.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      throw localFailure(errno, QStringLiteral("Cannot get the status"), path);
    }
    if (S_ISLNK(own.st_mode)) continue;
    if (S_ISDIR(own.st_mode)) {
      Fd child{openFolder(folder, name, own, path, depth + 1)};
      // The mode is set through the descriptor just checked, not by name, and before the contents
      // are visited, so a failure further down leaves this folder already changed.
      if (::fchmod(child.fd, mode_t(mode & 07777)) != 0) {
        throw localFailure(errno, QStringLiteral("Cannot change the mode"), path);
      }
      chmodIn(child.fd, path, mode, depth + 1, walk);
      continue;
    }
    // Refused rather than followed when a link took the file's place meanwhile.
    if (::fchmodat(folder, name.constData(), mode_t(mode & 07777), AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == EOPNOTSUPP) throw changed(path);
      throw localFailure(errno, QStringLiteral("Cannot change the mode"), path);
    }
  }
}

// Links in the folders above are followed here; the no-follow rule starts with the last name of
// the path. The caller owns the descriptor.
int openParent(const QString& path) {
  const QString parent = SftpPaths::parent(path);
  const int fd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw localFailure(errno, QStringLiteral("Cannot open the folder"), parent);
  return fd;
}

}  // namespace

// One hook shared by all walks, empty until assigned through the returned reference.
std::function<void(const QString&)>& LocalTreeWalk::testHook() {
  static std::function<void(const QString&)> hook;
  return hook;
}

// A missing entry is fine, but a missing parent folder throws from openParent().
void LocalTreeWalk::remove(const QString& path) {
  Fd parent{openParent(path)};
  Walk walk;
  removeAt(parent.fd, QFile::encodeName(SftpPaths::baseName(path)), SftpPaths::normalize(path), 0, walk);
}

void LocalTreeWalk::chmodBelow(const QString& path, int mode) {
  Fd parent{openParent(path)};
  const QByteArray name = QFile::encodeName(SftpPaths::baseName(path));
  struct stat own {};
  // Unlike remove(), a missing path is a failure here.
  if (::fstatat(parent.fd, name.constData(), &own, AT_SYMLINK_NOFOLLOW) != 0) {
    throw localFailure(errno, QStringLiteral("Cannot get the status"), path);
  }
  if (!S_ISDIR(own.st_mode)) return;  // a file or a link: nothing below
  Walk walk;
  const QString shown = SftpPaths::normalize(path);
  Fd folder{openFolder(parent.fd, name, own, shown, 0)};
  chmodIn(folder.fd, shown, mode, 0, walk);
}

}  // namespace quorindal
