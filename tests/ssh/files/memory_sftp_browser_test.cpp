/*
 * Checks the in-memory file tree as a client of the SftpBrowser interface: seeding, links,
 * renames, uploads, reply delay and failures. Tests seed entries straight into browser_ and then
 * ask for them through b(). Tree and test share one manual clock, and replies wait on it, so run()
 * moves that clock while a task is pending. A test that measures the delay starts its task without
 * run() and advances the clock itself.
 */
#include "ssh/files/memory_sftp_browser.h"
#include <gtest/gtest.h>
#include "ssh/files/browser_sides.h"
#include "ssh/files/sftp_failure.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class MemoryBrowser : public testing::Test {
 protected:
  // The tree's answers wait on clock_, so a task would never finish if nothing moved it. The
  // callback moves it 10 ms a call, which also means that clock_.now() is later after a request
  // than before it.
  template <typename T>
  T run(QCoro::Task<T> task) {
    return runTaskTicking(std::move(task), [this] { clock_.advance(10ms); });
  }
  QStringList pathsIn(const QString& folder) {
    QStringList paths;
    for (const SftpEntry& entry : run(b().list(folder))) paths.append(entry.path);
    return paths;
  }
  SftpBrowser& b() { return browser_; }

  // Declared before browser_, which is built with it: members are constructed in this order and
  // destroyed in reverse.
  ManualClock clock_;
  MemorySftpBrowser browser_{"/home/demo", clock_};
};

TEST_F(MemoryBrowser, StartsWithTheFoldersDownToHomeAndSeedsMissingParents) {
  EXPECT_EQ(pathsIn("/"), QStringList({"/home"}));
  EXPECT_EQ(pathsIn("/home"), QStringList({"/home/demo"}));

  const QDateTime noon(QDate(2026, 9, 1), QTime(12, 0), Qt::UTC);
  // The missing parents /srv and /srv/app take the owner 33:44 of this file, but not its mode or
  // time: they get 0755 and the default time.
  browser_.addFile("/srv/app/config.php", "<?php", noon, {33, 44}, 0600);
  browser_.addFile("/srv/app/bytes", QByteArray("\x01\x02", 2), noon);
  // A list of numbers is taken as byte values: 72 and 105 are the letters of "Hi".
  browser_.addFile("/srv/app/list", QVariantList{72, 105}, noon);
  for (const QString folder : {"/srv", "/srv/app"}) {
    const std::optional<SftpEntry> entry = run(b().stat(folder));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isDir);
    EXPECT_EQ(entry->mode, 0755);
    EXPECT_EQ(entry->uid, 33);
    EXPECT_EQ(entry->gid, 44);
    EXPECT_EQ(entry->size, 4096);
    EXPECT_EQ(entry->modified, MemorySftpBrowser::defaultTime());
  }
  const std::optional<SftpEntry> file = run(b().stat("/srv/app/config.php"));
  EXPECT_EQ(file->modified, noon);
  EXPECT_EQ(file->mode, 0600);
  EXPECT_EQ(run(b().download("/srv/app/bytes")), QByteArray("\x01\x02", 2));
  EXPECT_EQ(run(b().download("/srv/app/list")), "Hi");
}

TEST_F(MemoryBrowser, SeededLinksPointToTheReleaseAndResolveAtMostEightTimes) {
  browser_.addDir("/home/demo/releases/2026-09-19-1", clock_.now());
  browser_.addFile("/home/demo/releases/2026-09-19-1/app.js", "x", clock_.now());
  // No target is given, so the link leads to the release folder seeded above.
  browser_.addSymlink("/home/demo/current");
  SftpEntry link;
  for (const SftpEntry& entry : run(b().list("/home/demo"))) {
    if (entry.name == "current") link = entry;
  }
  EXPECT_TRUE(link.isLink);
  EXPECT_FALSE(link.isDir);
  EXPECT_EQ(link.mode, 0777);
  // The size of a link is the length of its target text: "releases/2026-09-19-1" has 9 + 12 = 21
  // characters.
  EXPECT_EQ(link.size, 21);
  // The paths listed through the link are those of the real folder, not /home/demo/current/app.js.
  EXPECT_EQ(pathsIn("/home/demo/current"), QStringList({"/home/demo/releases/2026-09-19-1/app.js"}));

  // l0 -> l1 -> … -> l9 -> file: eight steps from l2 reach the file, from l1 only the link l9,
  // which holds no bytes.
  browser_.addFile("/chain/file", "end", clock_.now());
  for (int i = 0; i < 10; ++i) {
    run(b().symlink(i == 9 ? QStringLiteral("file") : QStringLiteral("l%1").arg(i + 1),
                    QStringLiteral("/chain/l%1").arg(i)));
  }
  EXPECT_EQ(run(b().download("/chain/l2")), "end");
  EXPECT_EQ(run(b().download("/chain/l1")), "");
}

TEST_F(MemoryBrowser, RenamesWholeFoldersAndKeepsModesOnOverwrite) {
  browser_.addFile("/home/demo/site/a/b.txt", "b", clock_.now());
  browser_.addFile("/home/demo/secret", "s", clock_.now(), {1000, 1000}, 0600);
  // The owner 7:8 differs from that of the other entries, so the upload below can show that a new
  // file takes the owner of its folder.
  browser_.addDir("/home/demo/other", clock_.now(), {7, 8});
  run(b().rename("/home/demo/site", "/home/demo/moved"));
  EXPECT_EQ(pathsIn("/home/demo/moved/a"), QStringList({"/home/demo/moved/a/b.txt"}));
  EXPECT_FALSE(run(b().stat("/home/demo/site/a")));
  try {
    run(b().rename("/home/demo/secret", "/home/demo/other"));
    ADD_FAILURE();
  } catch (const SftpFailure& failure) {
    EXPECT_EQ(failure.kind(), SftpFailureKind::exists);
    EXPECT_EQ(failure.message(), "Already exists: /home/demo/other");
  }

  run(b().upload("/home/demo/secret", "again"));
  EXPECT_EQ(run(b().stat("/home/demo/secret"))->mode, 0600);
  // The clock ticks while the upload waits for its answer, so the file's time falls strictly
  // between this reading and the one after the upload.
  const QDateTime before = clock_.now();
  run(b().upload("/home/demo/other/new", "n"));
  const std::optional<SftpEntry> added = run(b().stat("/home/demo/other/new"));
  EXPECT_EQ(added->mode, 0644);
  EXPECT_EQ(added->uid, 7);
  EXPECT_EQ(added->gid, 8);
  EXPECT_GT(*added->modified, before);  // the time of the upload
  EXPECT_LT(*added->modified, clock_.now());
}

TEST_F(MemoryBrowser, AnswersAfterFortyMillisecondsAndFailsOnceClosed) {
  browser_.addFile("/home/demo/f", "f", clock_.now());
  bool done = false;
  // The coroutine gets its references as parameters because the lambda object is gone after this
  // statement; parameters live on in the coroutine frame, captures would not. A QCoro task starts
  // at once, so the 40 ms already count from here.
  auto task = [](SftpBrowser& browser, bool& flag) -> QCoro::Task<void> {
    QCoro::Task<std::optional<SftpEntry>> asking = browser.stat("/home/demo/f");
    co_await std::move(asking);
    flag = true;
  }(b(), done);
  clock_.advance(39ms);
  EXPECT_FALSE(done);
  clock_.advance(1ms);
  EXPECT_TRUE(done);

  // The calls are stored as functions so that each request starts inside the try block below. The
  // message names the path at fault: mkdir of /nope/x complains about the missing parent /nope.
  const struct {
    QString message;
    SftpFailureKind kind;
    std::function<QCoro::Task<void>()> call;
  } failures[] = {
      {"No such directory: /nope", SftpFailureKind::notFound, [&] { return b().mkdir("/nope/x"); }},
      {"Not a directory: /home/demo/f", SftpFailureKind::other, [&] { return discard(b().list("/home/demo/f")); }},
      {"Is a directory: /home", SftpFailureKind::other, [&] { return b().upload("/home", "x"); }},
      {"Directory not empty: /home", SftpFailureKind::notEmpty, [&] { return b().remove("/home"); }},
      {"No such file: /x", SftpFailureKind::notFound, [&] { return b().chmod("/x", 0600); }},
  };
  for (const auto& f : failures) {
    try {
      run(f.call());
      ADD_FAILURE() << f.message.toStdString();
    } catch (const SftpFailure& failure) {
      EXPECT_EQ(failure.message(), f.message);
      EXPECT_EQ(failure.kind(), f.kind);
    }
  }

  run(b().close());
  EXPECT_TRUE(b().isClosed());
  bool failed = false;
  // A closed browser still takes the usual 40 ms to answer, and then fails. The failure has no
  // path, since home() is asked about none.
  auto late = [](SftpBrowser& browser, bool& flag) -> QCoro::Task<void> {
    try {
      QCoro::Task<QString> asking = browser.home();
      co_await std::move(asking);
    } catch (const SftpFailure& failure) {
      flag = failure.message() == "SFTP closed" && failure.path().isEmpty();
    }
  }(b(), failed);
  clock_.advance(39ms);
  EXPECT_FALSE(failed);
  clock_.advance(1ms);
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace quorindal::test
