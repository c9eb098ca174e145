// A connection log write that fails (full disk, failing device) loses nothing: the old file
// stays whole, flush() says it failed, no temporary stays, and the next write that works
// holds every entry.
#include "core/connection_log_impl.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::FailingWrites;
using test::runTask;

TEST(ConnectionLogFailedWrite, KeepsTheOldFileAndWritesEverythingNextTime) {
  test::TempSupportDir dir;
  test::ManualClock clock;
  const QString path = dir.filePath("connection_log.json");
  ConnectionLogImpl log(path, clock);
  runTask(log.init());
  log.add({.endpoint = "root@db:22", .event = "connected", .detail = "first"});
  ASSERT_TRUE(runTask(log.flush()));

  const struct {
    const char* name;
    FailingWrites::Step step;
  } cases[] = {{"disk full", FailingWrites::Step::write},
               {"flush to the disk fails", FailingWrites::Step::sync},
               {"rename fails", FailingWrites::Step::rename}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray before = test::fileBytes(path);
    log.add({.endpoint = "root@db:22", .event = "disconnected", .detail = c.name});
    {
      FailingWrites failing(dir.path(), c.step);
      EXPECT_FALSE(runTask(log.flush()));
      EXPECT_GT(failing.failures(), 0);
    }
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"connection_log.json"});
  }
  ASSERT_TRUE(runTask(log.flush()));
  const QByteArray after = test::fileBytes(path);
  for (const char* detail : {"first", "disk full", "flush to the disk fails", "rename fails"}) {
    EXPECT_TRUE(after.contains(detail)) << detail;
  }
}

}  // namespace
}  // namespace quorindal
