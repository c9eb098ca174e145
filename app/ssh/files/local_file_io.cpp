/*
 * Moves whole files between disk and memory through blocking POSIX calls and turns errno into a
 * thrown SftpFailure. Both writers open a descriptor and hand it to writeAll(), which loops and
 * flushes, while a ClosingDescriptor closes it even when that throws. A refused owner or required
 * mode is reported by value instead: openNewLocalFile() returns -1, which writeNewLocalFile()
 * passes on as false.
 */
#include "ssh/files/local_file_io.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorindal {
namespace {

QByteArray localFilePath(const QString& path) { return QFile::encodeName(path); }

// Closes the descriptor however the scope is left.
struct ClosingDescriptor {
  int fd;
  ~ClosingDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

SftpFailureKind localFailureKind(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return SftpFailureKind::notFound;
    case EPERM:
    case EACCES:
      return SftpFailureKind::permissionDenied;
    case EEXIST:
      return SftpFailureKind::exists;
    case ENOTEMPTY:
      return SftpFailureKind::notEmpty;
    default:
      return SftpFailureKind::other;
  }
}

SftpFailure localFailure(int error, const QString& what, const QString& path) {
  const QString message =
      what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(" (") + path + ')';
  return SftpFailure(localFailureKind(error), message, path);
}

// The mode matters only when open creates the file, and the umask still applies: 0666 under umask
// 022 gives 0644. O_TRUNC drops the old content first, so a failed write leaves a partial file.
void writeLocalFile(const QString& path, const QByteArray& bytes, std::optional<int> createMode) {
  ClosingDescriptor file{::open(localFilePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                mode_t(createMode.value_or(0666) & 07777))};
  if (file.fd < 0) throw localFailure(errno, QStringLiteral("Cannot open file"), path);
  writeAll(file.fd, bytes, path);
}

int openNewLocalFile(const QString& path, const NewFileAttrs& attrs) {
  // Owner-only until the owner is right, when anything is to be set.
  const bool setting = attrs.mode || attrs.uid || attrs.gid;
  const int fd = ::open(localFilePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        mode_t(setting ? 0600 : 0666));
  if (fd < 0 && errno == EEXIST) {
    throw SftpFailure(SftpFailureKind::exists, QStringLiteral("Already exists: ") + path, path);
  }
  if (fd < 0) throw localFailure(errno, QStringLiteral("Cannot create"), path);
  // The owner is set before the mode because chown can clear the set-user-ID and set-group-ID
  // bits. An id of -1 tells fchown to leave that one unchanged.
  if ((attrs.uid || attrs.gid) &&
      ::fchown(fd, attrs.uid ? uid_t(*attrs.uid) : uid_t(-1), attrs.gid ? gid_t(*attrs.gid) : gid_t(-1)) != 0) {
    ::close(fd);
    return -1;
  }
  // A mode refused leaves the file owner-only (too private rather than too open) unless it
  // was required.
  if (attrs.mode && *attrs.mode != 0600 && ::fchmod(fd, mode_t(*attrs.mode & 07777)) != 0 && attrs.modeRequired) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool writeNewLocalFile(const QString& path, const QByteArray& bytes, const NewFileAttrs& attrs) {
  ClosingDescriptor file{openNewLocalFile(path, attrs)};
  if (file.fd < 0) return false;
  writeAll(file.fd, bytes, path);
  return true;
}

void writeAll(int fd, const QByteArray& bytes, const QString& path) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked: if 4 of 10 go through, the next round starts at
    // offset 4 with 6 left.
    const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw localFailure(errno, QStringLiteral("Cannot write file"), path);
    done += written;
  }
  // Disk errors the kernel held back can surface only here, so a failed flush counts as a failed
  // write.
  if (::fsync(fd) != 0) throw localFailure(errno, QStringLiteral("Cannot write file"), path);
}

QByteArray readLocalFile(const QString& path, std::optional<qint64> limit) {
  ClosingDescriptor file{::open(localFilePath(path).constData(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw localFailure(errno, QStringLiteral("Cannot open file"), path);
  QByteArray bytes;
  char buffer[64 * 1024];
  while (!limit || bytes.size() <= *limit) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw localFailure(errno, QStringLiteral("Cannot read file"), path);
    if (got == 0) break;
    bytes.append(buffer, got);
  }
  // Keeps one byte past the limit so that too long differs from exactly full. With a limit of
  // 100000, two full reads give 131072 bytes, cut to 100001.
  if (limit && bytes.size() > *limit + 1) bytes.truncate(*limit + 1);
  return bytes;
}

}  // namespace quorindal
