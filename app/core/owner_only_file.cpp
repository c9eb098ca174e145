#include "core/owner_only_file.h"

#include "core/file_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <stdlib.h>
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
}

void removeFileIfExists(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    throw FileException("remove", path, systemReason());
  }
}

}  // namespace quorindal
