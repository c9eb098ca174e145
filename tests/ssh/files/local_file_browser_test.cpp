/*
 * Runs the local browser on real files in temporary folders and checks the points where the
 * system's behaviour matters: links, names that look like options, modes, the home folder and
 * error codes. Modes are mostly read back with stat() and not through the browser, so a mistake in
 * the browser cannot hide itself. Several tests change state of the whole process, namely the
 * walk's hook, the current folder or HOME, and put it back for the tests that follow.
 */
#include "ssh/files/local_file_browser.h"
#include "ssh/files/local_file_io.h"
#include "ssh/files/local_tree_walk.h"
#include "ssh/files/sftp_failure.h"
#include "ssh/files/sftp_ops.h"
#include "support/qt_printers.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>

namespace quorindal::test {
namespace {

// A folder swapped for a link to another folder once the walk opened it: the walk goes on in
// the folder it opened (or stops at the swap) and never reaches the other folder.
TEST(LocalFileBrowser, RecursiveWorkOnAFolderSwappedForALinkNeverReachesItsTarget) {
  struct Case {
    const char* name;
    std::function<QCoro::Task<void>(LocalFileBrowser&, QString)> walk;
  };
  const Case cases[] = {
      {"delete", [](LocalFileBrowser& b, QString p) { return SftpOps::deleteRecursive(b, std::move(p)); }},
      {"chmod",
       [](LocalFileBrowser& b, QString p) {
         // Turns the Task<bool> of chmodBelow() into the Task<void> the table needs. The path is a
         // parameter and so lives in the coroutine's frame; the browser is only referenced and
         // must outlive the run.
         return [](LocalFileBrowser& on, QString at) -> QCoro::Task<void> {
           QCoro::Task<bool> changing = on.chmodBelow(at, 0777);
           co_await std::move(changing);
         }(b, std::move(p));
       }},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("victim") && QDir(root).mkpath("doomed/sub"));
    for (const QString file : {"victim/keep", "doomed/sub/a", "doomed/b"}) {
      QFile made(root + '/' + file);
      ASSERT_TRUE(made.open(QIODevice::WriteOnly));
      // Mode 0600 is the mark for the check at the end: a chmod to 0777 that reached victim/keep
      // would change it.
      made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Waits for doomed/sub, then renames it to "moved" and puts a link to "victim" in its place. A
    // walk that went on by path would now enter "victim".
    LocalTreeWalk::testHook() = [&](const QString& folder) {
      if (folder != root + "/doomed/sub") return;
      LocalTreeWalk::testHook() = nullptr;
      ASSERT_EQ(::rename(QFile::encodeName(folder).constData(), QFile::encodeName(root + "/moved").constData()), 0);
      ASSERT_EQ(::symlink(QFile::encodeName(root + "/victim").constData(), QFile::encodeName(folder).constData()), 0);
    };
    LocalFileBrowser browser;
    try {
      runTask(c.walk(browser, root + "/doomed"));
    } catch (const SftpFailure& failure) {
      // Both endings are accepted, finishing the walk or stopping with this one message; what
      // counts is that "victim" stays untouched.
      EXPECT_EQ(failure.message(), "Changed while it was walked: " + root + "/doomed/sub") << c.name;
    }
    // The hook refers to this round's local variables, so it must be gone before they are, even if
    // it never fired.
    LocalTreeWalk::testHook() = nullptr;
    EXPECT_TRUE(QFile::exists(root + "/victim/keep")) << c.name;
    struct stat kept {};
    ASSERT_EQ(::stat(QFile::encodeName(root + "/victim/keep").constData(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 07777, 0600u) << c.name;
  }
}

TEST(LocalFileBrowser, ChmodRunsTheProgramWithPlainArgumentsEvenForDashedNames) {
  // "--" ends the options, so a path after it cannot be read as one. Only the permission and
  // special bits are passed on, which turns 0170755 into "755", and there is no padding: 07 is
  // "7".
  EXPECT_EQ(LocalFileBrowser::chmodArguments(04755, "p"), QStringList({"--", "4755", "p"}));
  EXPECT_EQ(LocalFileBrowser::chmodArguments(0644, "p"), QStringList({"--", "644", "p"}));
  EXPECT_EQ(LocalFileBrowser::chmodArguments(07, "p"), QStringList({"--", "7", "p"}));
  EXPECT_EQ(LocalFileBrowser::chmodArguments(0170755, "p"), QStringList({"--", "755", "p"}));

  // A relative "-R" beside "." is a file named -R, not chmod's option.
  QTemporaryDir dir;
  // A bare "-R" can only be reached relative to the current folder, so the test moves there. The
  // checks after the return use absolute paths.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  QFile dashed("-R");
  ASSERT_TRUE(dashed.open(QIODevice::WriteOnly));
  dashed.close();
  QFile dot("plain");
  ASSERT_TRUE(dot.open(QIODevice::WriteOnly));
  dot.close();
  LocalFileBrowser browser;
  runTask(browser.chmod("-R", 0600));
  runTask(browser.chmod(".", 0700));
  QDir::setCurrent(previous);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("-R")).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("plain")).constData(), &info), 0);
  EXPECT_NE(info.st_mode & 07777, 0600u);  // not reached through "-R ."
  ASSERT_EQ(::stat(QFile::encodeName(dir.path()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);

  try {
    runTask(browser.chmod(dir.filePath("missing"), 0600));
    ADD_FAILURE();
  } catch (const SftpFailure& failure) {
    EXPECT_EQ(failure.kind(), SftpFailureKind::notFound);
    EXPECT_TRUE(failure.message().contains("No such file")) << failure.message().toStdString();
  }
}

// isLink describes the entry itself and isDir what it leads to, so "to-folder" is both and
// "dangling" is only a link.
TEST(LocalFileBrowser, ListsDanglingLinksWithFullModeAndRefusesOwners) {
  QTemporaryDir dir;
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir.filePath("dangling")).constData()), 0);
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  ASSERT_EQ(::symlink("folder", QFile::encodeName(dir.filePath("to-folder")).constData()), 0);
  LocalFileBrowser browser;
  const QList<SftpEntry> entries = runTask(browser.list(dir.path()));
  ASSERT_EQ(entries.size(), 3);
  for (const SftpEntry& entry : entries) {
    EXPECT_FALSE(entry.uid || entry.gid);
    if (entry.name == "dangling") {
      EXPECT_TRUE(entry.isLink && !entry.isDir);
      // With no target to describe, the dangling link still gets a full mode and size 0, but no
      // time.
      EXPECT_EQ(entry.mode, 0777);
      EXPECT_EQ(entry.size, 0);
      EXPECT_FALSE(entry.modified);
    }
    if (entry.name == "to-folder") {
      EXPECT_TRUE(entry.isLink && entry.isDir);
    }
    if (entry.name == "folder") {
      EXPECT_FALSE(entry.size);
    }
  }
  try {
    runTask(browser.chown(dir.path(), 0, 0));
    ADD_FAILURE();
  } catch (const SftpFailure& failure) {
    // The refusal is of the kind "unsupported", so a caller can tell it from a lack of permission.
    EXPECT_EQ(failure.kind(), SftpFailureKind::unsupported);
    EXPECT_EQ(failure.message(), "Owner changes are not available for local files");
  }
}

TEST(LocalFileBrowser, HomeIsTheRealHomeOfASandbox) {
  const QByteArray saved = qgetenv("HOME");
  // A sandboxed macOS app gets a HOME inside its container. The real home is the part before
  // /Library/Containers, here "/Users/me".
  qputenv("HOME", "/Users/me/Library/Containers/app.quorindal/Data");
  LocalFileBrowser browser;
  EXPECT_EQ(runTask(browser.home()), "/Users/me");
  qputenv("HOME", saved);
}

TEST(LocalFileIo, SystemErrorsBecomeFailuresOfTheirKind) {
  struct Case {
    int error;
    SftpFailureKind kind;
  };
  // ENOTDIR counts as not found, because a path that runs through a plain file leads nowhere.
  // EACCES and EPERM share one kind, and EIO shows the fallback to "other".
  const Case cases[] = {{ENOENT, SftpFailureKind::notFound},        {EACCES, SftpFailureKind::permissionDenied},
                        {EPERM, SftpFailureKind::permissionDenied}, {EEXIST, SftpFailureKind::exists},
                        {ENOTEMPTY, SftpFailureKind::notEmpty},     {EIO, SftpFailureKind::other},
                        {ENOTDIR, SftpFailureKind::notFound}};
  for (const Case& c : cases) EXPECT_EQ(localFailure(c.error, "Cannot open file", "/p").kind(), c.kind) << c.error;
  const SftpFailure denied = localFailure(EACCES, "Cannot open file", "/srv/x");
  // The message joins the given action, the system's text for the error and the path in brackets,
  // while path() gives the path alone.
  EXPECT_EQ(denied.message(), "Cannot open file: Permission denied (/srv/x)");
  EXPECT_EQ(denied.path(), "/srv/x");
}

}  // namespace
}  // namespace quorindal::test
