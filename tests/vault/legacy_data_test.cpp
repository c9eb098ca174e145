/*
 * Exercises the hand-over of a vault from an earlier folder to the current data folder, using real
 * files under a temporary root. The candidate tests compare ordered lists of paths, which need not
 * exist. The migration tests share a fixture: each lays out source files with wide permissions,
 * runs the task to its end, then checks both the report and what is on disk. Order matters in both
 * halves, because the first candidate with a non-empty vault.json is the one copied.
 */
#include "vault/legacy_data.h"

#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorindal;
using quorindal::test::runTask;
using quorindal::test::TempSupportDir;

namespace {

// A failed ASSERT_TRUE returns from this helper only, so the calling test is marked failed but
// still runs on.
void writeLegacyFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
  // Sets 0644 explicitly (0400 + 0200 + 0040 + 0004), whatever the umask. A copy that turns out
  // 0600 therefore cannot have taken its mode from the source.
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The marker text keeps a file that cannot be opened apart from one that is there but empty.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The mask drops the file type bits, so a regular file's 0100644 becomes 0644. The -1 for a failed
// stat matches no real mode.
int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

// umask 0: the modes that files and folders end up with are exactly the ones they were
// created with, so a copy made with default permissions shows up as world-readable.
class OpenUmask {
 public:
  // umask() returns the previous mask, which belongs to the whole process; the destructor has to
  // restore it or later tests would create files under mask 0.
  OpenUmask() : old_(::umask(0)) {}
  ~OpenUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

class LegacyDataMigration : public ::testing::Test {
 protected:
  // Reads data at the time of the call, so a test may point it at another folder first.
  LegacyDataReport migrate(const QStringList& candidates) { return runTask(LegacyData::migrate(candidates, data)); }
  QString earlier(const QString& name) const { return tmp.root() + "/earlier/" + name; }

  TempSupportDir tmp;
  // Must stay below tmp, whose root() its initializer calls. Unless a test creates them, the
  // migration has to make all three levels (fresh, support, quorindal) itself.
  QString data = tmp.root() + "/fresh/support/quorindal";
};

}  // namespace

TEST(LegacyDataCandidates, ListsContainersSiblingsAndEarlierSupportFoldersInOrder) {
  const QString h = "/home/ann";
  const QString s = h + "/Library/Application Support/com.example.quorindal";
  // Container paths come first, the current name ahead of the earlier ones. Then come the earlier
  // names inside the current support folder, then the support folders with the name swapped, each
  // tried with its own subfolder name before quorindal.
  const QStringList expected = {
      h + "/Library/Containers/com.example.quorindal/Data/Library/Application Support/com.example.quorindal/quorindal",
      h + "/Library/Containers/com.example.mirabelt/Data/Library/Application Support/com.example.mirabelt/mirabelt",
      h + "/Library/Containers/com.example.pellacor/Data/Library/Application Support/com.example.pellacor/pellacor",
      s + "/mirabelt",
      s + "/pellacor",
      h + "/Library/Application Support/com.example.mirabelt/mirabelt",
      h + "/Library/Application Support/com.example.mirabelt/quorindal",
      h + "/Library/Application Support/com.example.pellacor/pellacor",
      h + "/Library/Application Support/com.example.pellacor/quorindal",
  };
  EXPECT_EQ(LegacyData::candidates(s, h), expected);
}

TEST(LegacyDataCandidates, LeavesOutFormsThatDoNotApply) {
  struct Case {
    const char* what;
    QString support;
    QString home;
    QStringList expected;
  };
  // Without a home, or with support outside it, the container forms drop out; "/home2/app" is not
  // inside "/home", so a bare string prefix is not enough. Name swapping is case-sensitive
  // ("/srv/Quorindal" gets no swapped forms) and replaces each occurrence, as both x.quorindal and
  // Data/quorindal change in the container case. With no name to swap, all three container forms
  // share the folder App.
  const Case cases[] = {
      {"no home",
       "/data/quorindal-app",
       "",
       {"/data/quorindal-app/mirabelt", "/data/quorindal-app/pellacor", "/data/mirabelt-app/mirabelt",
        "/data/mirabelt-app/quorindal", "/data/pellacor-app/pellacor", "/data/pellacor-app/quorindal"}},
      {"already in a container",
       "/h/Library/Containers/x.quorindal/Data/quorindal",
       "/h",
       {"/h/Library/Containers/x.quorindal/Data/quorindal/mirabelt",
        "/h/Library/Containers/x.quorindal/Data/quorindal/pellacor",
        "/h/Library/Containers/x.mirabelt/Data/mirabelt/mirabelt",
        "/h/Library/Containers/x.mirabelt/Data/mirabelt/quorindal",
        "/h/Library/Containers/x.pellacor/Data/pellacor/pellacor",
        "/h/Library/Containers/x.pellacor/Data/pellacor/quorindal"}},
      {"outside home", "/srv/Quorindal", "/h", {"/srv/Quorindal/mirabelt", "/srv/Quorindal/pellacor"}},
      {"home is only a prefix of the name", "/home2/app", "/home", {"/home2/app/mirabelt", "/home2/app/pellacor"}},
      {"no product name in the folder",
       "/h/.local/share/App",
       "/h",
       {"/h/Library/Containers/App/Data/.local/share/App/quorindal",
        "/h/Library/Containers/App/Data/.local/share/App/mirabelt",
        "/h/Library/Containers/App/Data/.local/share/App/pellacor", "/h/.local/share/App/mirabelt",
        "/h/.local/share/App/pellacor"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LegacyData::candidates(c.support, c.home), c.expected) << c.what;
}

TEST(LegacyDataCandidates, ReadsHomeFromTheEnvironment) {
  TempSupportDir tmp;  // points HOME into its folder
  const QString home = qEnvironmentVariable("HOME");
  EXPECT_EQ(LegacyData::candidates(home + "/support"), LegacyData::candidates(home + "/support", home));
  // The comparison above would also hold if both calls ignored the home; a container path in first
  // place shows that HOME was really used.
  EXPECT_TRUE(LegacyData::candidates(home + "/support").first().startsWith(home + "/Library/Containers/"));
}

TEST_F(LegacyDataMigration, CopiesFromTheFirstCandidateWithAVaultOwnerOnly) {
  OpenUmask openUmask;
  // A zero-byte vault disqualifies its whole folder. The log beside it has content, so mixing
  // files from two candidates would show up as "empty" in the copied log.
  writeLegacyFile(earlier("empty/vault.json"), "");
  writeLegacyFile(earlier("empty/connection_log.json"), "[\"empty\"]");
  writeLegacyFile(earlier("full/vault.json"), "{\"format\":\"pellacor-local-vault\"}");
  writeLegacyFile(earlier("full/connection_log.json"), "[\"log\"]");
  writeLegacyFile(earlier("later/vault.json"), "{\"later\":true}");

  const auto report =
      migrate({earlier("missing"), earlier("empty"), earlier("full"), earlier("later"), data /* itself: skipped */});
  EXPECT_EQ(report.migratedFrom, earlier("full"));

  EXPECT_EQ(readFile(data + "/vault.json"), "{\"format\":\"pellacor-local-vault\"}");
  EXPECT_EQ(readFile(data + "/connection_log.json"), "[\"log\"]");
  // Listing hidden files as well proves that no temporary file stays behind. entryList sorts by
  // name, hence the log before the vault.
  EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::Hidden), QStringList({"connection_log.json", "vault.json"}));
  // Created owner-only, not widened by default permissions waiting for a later narrowing.
  EXPECT_EQ(modeOf(data), 0700);
  // Parent folders made on the way need the narrow mode too; with umask 0, a plain mkpath would
  // leave 0777 here.
  EXPECT_EQ(modeOf(tmp.root() + "/fresh"), 0700);
  EXPECT_EQ(modeOf(data + "/vault.json"), 0600);
  EXPECT_EQ(modeOf(data + "/connection_log.json"), 0600);

  // The earlier folder is left as it was.
  EXPECT_EQ(readFile(earlier("full/vault.json")), "{\"format\":\"pellacor-local-vault\"}");
  EXPECT_EQ(readFile(earlier("full/connection_log.json")), "[\"log\"]");
  EXPECT_EQ(modeOf(earlier("full/vault.json")), 0644);
}

TEST_F(LegacyDataMigration, CopiesTheVaultAloneWhenThereIsNoLog) {
  writeLegacyFile(earlier("a/vault.json"), "v");
  // A zero-byte log counts as no log: it neither blocks the migration nor produces an empty copy.
  writeLegacyFile(earlier("a/connection_log.json"), "");
  EXPECT_EQ(migrate({earlier("a")}).migratedFrom, earlier("a"));
  EXPECT_EQ(readFile(data + "/vault.json"), "v");
  EXPECT_FALSE(QFileInfo::exists(data + "/connection_log.json"));
}

TEST_F(LegacyDataMigration, DoesNothingWhenTheDataFolderHasAVaultOrNoCandidateHasOne) {
  // A log alone does not qualify a folder, and with nothing to copy the data folder is not even
  // created.
  writeLegacyFile(earlier("a/connection_log.json"), "[\"log\"]");
  EXPECT_EQ(migrate({earlier("a"), earlier("b")}).migratedFrom, std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(data));

  // Now the candidate does qualify, so only the vault already in the data folder can stop the
  // copy. The log must stay behind as well, or it would end up next to a vault it does not belong
  // to.
  writeLegacyFile(earlier("a/vault.json"), "newer");
  writeLegacyFile(data + "/vault.json", "current");
  EXPECT_EQ(migrate({earlier("a")}).migratedFrom, std::nullopt);
  EXPECT_EQ(readFile(data + "/vault.json"), "current");
  EXPECT_FALSE(QFileInfo::exists(data + "/connection_log.json"));
}

TEST_F(LegacyDataMigration, RunsAgainOverTheLeftoversOfAnInterruptedRun) {
  // With no vault.json in the data folder, the earlier run does not count as finished, so the log
  // is overwritten and the half-written .migrating file disappears.
  writeLegacyFile(data + "/connection_log.json", "old copy");
  writeLegacyFile(data + "/vault.json.migrating", "half");
  writeLegacyFile(earlier("a/vault.json"), "vault");
  writeLegacyFile(earlier("a/connection_log.json"), "log");
  EXPECT_EQ(migrate({earlier("a")}).migratedFrom, earlier("a"));
  EXPECT_EQ(readFile(data + "/vault.json"), "vault");
  EXPECT_EQ(readFile(data + "/connection_log.json"), "log");
  EXPECT_FALSE(QFileInfo::exists(data + "/vault.json.migrating"));
  // The leftover log was written as 0644, so overwriting its content while keeping its mode would
  // fail here.
  EXPECT_EQ(modeOf(data + "/connection_log.json"), 0600);
}

TEST_F(LegacyDataMigration, FailuresEndInAnEmptyReportWithoutRaising) {
  writeLegacyFile(earlier("a/vault.json"), "vault");
  // The data folder cannot be made: a file stands where its parent should be.
  writeLegacyFile(tmp.root() + "/fresh/support", "a file");
  // An exception leaving the task would fail the test as well, so this line covers both the empty
  // report and the absence of a throw.
  EXPECT_EQ(migrate({earlier("a")}).migratedFrom, std::nullopt);

  // A vault "file" that is a folder cannot be read.
  QDir().mkpath(earlier("b/vault.json"));
  // Moves the target away from the blocked path, so that this case cannot fail for the same reason
  // as the first.
  data = tmp.path();
  EXPECT_EQ(migrate({earlier("b")}).migratedFrom, std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(data + "/vault.json"));
}

// One byte is enough to count as readable; an empty file and a missing one give the same answer.
TEST(LegacyDataReadable, NeedsAFileWithContent) {
  TempSupportDir tmp;
  writeLegacyFile(tmp.filePath("full"), "x");
  writeLegacyFile(tmp.filePath("empty"), "");
  EXPECT_TRUE(runTask(LegacyData::readable(tmp.filePath("full"))));
  EXPECT_FALSE(runTask(LegacyData::readable(tmp.filePath("empty"))));
  EXPECT_FALSE(runTask(LegacyData::readable(tmp.filePath("missing"))));
}
