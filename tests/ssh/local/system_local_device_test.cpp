// This computer's account as links reach it, aimed at a temporary home: the authorized_keys
// file and the probe of an SSH server.
#include "ssh/local/system_local_device.h"

#include "core/invalid_argument_error.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace quorindal {
namespace {

using test::runTask;

// kKey has no comment of its own, so the tests wrap it in different options and comments and can
// check that only the key itself decides a match. kOther already ends in a comment and plays the
// line that must survive.
const QString kKey = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIMxAJT4lKE1VtTDnGdQ2XbGJ0/vNmHqFRIjRnRAtJPnB";
const QString kOther = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBm1pSPCeY0bCkAyqCnw8qDPUYYtxYChGSa8ZXi4BKnd mine";

class SystemLocalDeviceTest : public ::testing::Test {
 protected:
  // The "<missing>" text keeps a file that cannot be opened apart from one that is empty.
  QByteArray keys() const {
    QFile file(device.authorizedKeysPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  // Opening with WriteOnly truncates, so each call replaces the whole file. No mode is set here,
  // so later permission checks look at what the device leaves behind.
  void writeKeys(const QByteArray& content) {
    QDir().mkpath(device.sshDir());
    QFile file(device.authorizedKeysPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // The mask keeps the setuid, setgid and sticky bits too, so equality with 0600 also proves those
  // are clear. A path that cannot be examined gives -1, which no real mode equals.
  int modeOf(const QString& path) const {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
  }

  // Must stay declared before device: members are initialised in declaration order, and device
  // takes its home from this directory's path.
  QTemporaryDir home;
  SystemLocalDevice device{SystemLocalDevice::Options{.home = home.path(), .username = "ana"}};
};

TEST_F(SystemLocalDeviceTest, AddsALineOnItsOwnLineOnceAndOwnerOnly) {
  const QString line = "restrict " + kKey + " quorindal-link:abc";
  runTask(device.addAuthorizedKey(line));
  EXPECT_EQ(modeOf(device.sshDir()), 0700);
  EXPECT_EQ(modeOf(device.authorizedKeysPath()), 0600);
  EXPECT_EQ(keys(), line.toUtf8() + "\n");

  writeKeys(kOther.toUtf8());  // no final line feed
  runTask(device.addAuthorizedKey(line));
  // Same key under other options and another comment: it counts as already present, so the file
  // keeps the two lines it had.
  runTask(device.addAuthorizedKey("expiry-time=\"209901010000Z\" " + kKey + " other comment"));
  EXPECT_EQ(keys(), kOther.toUtf8() + "\n" + line.toUtf8() + "\n");
}

TEST_F(SystemLocalDeviceTest, RefusesALineThatWouldSplitOrHideWithoutWriting) {
  writeKeys(kOther.toUtf8() + "\n");
  // In turn: a line feed that would make two entries, a carriage return, an escape sequence that
  // erases the line on a terminal, and text holding no key.
  for (const QString& bad : {kKey + " a\n" + kKey + " b", kKey + " a\rb", kKey + " a\x1b[2Kb", QString("not a key")}) {
    EXPECT_THROW(runTask(device.addAuthorizedKey(bad)), InvalidArgumentError) << bad.toStdString();
  }
  EXPECT_EQ(keys(), kOther.toUtf8() + "\n");
}

TEST_F(SystemLocalDeviceTest, RemovesTheLinksLinesKeepingEverythingElse) {
  // With no file there is nothing to remove: the count is 0 and the call must not create one.
  EXPECT_EQ(runTask(device.removeAuthorizedKey("abc")), 0);
  EXPECT_FALSE(QFileInfo::exists(device.authorizedKeysPath()));

  // Four lines, one of them blank and one tagged for the link. Only the tagged one goes, so the
  // count is 1, and the blank line and the repeated kOther key stay as they were.
  writeKeys(kOther.toUtf8() + "\n\n" + kKey.toUtf8() + " quorindal-link:abc\n" + kOther.toUtf8() + " two\n");
  EXPECT_EQ(runTask(device.removeAuthorizedKey("abc")), 1);
  EXPECT_EQ(keys(), kOther.toUtf8() + "\n\n" + kOther.toUtf8() + " two\n");
  EXPECT_EQ(modeOf(device.authorizedKeysPath()), 0600);
  // The Hidden filter makes a leftover temporary file show up even if its name starts with a dot.
  EXPECT_EQ(QDir(device.sshDir()).entryList(QDir::Files | QDir::Hidden), QStringList({"authorized_keys"}));

  // A file kept elsewhere behind a symbolic link stays behind its link.
  const QString kept = home.filePath("dotfiles_keys");
  // QFile::link does not overwrite an existing name, so the regular file has to go first.
  QFile::remove(device.authorizedKeysPath());
  {
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kKey.toUtf8() + " quorindal-link:abc\nkeep\n");
  }
  ASSERT_TRUE(QFile::link(kept, device.authorizedKeysPath()));
  EXPECT_EQ(runTask(device.removeAuthorizedKey("abc")), 1);
  EXPECT_TRUE(QFileInfo(device.authorizedKeysPath()).isSymLink());
  EXPECT_EQ(keys(), "keep\n");
}

TEST_F(SystemLocalDeviceTest, ReplacingDropsAndAddsInOneRewrite) {
  // Tells a rewritten file from an untouched one even when the content is equal; 0 means there is
  // no file.
  const auto inode = [this] {
    struct stat info {};
    return ::stat(QFile::encodeName(device.authorizedKeysPath()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
  };
  const auto dropStale = [](const QString& line) { return line.endsWith(QLatin1String(" stale")); };
  const QString third = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIHq7c2f5Wm8bLhR1k3lN0dJqS1uYzT5c9oXk2a4Ee8Vt";

  // No file yet: made owner-only with the lines.
  runTask(device.replaceAuthorizedLines(dropStale, {"restrict " + kKey + " device"}));
  EXPECT_EQ(keys(), "restrict " + kKey.toUtf8() + " device\n");
  EXPECT_EQ(modeOf(device.authorizedKeysPath()), 0600);

  writeKeys(kOther.toUtf8() + "\n" + third.toUtf8() + " stale\n" + kKey.toUtf8() +
            " user's own");  // no final line feed
  const ino_t before = inode();
  // The stale line goes, which frees its key to be added again at the end. kKey is still there
  // under the user's own comment, so its new line is skipped. Three lines go in and three come
  // out.
  runTask(device.replaceAuthorizedLines(dropStale, {"restrict " + kKey + " device", "restrict " + third + " device"}));
  EXPECT_EQ(keys(), kOther.toUtf8() + "\n" + kKey.toUtf8() + " user's own\nrestrict " + third.toUtf8() + " device\n")
      << "a key still in the file is not added twice; a dropped one comes back once";
  EXPECT_NE(inode(), before) << "a new file renamed over the old one";

  const ino_t unchanged = inode();
  // No line ends in " stale" any more and the key is already listed, so there is neither a drop
  // nor an addition.
  runTask(device.replaceAuthorizedLines(dropStale, {"restrict " + third + " device"}));
  EXPECT_EQ(inode(), unchanged) << "nothing changes, nothing is written";

  const QByteArray content = keys();
  // The predicate would drop every line and the first addition is valid, so unchanged content
  // shows that all additions are checked before anything is written.
  EXPECT_THROW(runTask(device.replaceAuthorizedLines([](const QString&) { return true; },
                                                     {"restrict " + kKey + " ok", kKey + " a\n" + kKey + " b"})),
               InvalidArgumentError);
  EXPECT_EQ(keys(), content) << "a bad line refuses the whole change";
}

TEST_F(SystemLocalDeviceTest, TheProbeAnswersWithTheUserAndReadableHostKeys) {
  QTcpServer sshd;
  // No port is given, so the system picks a free one. This server sends no SSH greeting: accepting
  // connections is enough for the probe.
  ASSERT_TRUE(sshd.listen(QHostAddress::LocalHost));
  const QString hostKey = home.filePath("ssh_host_ed25519_key.pub");
  {
    QFile file(hostKey);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kKey.toUtf8() + " root@here\n");
  }
  // The missing key file comes first to show that it is skipped without ending the search.
  SystemLocalDevice listening(SystemLocalDevice::Options{.home = home.path(),
                                                         .username = "ana",
                                                         .sshPort = sshd.serverPort(),
                                                         .hostKeyPaths = {home.filePath("missing.pub"), hostKey}});
  const std::optional<LocalSshdInfo> info = runTask(listening.probe());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->username, "ana");
  EXPECT_EQ(info->port, sshd.serverPort());
  EXPECT_EQ(info->hostKeys, QStringList({kKey + " root@here"}));

  // Read before close(), after which serverPort() returns 0.
  const quint16 closed = sshd.serverPort();
  sshd.close();
  SystemLocalDevice silent(SystemLocalDevice::Options{.home = home.path(), .username = "ana", .sshPort = closed});
  EXPECT_EQ(runTask(silent.probe()), std::nullopt);
  // Without a user name there is no answer, whatever may be listening on port 22.
  SystemLocalDevice nobody(SystemLocalDevice::Options{.home = home.path(), .username = "", .sshPort = 22});
  EXPECT_EQ(runTask(nobody.probe()), std::nullopt);
}

}  // namespace
}  // namespace quorindal
