#include "vault/device_key_lines.h"

#include "support/test_ssh_server.h"

#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

const QString kId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kDeviceKey =
    QStringLiteral("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIGq3vTQ1n8Hh0fN6yFzq5m4S1o6s0Tq3f3x0m0p9yZ2a");

TEST(DeviceKeyLinesComment, FoldsTheNameIntoOneWord) {
  struct Case {
    QString name;
    QString cleaned;
  };
  const Case cases[] = {
      {"  My  Mac\n", "My-Mac"},
      {"   ", "device"},
      {"", "device"},
      {"--Work--PC--", "Work--PC"},
      {"a\tb\x01"
       "c\x1f",
       "a-b-c"},
      {QString::fromUtf8("Éric’s\u00a0MacBook\u2003Pro"), QString::fromUtf8("Éric’s-MacBook-Pro")},
      {"- -", "device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(DeviceKeyLines::comment(c.name, kId), "@quorindal " + c.cleaned + " " + kId);
  }
}

TEST(DeviceKeyLinesLine, RestrictsTheKeyAndDropsItsOwnComment) {
  EXPECT_EQ(DeviceKeyLines::line("  " + kDeviceKey + " someone@old-laptop\n", DeviceKeyLines::comment("My Mac", kId)),
            "no-agent-forwarding,no-port-forwarding,no-X11-forwarding,no-user-rc " + kDeviceKey +
                " @quorindal My-Mac " + kId);

  struct Case {
    QString key;
    QString comment;
    const char* error;
  };
  const Case cases[] = {
      {kDeviceKey + "\n" + kDeviceKey, "@quorindal a " + kId, "public key must be a single line"},
      {"not a key", "@quorindal a " + kId, "not an OpenSSH public key line"},
      {kDeviceKey, "@quorindal a " + kId + "\nssh-ed25519 AAAAattacker", "comment must be a single line"},
      {kDeviceKey, "@quorindal a\r" + kId, "comment must be a single line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    try {
      DeviceKeyLines::line(c.key, c.comment);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(DeviceKeyLinesDeviceId, FindsTheIdOnlyInMarkedLines) {
  struct Case {
    QString line;
    std::optional<QString> id;
  };
  const Case cases[] = {
      {DeviceKeyLines::line(kDeviceKey, DeviceKeyLines::comment("My Mac", kId)), kId},
      {kDeviceKey + " @quorindal " + kId, kId},
      {kDeviceKey + "   @quorindal   Big \t Box   " + kId + "  ", kId},
      {kDeviceKey + " @quorindal My-Mac " + kId.toUpper(), std::nullopt},
      {kDeviceKey + " @quorindal My-Mac {" + kId + "}", std::nullopt},
      {kDeviceKey + " @quorindal My-Mac " + QString(kId).remove('-'), std::nullopt},
      {kDeviceKey + " @quorindalMy-Mac " + kId, std::nullopt},
      {kDeviceKey + " laptop " + kId, std::nullopt},
      {kDeviceKey + " " + kId, std::nullopt},
      {"# " + kDeviceKey + " @quorindal My-Mac " + kId, std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    EXPECT_EQ(DeviceKeyLines::deviceIdOfLine(c.line), c.id);
  }
}

// sshd takes the line as written: the key logs in, and forwarding through it is refused.
TEST(DeviceKeyLinesOnSshd, TheLineLogsInWithoutForwarding) {
  test::TestSshServer sshd;
  QTemporaryDir dir;
  const QString keyPath = dir.filePath("device");
  QProcess keygen;
  keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", "device", "-f", keyPath});
  ASSERT_TRUE(keygen.waitForFinished(10000));
  QFile pub(keyPath + ".pub");
  ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
  sshd.authorizeKey(
      DeviceKeyLines::line(QString::fromLatin1(pub.readAll()), DeviceKeyLines::comment("Other Mac", kId)));

  const QStringList login = {"-F",
                             "/dev/null",
                             "-i",
                             keyPath,
                             "-o",
                             "IdentitiesOnly=yes",
                             "-o",
                             "StrictHostKeyChecking=no",
                             "-o",
                             "UserKnownHostsFile=/dev/null",
                             "-o",
                             "BatchMode=yes",
                             "-p",
                             QString::number(sshd.port()),
                             sshd.user() + "@" + sshd.host()};
  QProcess shell;
  shell.start("ssh", QStringList(login) << "--"
                                        << "echo in");
  ASSERT_TRUE(shell.waitForFinished(20000));
  EXPECT_EQ(shell.readAllStandardOutput(), "in\n") << shell.readAllStandardError().toStdString();

  QProcess forward;
  forward.start("ssh", QStringList(login) << "-W" << QString("127.0.0.1:%1").arg(sshd.port()));
  forward.closeWriteChannel();
  ASSERT_TRUE(forward.waitForFinished(20000));
  EXPECT_FALSE(forward.readAllStandardOutput().startsWith("SSH-2.0"));
  EXPECT_NE(forward.exitCode(), 0);
}

}  // namespace
}  // namespace quorindal
