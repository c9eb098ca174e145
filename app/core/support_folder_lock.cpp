#include "core/support_folder_lock.h"

#include "core/diagnostics.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorindal {

int takeExclusiveFileLock(const QString& path) {
  // Never through a link: the lock file is ours, in our own folder.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  int rc = 0;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

SupportFolderLock::SupportFolderLock(QString folder) : folder_(std::move(folder)) {}

SupportFolderLock::~SupportFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool SupportFolderLock::tryTake() {
  if (fd_ >= 0) return true;
  if (!QDir(folder_).exists()) {
    if (!QDir().mkpath(folder_)) return false;
    ::chmod(QFile::encodeName(folder_).constData(), 0700);
  }
  const int fd = takeExclusiveFileLock(path());
  if (fd < 0) {
    const int error = errno;
    if (error != EWOULDBLOCK)
      diag(QStringLiteral("cannot take the lock file ") + path() + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(error)));
    return false;
  }
  fd_ = fd;
  return true;
}

}  // namespace quorindal
