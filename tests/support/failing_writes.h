#pragma once

#include <QString>

#include <cerrno>

namespace quorindal::test {

// Makes one step of writing files below a folder fail, as a full or failing disk would, for
// as long as the object lives:
//   write: write(2) fails with ENOSPC (the disk is full);
//   sync:  fsync(2) and fdatasync(2) fail with EIO;
//   rename: rename(2) fails with EIO.
// It stands in for those libc functions in the test program, forwarding every other call to
// libc, so our own code and Qt's (QSettings, QSaveFile) meet the same fault. One at a time.
//
//   FailingWrites full(dir.path(), FailingWrites::Step::write);
//   EXPECT_THROW(runTask(store.save(document)), FileSystemException);
class FailingWrites {
 public:
  enum class Step { write, sync, rename };

  FailingWrites(const QString& folder, Step step);
  ~FailingWrites();
  FailingWrites(const FailingWrites&) = delete;
  FailingWrites& operator=(const FailingWrites&) = delete;

  // How many calls it made fail so far.
  int failures() const;
};

}  // namespace quorindal::test
