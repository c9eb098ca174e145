/*
 * Drives the connection log through add, flush, load, rename and clear, and checks both what
 * recent() returns and the bytes in the file. Changes are kept in memory at once and written by
 * one scheduled call, so the tests move a manual clock to start a write and then wait for it to
 * finish outside the event loop's thread. Calling flush() writes without waiting for the clock,
 * and init() reads the file in. The fixture gives each test its own folder, clock and path. Two
 * parameterised suites cover files that cannot be read and calls made while the load is still
 * under way.
 */
#include "core/connection_log_impl.h"
#include "core/file_exception.h"
#include "core/json.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "support/thread_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;
using test::runTask;
using test::waitUntil;

// Must return void because ASSERT_TRUE returns from the function it stands in. A failed open
// therefore ends only this helper: the test is marked failed but runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// Masking with 0777 drops the file type bits, so a folder and a file compare alike, as in 0700 and
// 0600. When stat fails the result is -1, which equals no real mode.
int modeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Text that is not valid JSON throws here, which fails the calling test, so a half-written file
// cannot pass for a short one.
Json readJson(const QString& path) {
  const QByteArray bytes = test::fileBytes(path);
  return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// Tests build their logs as locals, so a log is destroyed before the clock and the folder it uses.
class ConnectionLogTest : public ::testing::Test {
 protected:
  // Lets the flush that the timer started finish its write.
  bool fileBecomes(const std::function<bool(const QByteArray&)>& condition) {
    // The file is read again on each check. The 5 s limit does not depend on clock_, which stands
    // still while the test waits.
    return waitUntil([&] { return condition(test::fileBytes(path_)); }, 5s);
  }

  // Must stay declared before path_, whose initialiser calls it: members are initialised in the
  // order of declaration.
  test::TempSupportDir dir_;
  ManualClock clock_;
  QString path_ = dir_.filePath("connection_log.json");
};

// The second counts from the first unwritten change and is not restarted by later ones: the second
// add comes at 250 ms, yet the write is due at 1000 ms, not at 1250 ms.
TEST_F(ConnectionLogTest, WritesOwnerOnlyCompactJsonOneSecondAfterAChange) {
  // Neither "fresh" nor the folder inside it exists yet, so the log has to create both, and the
  // mode checks below cover each of them.
  const QString nested = dir_.root() + "/fresh/quorindal/connection_log.json";
  ConnectionLogImpl log(nested, clock_);
  log.add({.endpoint = "root@db:22", .event = "connected", .hostId = "h1", .detail = "tmux"});
  clock_.advance(250ms);
  log.add({.endpoint = "local", .event = "failed", .detail = ""});

  // 250 + 749 = 999 ms, one short of the due time. Events are then processed so that a write
  // started too early would have its chance to show.
  clock_.advance(749ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(QFile::exists(nested));
  clock_.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(nested); }, 5s));
  // Comparing whole bytes pins the key order, the lack of spaces and the millisecond times. It
  // also keeps two cases apart: an entry without a host id is written as null, while an empty
  // detail stays an empty string.
  EXPECT_EQ(
      test::fileBytes(nested).toStdString(),
      R"([{"at":"2026-01-01T12:00:00.000Z","endpoint":"root@db:22","event":"connected","host_id":"h1","detail":"tmux"},)"
      R"({"at":"2026-01-01T12:00:00.250Z","endpoint":"local","event":"failed","host_id":null,"detail":""}])");
  EXPECT_EQ(modeOf(nested), 0600);
  EXPECT_EQ(modeOf(dir_.root() + "/fresh"), 0700);
  EXPECT_EQ(modeOf(dir_.root() + "/fresh/quorindal"), 0700);
  // Hidden files are listed too, so a leftover temporary with a leading dot would be caught.
  EXPECT_EQ(QDir(dir_.root() + "/fresh/quorindal").entryList(QDir::Files | QDir::Hidden),
            QStringList{"connection_log.json"});
}

// The adds fall at 0, 90, up to 810 ms and the clock ends at 900 ms, so all ten share the call
// scheduled by the first. The last 100 ms reach its due time.
TEST_F(ConnectionLogTest, BurstOfEventsIsWrittenOnce) {
  ConnectionLogImpl log(path_, clock_);
  QSignalSpy revisions(&log, &ConnectionLog::revisionChanged);
  for (int i = 0; i < 10; ++i) {
    log.add({.endpoint = "e", .event = "attempt_failed", .detail = QString::number(i)});
    clock_.advance(90ms);
  }
  EXPECT_EQ(clock_.pendingCalls(), 1);
  // Only the writes are merged: the revision still goes up, with its signal, once for each entry.
  EXPECT_EQ(revisions.count(), 10);
  EXPECT_EQ(log.revision(), 10);
  clock_.advance(100ms);
  ASSERT_TRUE(fileBecomes([](const QByteArray& bytes) { return !bytes.isEmpty(); }));
  EXPECT_EQ(readJson(path_).size(), 10u);
  EXPECT_EQ(clock_.pendingCalls(), 0);
}

TEST_F(ConnectionLogTest, KeepsTheNewestThousandAndShowsTheNewestFiveHundred) {
  ConnectionLogImpl log(path_, clock_);
  log.add({.endpoint = "e", .event = "connected", .detail = "a"});
  log.add({.endpoint = "e", .event = "connected", .detail = "b"});
  log.add({.endpoint = "e", .event = "connected", .detail = "c"});
  const auto few = log.recent();
  ASSERT_EQ(few.size(), 3);
  EXPECT_EQ(few[0].detail, "c");
  EXPECT_EQ(few[2].detail, "a");

  // Values 3 to 1000 bring the count to 1001, one above what is kept. The newest 500 of them run
  // from 1000 down to 501.
  for (int i = 3; i < 1001; ++i) log.add({.endpoint = "e", .event = "connected", .detail = QString::number(i)});
  const auto recent = log.recent();
  ASSERT_EQ(recent.size(), 500);
  EXPECT_EQ(recent.front().detail, "1000");
  EXPECT_EQ(recent.back().detail, "501");

  log.add({.endpoint = "e", .event = "connected", .detail = "later"});
  EXPECT_EQ(recent.front().detail, "1000") << "a copy, unaffected by later events";

  ASSERT_TRUE(runTask(log.flush()));
  const Json file = readJson(path_);
  // The file holds up to 1000 entries, twice what recent() returns, and in the opposite order:
  // oldest first.
  ASSERT_EQ(file.size(), 1000u);
  EXPECT_EQ(file.front()["detail"], "c") << "the three oldest were dropped";
  EXPECT_EQ(file.back()["detail"], "later");
}

TEST_F(ConnectionLogTest, ReloadsWhatItWrote) {
  // The first log gets its own clock so that calls it schedules do not count in
  // clock_.pendingCalls(), which is checked for the second log alone.
  ManualClock otherClock;
  ConnectionLogImpl first(path_, otherClock);
  first.add({.endpoint = "alice@web:22", .event = "connected", .hostId = "h1", .detail = "screen"});
  first.add({.endpoint = "local", .event = "disconnected", .detail = "closed_by_user"});
  ASSERT_TRUE(runTask(first.flush()));

  ConnectionLogImpl second(path_, clock_);
  QSignalSpy revisions(&second, &ConnectionLog::revisionChanged);
  runTask(second.init());
  EXPECT_EQ(second.recent(), first.recent());
  // The loaded entries arrive as a single change, not as one per entry.
  EXPECT_EQ(revisions.count(), 1);
  EXPECT_EQ(clock_.pendingCalls(), 0) << "loading alone writes nothing";
}

TEST_F(ConnectionLogTest, ReadsAndWritesOnAThreadNamedForTheLog) {
  ConnectionLogImpl log(path_, clock_);
  runTask(log.init());
  log.add({.endpoint = "local", .event = "connected", .detail = ""});
  ASSERT_TRUE(runTask(log.flush()));
  // Counted after both the read in init() and the write in flush(), so the two have not left a
  // thread each.
  EXPECT_EQ(test::threadsNamed("quorindal-log"), 1);
}

// New entries carry milliseconds, but a loaded time keeps its six digits, and a null detail does
// not turn into an empty string. The flush must give back the same bytes it read.
TEST_F(ConnectionLogTest, KeepsMicrosecondsAndNullsOfAnOlderFile) {
  writeAll(path_,
           R"([{"at":"2026-03-01T10:00:00.000123Z","endpoint":"e","event":"resumed","host_id":null,"detail":null}])");
  ConnectionLogImpl log(path_, clock_);
  runTask(log.init());
  ASSERT_EQ(log.recent().size(), 1);
  EXPECT_EQ(log.recent()[0].at.toIso(), "2026-03-01T10:00:00.000123Z");
  EXPECT_EQ(log.recent()[0].detail, std::nullopt);
  ASSERT_TRUE(runTask(log.flush()));
  EXPECT_EQ(test::fileBytes(path_).toStdString(),
            R"([{"at":"2026-03-01T10:00:00.000123Z","endpoint":"e","event":"resumed","host_id":null,"detail":null}])");
}

// A missing file changes nothing, so the revision stays 0. A file that is there but cannot be read
// moves it to 1, as the damaged file tests expect.
TEST_F(ConnectionLogTest, MissingFileLoadsAsEmptyWithoutARevision) {
  ConnectionLogImpl log(path_, clock_);
  runTask(log.init());
  EXPECT_EQ(log.revision(), 0);
  EXPECT_TRUE(log.recent().isEmpty());
}

struct DamagedFile {
  // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
  // underscores, and must differ between cases.
  const char* name;
  const char* content;
};

class ConnectionLogDamagedFileTest : public ConnectionLogTest, public ::testing::WithParamInterface<DamagedFile> {};

// One bad entry discards the whole file: in "second_lacks_at" the first entry is sound, yet
// nothing is loaded. No write may be scheduled either, since it would replace the damaged file
// with an empty array.
TEST_P(ConnectionLogDamagedFileTest, LoadsAsEmptyAndLeavesTheFile) {
  writeAll(path_, GetParam().content);
  ConnectionLogImpl log(path_, clock_);
  runTask(log.init());
  EXPECT_TRUE(log.recent().isEmpty());
  EXPECT_EQ(log.revision(), 1);
  EXPECT_EQ(clock_.pendingCalls(), 0);
  EXPECT_EQ(test::fileBytes(path_), QByteArray(GetParam().content));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ConnectionLogDamagedFileTest,
    ::testing::Values(
        DamagedFile{
            "second_lacks_at",
            R"([{"at":"2026-01-01T00:00:00.000Z","endpoint":"e","event":"connected","host_id":null,"detail":"x"},)"
            R"({"endpoint":"e","event":"connected","host_id":null,"detail":"-phunter2"}])"},
        DamagedFile{"not_an_array", R"({"at":"2026-01-01T00:00:00.000Z"})"},
        DamagedFile{"truncated_json", R"([{"at":"2026-01-01T00:00:00.000Z","endpoint")"},
        DamagedFile{"element_not_an_object", R"([1])"},
        DamagedFile{"time_not_parsable",
                    R"([{"at":"yesterday","endpoint":"e","event":"connected","host_id":null,"detail":null}])"},
        DamagedFile{"host_id_a_number",
                    R"([{"at":"2026-01-01T00:00:00Z","endpoint":"e","event":"connected","host_id":7,"detail":null}])"},
        DamagedFile{"detail_an_object",
                    R"([{"at":"2026-01-01T00:00:00Z","endpoint":"e","event":"x","host_id":null,"detail":{}}])"},
        DamagedFile{"invalid_utf8", "[{\"at\":\"2026-01-01T00:00:00Z\",\"endpoint\":\"\xff\",\"event\":\"x\"}]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The password is cut out as the entry is added, so recent() already lacks it before anything is
// written. The rest of the command stays readable.
TEST_F(ConnectionLogTest, DetailsAreRedactedBeforeTheyAreKept) {
  ConnectionLogImpl log(path_, clock_);
  log.add({.endpoint = "e", .event = "mcp_command", .detail = "allowed: mysql -u root -phunter2 shop"});
  EXPECT_EQ(log.recent()[0].detail, "allowed: mysql -u root -p[secret] shop");
  ASSERT_TRUE(runTask(log.flush()));
  EXPECT_FALSE(test::fileBytes(path_).contains("hunter2"));
}

TEST_F(ConnectionLogTest, AnUnredactedFileIsRewrittenRedactedAboutASecondAfterStart) {
  writeAll(
      path_,
      R"([{"at":"2026-01-01T00:00:00.000Z","endpoint":"e","event":"failed","host_id":"h","detail":"psql -phunter2"}])");
  ConnectionLogImpl log(path_, clock_);
  runTask(log.init());
  EXPECT_EQ(log.recent()[0].detail, "psql -p[secret]");
  // Loading alone normally schedules no write. Here redaction changed a loaded entry, so one is
  // pending to get the plain password out of the file.
  EXPECT_EQ(clock_.pendingCalls(), 1);
  clock_.advance(1s);
  ASSERT_TRUE(fileBecomes([](const QByteArray& bytes) { return bytes.contains("-p[secret]"); }));
  EXPECT_FALSE(test::fileBytes(path_).contains("hunter2"));
}

// Nothing waits for the load at the start: whatever comes before the read has joined the log
// must leave it as if the load had come first, except a clear, which drops what was read.
struct WhileLoading {
  const char* name;
  // Called between the start of init() and its end. It returns void, which the ASSERT_TRUE in one
  // of the cases needs.
  std::function<void(ConnectionLogImpl&)> act;
  // An entry without a host id would appear as "-".
  QStringList hostIdsNewestFirst;
  QByteArray fileHolds;  // empty: the file is gone
};

class ConnectionLogWhileLoadingTest : public ConnectionLogTest, public ::testing::WithParamInterface<WhileLoading> {};

// The clock never moves here, so the file changes only if the act itself flushes or clears. That
// is why the add and rename cases still find the original host id on disk while recent() shows the
// new state.
TEST_P(ConnectionLogWhileLoadingTest, ActsOnTheLoadedEntriesToo) {
  writeAll(path_,
           R"([{"at":"2026-01-01T00:00:00.000Z","endpoint":"e","event":"connected","host_id":"old","detail":"x"}])");
  ConnectionLogImpl log(path_, clock_);
  QCoro::Task<void> loading = log.init();  // the read is under way; its end not yet joined
  GetParam().act(log);
  runTask(std::move(loading));

  QStringList hostIds;
  for (const LogEntry& entry : log.recent()) hostIds << entry.hostId.value_or("-");
  EXPECT_EQ(hostIds, GetParam().hostIdsNewestFirst);
  if (GetParam().fileHolds.isEmpty()) {
    EXPECT_FALSE(QFile::exists(path_));
  } else {
    EXPECT_TRUE(test::fileBytes(path_).contains(GetParam().fileHolds)) << test::fileBytes(path_).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Acts, ConnectionLogWhileLoadingTest,
    ::testing::Values(
        WhileLoading{"add_keeps_the_loaded_first",
                     [](ConnectionLogImpl& log) { log.add({.endpoint = "e", .event = "connected", .hostId = "new"}); },
                     {"new", "old"},
                     R"("host_id":"old")"},
        WhileLoading{"write_holds_the_loaded_entries",
                     [](ConnectionLogImpl& log) {
                       log.add({.endpoint = "e", .event = "connected", .hostId = "new"});
                       // Flushing before the load has joined must not write the new entry alone.
                       // The expected text ends in "},{", which shows the loaded entry in the file
                       // with another one after it.
                       ASSERT_TRUE(runTask(log.flush()));
                     },
                     {"new", "old"},
                     R"("host_id":"old","detail":"x"},{)"},
        WhileLoading{"rename_reaches_the_loaded_entries",
                     [](ConnectionLogImpl& log) {
                       log.renameHostIds({{"old", "renamed"}});
                     },
                     {"renamed"},
                     R"("host_id":"old")"},
        WhileLoading{"clear_drops_what_was_read", [](ConnectionLogImpl& log) { runTask(log.clear()); }, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConnectionLogTest, ClearRemovesTheFileAndAPendingWriteLeavesAnEmptyArray) {
  ConnectionLogImpl log(path_, clock_);
  log.add({.endpoint = "e", .event = "connected", .detail = "tmux"});
  ASSERT_TRUE(runTask(log.flush()));
  // Stands for a temporary left by an interrupted write. Clearing has to remove it as well, or old
  // entries would stay on disk beside the log.
  writeAll(path_ + ".tmp", "[stale]");
  log.add({.endpoint = "e", .event = "disconnected", .detail = "kept"});
  const int before = log.revision();

  runTask(log.clear());
  EXPECT_FALSE(QFile::exists(path_));
  EXPECT_FALSE(QFile::exists(path_ + ".tmp"));
  EXPECT_TRUE(log.recent().isEmpty());
  EXPECT_EQ(log.revision(), before + 1);

  // Clearing does not call off the write that the adds scheduled. When it comes due there are no
  // entries left, so it creates the file again with an empty array.
  clock_.advance(1s);
  ASSERT_TRUE(fileBecomes([](const QByteArray& bytes) { return bytes == "[]"; }));
}

TEST_F(ConnectionLogTest, ClearWaitsForAWriteAlreadyUnderWay) {
  ConnectionLogImpl log(path_, clock_);
  // A thousand details of 200 characters make over 200,000 bytes, so the write is likely to be
  // still running when the clear begins.
  for (int i = 0; i < 1000; ++i) log.add({.endpoint = "e", .event = "connected", .detail = QString(200, 'x')});
  auto writing = log.flush();  // not awaited: still writing when the removal is asked for
  runTask(log.clear());
  EXPECT_FALSE(QFile::exists(path_)) << "an older write must not bring the cleared entries back";
  // The overtaken flush still reports success, because its own write worked. The file is checked
  // again afterwards in case that write finished late and put it back.
  EXPECT_TRUE(runTask(std::move(writing)));
  EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(ConnectionLogTest, ClearReportsAFileThatCannotBeRemoved) {
  // The folder is not empty, so neither a file removal nor a plain folder removal can take it
  // away.
  QDir().mkpath(path_ + "/inside");  // a folder where the file should be
  ConnectionLogImpl log(path_, clock_);
  EXPECT_THROW(runTask(log.clear()), FileException);
}

TEST_F(ConnectionLogTest, AFailedWriteKeepsTheOldFileAndTheEntries) {
  ConnectionLogImpl log(path_, clock_);
  log.add({.endpoint = "e", .event = "connected", .detail = "one"});
  ASSERT_TRUE(runTask(log.flush()));
  const QByteArray old = test::fileBytes(path_);
  log.add({.endpoint = "e", .event = "connected", .detail = "two"});
  {
    // The temporary's name is new each time: a full disk, not a name taken in advance, fails it.
    test::FailingWrites full(QFileInfo(path_).absolutePath(), test::FailingWrites::Step::write);
    // A failed write is reported by the return value, whereas a failed clear() throws.
    EXPECT_FALSE(runTask(log.flush()));
  }
  EXPECT_EQ(test::fileBytes(path_), old);
  EXPECT_EQ(log.recent().size(), 2);
}

TEST_F(ConnectionLogTest, RenamesHostIdsInPlace) {
  ConnectionLogImpl log(path_, clock_);
  log.add({.endpoint = "a", .event = "connected", .hostId = "old-1", .detail = "x"});
  log.add({.endpoint = "b", .event = "connected", .detail = "y"});
  log.add({.endpoint = "c", .event = "connected", .hostId = "keep", .detail = "z"});
  ASSERT_TRUE(runTask(log.flush()));
  // Runs the pending call now, so that the counts below show only what the renames schedule.
  clock_.advance(1s);  // the write the adds scheduled
  const int before = log.revision();

  // An empty map and an id that no entry has both change nothing, so they must neither raise the
  // revision nor cause a write.
  log.renameHostIds({});
  log.renameHostIds({{"unknown", "new"}});
  EXPECT_EQ(log.revision(), before);
  EXPECT_EQ(clock_.pendingCalls(), 0);

  log.renameHostIds({{"old-1", "new-1"}});
  EXPECT_EQ(log.revision(), before + 1);
  EXPECT_EQ(clock_.pendingCalls(), 1);
  const auto entries = log.recent();
  // The newest entry comes first, so the one added first, with endpoint "a", is at index 2.
  EXPECT_EQ(entries[2].hostId, "new-1");
  EXPECT_EQ(entries[2].endpoint, "a");
  EXPECT_EQ(entries[1].hostId, std::nullopt);
  EXPECT_EQ(entries[0].hostId, "keep");
}

// The flush timer dies with the event loop; what happened in the last second before quitting
// (a session closed, a host key pinned) must still reach the file.
TEST_F(ConnectionLogTest, EntriesNotYetWrittenAreWrittenWhenTheApplicationQuits) {
  ConnectionLogImpl log(path_, clock_);
  log.add({.endpoint = "root@db:22", .event = "host_key_added", .hostId = "h1", .detail = ""});
  clock_.advance(1s);
  // Waiting for the first write leaves only the second entry unwritten. The clock is not advanced
  // after that add, so its timer cannot be what writes it.
  ASSERT_TRUE(fileBecomes([](const QByteArray& bytes) { return !bytes.isEmpty(); }));
  log.add({.endpoint = "root@db:22", .event = "disconnected", .hostId = "h1", .detail = "closed"});

  // Posted before the loop starts, so exec() takes it up and ends through a normal quit.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  QCoreApplication::exec();

  // Read without waiting: the write made on quitting must be complete by the time exec() returns.
  const Json written = readJson(path_);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1]["event"], "disconnected");
  EXPECT_EQ(modeOf(path_), 0600);
  EXPECT_EQ(clock_.pendingCalls(), 0);
}

TEST_F(ConnectionLogTest, DestroyedWhileWritingLeavesNothingBehind) {
  auto log = std::make_unique<ConnectionLogImpl>(path_, clock_);
  log->add({.endpoint = "e", .event = "connected", .detail = "tmux"});
  clock_.advance(1s);  // the write starts
  // The log goes away without a flush being awaited. The write already started must still reach
  // the file.
  log.reset();
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(path_); }, 5s));
  // Delivers what the finished write may have queued, so that a callback reaching for the
  // destroyed log would run inside this test.
  QCoreApplication::processEvents();
  EXPECT_EQ(clock_.pendingCalls(), 0);
}

}  // namespace
}  // namespace quorindal
