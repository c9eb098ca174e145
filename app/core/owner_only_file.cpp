#include "core/owner_only_file.h"

#include "core/file_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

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

}  // namespace

void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes) {
  makeOwnerOnlyFolders(QFileInfo(path).absolutePath());
  const QString tmpPath = path + ".tmp";
  const QByteArray tmpName = QFile::encodeName(tmpPath);
  ::unlink(tmpName.constData());  // a leftover may carry wider permissions
  const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw FileException("create", tmpPath, systemReason());
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const QString reason = systemReason();
      ::close(fd);
      ::unlink(tmpName.constData());
      throw FileException("write", tmpPath, reason);
    }
    written += n;
  }
  const bool synced = ::fsync(fd) == 0;
  const QString syncReason = synced ? QString() : systemReason();
  if (::close(fd) != 0 || !synced) {
    const QString reason = synced ? systemReason() : syncReason;
    ::unlink(tmpName.constData());
    throw FileException("write", tmpPath, reason);
  }
  if (::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0) {
    const QString reason = systemReason();
    ::unlink(tmpName.constData());
    throw FileException("replace", path, reason);
  }
}

void removeFileIfExists(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    throw FileException("remove", path, systemReason());
  }
}

}  // namespace quorindal
