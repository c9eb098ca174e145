/*
 * Exercises how a second launch finds the first one and hands it files: claim() decides by a lock
 * in a folder, listen() opens the socket there, and forward() sends one JSON line that
 * parseMessage() accepts or drops. The tests use real folders, locks and sockets under a temporary
 * directory, plus a child process for the sender. claim() comes before listen() or forward()
 * throughout, because its answer says which of the two roles an instance has. The later tests vary
 * the folder's state and permissions, and those of the folders above it.
 */
#include "ui/integration/single_instance.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quorindal {
namespace {

using test::TempSupportDir;
using test::waitUntil;

// Gives the permission bits alone, without file type or sticky bit. A failed stat gives -1, which
// equals no mode, so a missing path fails the comparison. stat follows links, so for a link this
// is the target's mode.
int modeOf(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

TEST(SingleInstance, ALaterLaunchHandsItsFilesToTheRunningOne) {
  TempSupportDir dir;
  const QString folder = dir.root() + "/runtime/quorindal";
  SingleInstance running(folder);
  ASSERT_EQ(running.claim(), SingleInstance::Claim::first);
  ASSERT_TRUE(running.listen());
  EXPECT_EQ(modeOf(folder), 0700);
  EXPECT_EQ(modeOf(running.socketPath()), 0700);
  QSignalSpy opened(&running, &SingleInstance::filesOpened);

  SingleInstance later(folder);
  ASSERT_EQ(later.claim(), SingleInstance::Claim::running);
  // "--flag" is skipped as an option, the relative name is resolved against the given working
  // directory, and the absolute path is kept. The child passes the same two names and directory,
  // so its message must decode to this very list.
  const QList<QUrl> files = SingleInstance::filesOf({"--flag", "backup.qd", "/tmp/other file.qd"}, "/home/me");
  EXPECT_EQ(files, (QList<QUrl>{QUrl::fromLocalFile("/home/me/backup.qd"), QUrl::fromLocalFile("/tmp/other file.qd")}));

  // The sender blocks (it has no event loop yet); the running side answers from its own loop,
  // so the sender runs in a child process, as a second launch would.
  QProcess sender;
  // The child is this same test binary, narrowed by the filter to one test. That test is disabled
  // so that a normal run passes over it, hence the second flag. The folder travels in the
  // environment, because the child cannot see this test's variables.
  sender.setProgram(QCoreApplication::applicationFilePath());
  sender.setArguments({"--gtest_filter=SingleInstanceChild.DISABLED_Forward", "--gtest_also_run_disabled_tests"});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUORINDAL_TEST_FOLDER", folder);
  sender.setProcessEnvironment(environment);
  sender.start();
  // The wait must not block this process's event loop: the instance here has to accept and answer
  // while the child sits in forward(). The exit code is read only once the child has ended, and
  // carries the result of its own checks.
  ASSERT_TRUE(waitUntil([&] { return opened.size() == 1; }));
  ASSERT_TRUE(waitUntil([&] { return sender.state() == QProcess::NotRunning; }));
  EXPECT_EQ(sender.exitCode(), 0) << sender.readAllStandardOutput().toStdString();
  EXPECT_EQ(opened.first().first().value<QList<QUrl>>(), files);
}

// Runs only as the child of the test above.
TEST(SingleInstanceChild, DISABLED_Forward) {
  const QString folder = qEnvironmentVariable("QUORINDAL_TEST_FOLDER");
  ASSERT_FALSE(folder.isEmpty());
  SingleInstance later(folder);
  ASSERT_EQ(later.claim(), SingleInstance::Claim::running);
  EXPECT_TRUE(later.forward(SingleInstance::filesOf({"backup.qd", "/tmp/other file.qd"}, "/home/me")));
}

TEST(SingleInstance, AnythingButTheOneSmallMessageIsDropped) {
  struct Case {
    QByteArray message;
    // An accepted message with no files counts 0, which is why a dropped one needs a value of its
    // own.
    int files;  // -1: dropped
  };
  // The accepted form is an object with the single key "files" holding an array of strings. An
  // extra key, a wrong element type or a bare array drops the whole message, not just the
  // offending part. The last entry is over the size limit through its filler alone.
  const Case cases[] = {
      {R"({"files":["file:///a.qd","file:///b%20c.qd"]})", 2},
      {R"({"files":[]})", 0},
      {R"({"files":["file:///a.qd"],"run":"rm -rf"})", -1},
      {R"({"files":[1]})", -1},
      {R"({"files":"file:///a.qd"})", -1},
      {R"(["file:///a.qd"])", -1},
      {"not json", -1},
      {"", -1},
      {"{\"files\":[\"" + QByteArray(SingleInstance::kMaxMessageBytes, 'a') + "\"]}", -1},
  };
  for (const Case& c : cases) {
    const std::optional<QList<QUrl>> files = SingleInstance::parseMessage(c.message);
    EXPECT_EQ(files ? int(files->size()) : -1, c.files) << c.message.left(60).toStdString();
  }
  QList<QUrl> many;
  // The <= makes one more than kMaxFiles, the smallest count over the limit.
  for (int i = 0; i <= SingleInstance::kMaxFiles; ++i) many << QUrl::fromLocalFile(QString("/f%1.qd").arg(i));
  QByteArray tooMany = R"({"files":[)";
  // Joined by hand because message() shortens the list itself and so could not produce an
  // oversized one.
  for (int i = 0; i <= SingleInstance::kMaxFiles; ++i) tooMany += (i ? ",\"" : "\"") + many[i].toEncoded() + "\"";
  tooMany += "]}";
  EXPECT_FALSE(SingleInstance::parseMessage(tooMany));
  EXPECT_EQ(SingleInstance::parseMessage(SingleInstance::message(many))->size(), SingleInstance::kMaxFiles)
      << "a sender never writes more than the limit";
}

// Bounded random bytes never crash the reader and never yield more than the limit.
TEST(SingleInstance, RandomMessagesAreReadSafely) {
  // A fixed seed repeats the same sequence from run to run, so a failing round can be reproduced.
  std::srand(16);
  // Made of JSON punctuation and pieces of a real message, so that random picks come closer to
  // valid input than arbitrary bytes would.
  const QByteArray alphabet = R"({}[]",:\ files file:///a.qd 0123456789tfn)";
  for (int round = 0; round < 2000; ++round) {
    QByteArray bytes;
    const int size = std::rand() % 200;
    for (int i = 0; i < size; ++i) bytes += alphabet.at(std::rand() % alphabet.size());
    EXPECT_LE(SingleInstance::parseMessage(bytes).value_or(QList<QUrl>()).size(), SingleInstance::kMaxFiles);
  }
}

TEST(SingleInstance, AGarbledOrSilentSenderIsCutOffAndTheNextOneHeard) {
  TempSupportDir dir;
  const QString folder = dir.root() + "/runtime/quorindal";
  SingleInstance running(folder);
  ASSERT_EQ(running.claim(), SingleInstance::Claim::first);
  ASSERT_TRUE(running.listen());
  QSignalSpy opened(&running, &SingleInstance::filesOpened);

  QLocalSocket garbled;
  garbled.connectToServer(running.socketPath());
  ASSERT_TRUE(garbled.waitForConnected(2000));
  garbled.write("{\"files\":\"nope\"}\n");
  // Either event ends the wait, since the answer and the closing of the connection may arrive
  // together; bytes already received can still be read afterwards.
  ASSERT_TRUE(
      waitUntil([&] { return garbled.bytesAvailable() > 0 || garbled.state() != QLocalSocket::ConnectedState; }));
  EXPECT_TRUE(garbled.readAll().startsWith("no"));

  QLocalSocket flood;
  flood.connectToServer(running.socketPath());
  ASSERT_TRUE(flood.waitForConnected(2000));
  // No newline is sent, so the message never ends. The instance has to cut it off by size instead
  // of waiting for the rest of the line.
  flood.write(QByteArray(SingleInstance::kMaxMessageBytes + 10, 'x'));
  ASSERT_TRUE(waitUntil([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
  EXPECT_TRUE(opened.isEmpty());
}

// The lock goes with the process that held it, however it ended: what a holder left in the
// folder (an empty file, another version's note of who held it) keeps no later launch out.
TEST(SingleInstance, ALockLeftBehindIsTakenAndOneHeldIsNot) {
  const struct {
    const char* left;
    QByteArray bytes;
  } cases[] = {{"an empty lock file", ""}, {"another version's note", "4242\nquorindal\nhost\n"}};
  for (const auto& c : cases) {
    TempSupportDir dir;
    const QString folder = dir.root() + "/runtime/quorindal";
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    // The leftover only matters under the name that claim() locks, so this must follow any
    // renaming there.
    QFile left(folder + "/instance.lock");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(c.bytes);
    left.close();
    {
      SingleInstance first(folder);
      EXPECT_EQ(first.claim(), SingleInstance::Claim::first) << c.left;
      // Both instances live in one process, so the lock must also conflict between two objects of
      // the same process. POSIX fcntl record locks would not, and the second claim would succeed.
      EXPECT_EQ(SingleInstance(folder).claim(), SingleInstance::Claim::running) << c.left;
    }
    EXPECT_EQ(SingleInstance(folder).claim(), SingleInstance::Claim::first) << c.left << ", once its holder ended";
  }
}

TEST(SingleInstance, AFolderSomeoneElseMayWriteIsMadeOwnerOnlyOrRefused) {
  TempSupportDir dir;
  const QString folder = dir.root() + "/open";
  QDir().mkpath(folder);
  ::chmod(QFile::encodeName(folder).constData(), 0777);
  SingleInstance instance(folder);
  EXPECT_EQ(instance.claim(), SingleInstance::Claim::first);
  EXPECT_EQ(modeOf(folder), 0700);

  const QString link = dir.root() + "/link";
  // The folder is already owner-only and still held by the instance above. Following the link
  // would therefore report running, so unavailable shows that the link itself was refused.
  QFile::link(folder, link);
  EXPECT_EQ(SingleInstance(link).claim(), SingleInstance::Claim::unavailable) << "a link is not our folder";
}

// Without a runtime folder the socket's folder lies below shared ones: a folder above it that
// someone else owns, or may write into without the sticky bit, lets them swap it for theirs.
TEST(SingleInstance, AFolderBelowOneSomeoneElseCanChangeIsRefused) {
  struct Case {
    const char* name;
    int parentMode;
    uid_t parentOwner;  // 0 stands for this user (the tests run as root)
    SingleInstance::Claim expected;
  };
  const Case cases[] = {
      {"writable by everyone", 0777, 0, SingleInstance::Claim::unavailable},
      {"writable by its group", 0770, 0, SingleInstance::Claim::unavailable},
      {"sticky, as /tmp", 01777, 0, SingleInstance::Claim::first},
      {"owned by another user", 0755, 65534, SingleInstance::Claim::unavailable},
      {"ours alone", 0755, 0, SingleInstance::Claim::first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSupportDir dir;
    const QString shared = dir.root() + "/shared";
    // Only "shared" gets the case's mode and owner; "above" keeps its ordinary ones. A check of
    // the direct parent alone would miss the problem.
    ASSERT_TRUE(QDir().mkpath(shared + "/above"));
    ::chmod(QFile::encodeName(shared).constData(), mode_t(c.parentMode));
    if (c.parentOwner != 0) {
      // Giving a folder to another user needs root. The assertion makes a run without it fail here
      // instead of testing a folder that is still ours.
      ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), c.parentOwner, 0), 0);
    }
    // Two levels below it, one existing and one to make.
    SingleInstance instance(shared + "/above/quorindal");
    EXPECT_EQ(instance.claim(), c.expected);
    if (c.expected == SingleInstance::Claim::first) {
      EXPECT_EQ(modeOf(shared + "/above/quorindal"), 0700);
    } else {
      EXPECT_FALSE(QFile::exists(shared + "/above/quorindal")) << "nothing is made in such a place";
    }
  }
}

}  // namespace
}  // namespace quorindal
