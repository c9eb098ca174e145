#include "ssh/files/local_file_io.h"

#include <QFile>

#include <fcntl.h>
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

void writeLocalFile(const QString& path, const QByteArray& bytes, std::optional<int> createMode) {
  ClosingDescriptor file{::open(localFilePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                mode_t(createMode.value_or(0666) & 07777))};
  if (file.fd < 0) throw localFailure(errno, QStringLiteral("Cannot open file"), path);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(file.fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) throw localFailure(errno, QStringLiteral("Cannot write file"), path);
    done += written;
  }
  if (::fsync(file.fd) != 0) throw localFailure(errno, QStringLiteral("Cannot write file"), path);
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
  if (limit && bytes.size() > *limit + 1) bytes.truncate(*limit + 1);
  return bytes;
}

}  // namespace quorindal
