// A write of vault.json or of an export file that fails (full disk, failing device) loses
// nothing: the old file stays whole, the caller hears why, no temporary stays, and the next
// write that works holds everything.
#include "local_vault_fixture.h"

#include "core/file_exception.h"
#include "core/owner_only.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"
#include "vault/vault_export_file.h"

#include <QDir>
#include <QFile>

using namespace quorindal;
using namespace quorindal::test;

namespace {

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

struct StepCase {
  const char* name;
  FailingWrites::Step step;
  const char* reason;  // what the caller is told
};
const StepCase kSteps[] = {
    {"disk full while writing", FailingWrites::Step::write, "No space left on device"},
    {"flush to the disk fails", FailingWrites::Step::sync, "Input/output error"},
    {"rename fails", FailingWrites::Step::rename, "Input/output error"},
};

}  // namespace

TEST_F(LocalVaultTest, AFailedSaveOfTheVaultLosesNothing) {
  runTask(vault->create(kPassword));
  const HostItemPtr first = host("first");
  runTask(vault->upsert(first));
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    const QByteArray before = fileBytes(dir.filePath("vault.json"));
    const QStringList filesBefore = filesIn(dir.path());
    const HostItemPtr added = host(c.name);
    {
      FailingWrites failing(dir.path(), c.step);
      try {
        runTask(vault->upsert(added));
        ADD_FAILURE() << "the save did not fail";
      } catch (const FileSystemException& error) {
        EXPECT_TRUE(error.message().contains(c.reason)) << error.what();
      }
      EXPECT_GT(failing.failures(), 0);
    }
    EXPECT_EQ(fileBytes(dir.filePath("vault.json")), before);
    EXPECT_EQ(filesIn(dir.path()), filesBefore);  // no vault.json.tmp
    // The rows still read from the file the failed save left in place.
    runTask(vault->lock());
    runTask(vault->unlock(kPassword));
    EXPECT_NE(vault->byId<HostItem>(first->id()), nullptr);
    EXPECT_NE(vault->byId<HostItem>(added->id()), nullptr);

    // The next save that works writes what the failed one could not.
    runTask(vault->upsert(host("after")));
    restart();
    runTask(vault->unlock(kPassword));
    EXPECT_NE(vault->byId<HostItem>(first->id()), nullptr);
    EXPECT_NE(vault->byId<HostItem>(added->id()), nullptr);
  }
}

TEST(VaultExportFileWrite, AFailedWriteLeavesTheOldFileWhole) {
  TempSupportDir dir;
  const QString path = dir.filePath("exports/quorindal-2026-03-05.qd");
  VaultExportFile::writeFile(path, "first export");
  const QString folder = dir.filePath("exports");
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    {
      FailingWrites failing(folder, c.step);
      try {
        VaultExportFile::writeFile(path, "second export");
        ADD_FAILURE() << "the write did not fail";
      } catch (const FileException& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.reason)) << error.what();
      }
    }
    EXPECT_EQ(fileBytes(path), "first export");
    EXPECT_EQ(filesIn(folder), QStringList{"quorindal-2026-03-05.qd"});
  }
  VaultExportFile::writeFile(path, "second export");
  EXPECT_EQ(fileBytes(path), "second export");
}
