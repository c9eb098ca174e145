#pragma once

// The support folder belongs to one process at a time: the one that opens the vault holds an
// exclusive lock on "<folder>/vault.lock" for its whole life. Another process of the same
// user that cannot take it must not open the vault (two writers lose each other's saves).
// The lock is flock(2): the kernel lets it go when the process ends, however it ends, and
// children (local terminals) do not inherit it.

#include <QString>

namespace quorindal {

// Opens `path` (made owner-only when missing, never through a link) and takes an exclusive
// flock(2) on it without waiting. The open descriptor, or -1 with errno set: EWOULDBLOCK when
// another holder has the lock.
int takeExclusiveFileLock(const QString& path);

class SupportFolderLock {
 public:
  explicit SupportFolderLock(QString folder);
  ~SupportFolderLock();
  SupportFolderLock(const SupportFolderLock&) = delete;
  SupportFolderLock& operator=(const SupportFolderLock&) = delete;

  // Takes the lock without waiting, making the folder (owner-only) when it is missing; false
  // when another holder has it or the lock file cannot be opened. Idempotent once held.
  bool tryTake();
  bool held() const { return fd_ >= 0; }
  QString path() const { return folder_ + QStringLiteral("/vault.lock"); }

 private:
  QString folder_;
  int fd_ = -1;
};

}  // namespace quorindal
