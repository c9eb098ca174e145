// The sshd fixture every SSH test builds on: it must really accept and refuse logins.
#include "support/test_ssh_server.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Closing the write channel gives the child end of input at once, so a program that reads stdin
// cannot block. The exit code is copied on a normal exit within 30 seconds; after a timeout or a
// crash `run.exitCode` keeps its initial value, while whatever output had arrived is still
// returned for the failure message.
SshRunResult runProgram(const QString& program, const QStringList& arguments,
                        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.closeWriteChannel();
  SshRunResult run;
  if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// ssh-keygen writes the private key at the returned path and the public half beside it with ".pub"
// added, which is where publicKeyOf looks. The check is EXPECT because gtest's ASSERT macros need
// a function returning void.
QString newKeyFile(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  EXPECT_EQ(runProgram("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", name, "-f", path}).exitCode, 0);
  return path;
}

QString publicKeyOf(const QString& privateKeyPath) {
  QFile file(privateKeyPath + ".pub");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QString::fromLatin1(file.readAll()).trimmed();
}

// System ssh arguments that log in with `key` only (the fixture's own key left out).
QStringList loginWithKey(const TestSshServer& sshd, const QString& key) {
  // The empty config file and IdentitiesOnly keep the developer's own settings and agent keys out,
  // so the login depends on `key` alone. BatchMode turns a prompt into a failure; without it a
  // refused login could wait until runProgram's timeout.
  return {"-F",
          "/dev/null",
          "-i",
          key,
          "-o",
          "IdentitiesOnly=yes",
          "-o",
          "StrictHostKeyChecking=no",
          "-o",
          "UserKnownHostsFile=/dev/null",
          "-o",
          "BatchMode=yes",
          "-o",
          "PreferredAuthentications=publickey",
          "-p",
          QString::number(sshd.port()),
          sshd.user() + "@" + sshd.host()};
}

TEST(TestSshServer, KeyLoginWorksOnlyWithAnAuthorizedKey) {
  TestSshServer sshd;
  QTemporaryDir keys;
  const QString good = newKeyFile(keys, "good");
  const QString other = newKeyFile(keys, "other");
  sshd.authorizeKey(publicKeyOf(good));

  // The remote command prints the account name and the working directory, so the comparison below
  // also shows that the session starts in the user's home.
  const SshRunResult accepted = runProgram("ssh", loginWithKey(sshd, good) << "--"
                                                                           << "id -un; pwd");
  EXPECT_EQ(accepted.exitCode, 0) << accepted.err.toStdString() << sshd.serverLog().toStdString();
  EXPECT_EQ(accepted.out, (sshd.user() + "\n" + sshd.home() + "\n").toUtf8());

  const SshRunResult refused = runProgram("ssh", loginWithKey(sshd, other) << "--"
                                                                           << "true");
  // ssh passes on the remote command's status and uses 255 for its own errors. Since `true` would
  // give 0, 255 together with the message shows that the login itself was refused.
  EXPECT_EQ(refused.exitCode, 255);
  EXPECT_TRUE(refused.err.contains("Permission denied")) << refused.err.toStdString();
}

// Password and keyboard-interactive logins go through PAM with the account's password.
TEST(TestSshServer, PasswordMethodsCheckThePassword) {
  TestSshServer sshd;
  QTemporaryDir dir;
  const QString askpass = dir.filePath("askpass");
  {
    // The inner scope closes the script before ssh runs it: the text is flushed by then, and Linux
    // refuses to execute a file that is still open for writing.
    QFile script(askpass);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The answer comes from the environment, so one script serves the four cases and the password
    // needs no shell quoting.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$QD_ASKPASS_ANSWER\"\n");
  }
  QFile::setPermissions(askpass, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  struct Case {
    const char* method;
    QString password;
    bool accepted;
  };
  // Both methods run with the right and a wrong password, so a server that lets everybody in fails
  // the test as surely as one that refuses everybody.
  const Case cases[] = {
      {"password", sshd.password(), true},
      {"keyboard-interactive", sshd.password(), true},
      {"password", "not-" + sshd.password(), false},
      {"keyboard-interactive", "not-" + sshd.password(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + (c.accepted ? " right" : " wrong"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SSH_ASKPASS", askpass);
    // With "force" ssh asks the helper even when the test runs in a terminal; otherwise it could
    // prompt there and wait.
    environment.insert("SSH_ASKPASS_REQUIRE", "force");
    environment.insert("QD_ASKPASS_ANSWER", c.password);
    // Public key login is off so that a key cannot hide a password failure, and a single prompt
    // makes a wrong password end the run instead of being asked for again.
    const SshRunResult run =
        runProgram("ssh",
                   {"-F", "/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
                    QString("PreferredAuthentications=") + c.method, "-o", "PubkeyAuthentication=no", "-o",
                    "NumberOfPasswordPrompts=1", "-p", QString::number(sshd.port()), sshd.user() + "@" + sshd.host(),
                    "--", "id -un"},
                   environment);
    if (c.accepted) {
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
      EXPECT_EQ(run.out, (sshd.user() + "\n").toUtf8());
    } else {
      EXPECT_EQ(run.exitCode, 255);
      EXPECT_TRUE(run.out.isEmpty());
    }
  }
}

TEST(TestSshServer, StartsWithAnEmptyHomeOwnedByTheUser) {
  TestSshServer sshd;
  // An empty home makes `ls -A` print nothing, so the first line of output comes from stat. A
  // stray file in the home would add a line and break the count of four below.
  const SshRunResult run = sshd.runAsUser("ls -A ~; stat -c '%U %a' ~; command -v tmux screen git");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
  // ASSERT rather than EXPECT, since the checks that follow index into the list.
  ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
  EXPECT_EQ(lines[0], sshd.user() + " 755");
  EXPECT_TRUE(lines[1].endsWith("/tmux"));
  EXPECT_TRUE(lines[2].endsWith("/screen"));
  EXPECT_TRUE(lines[3].endsWith("/git"));
}

TEST(TestSshServer, RunsCommandsWithInputAndShowsTheirFiles) {
  TestSshServer sshd;
  // The file name is relative, so finding it through readHomeFile also shows that commands run in
  // the home. The status 3 must come back unchanged, not as a plain failure.
  const SshRunResult run = sshd.runAsUser("cat > note.txt; echo done; exit 3", "line one\nline two\n");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "done\n");
  EXPECT_EQ(sshd.readHomeFile("note.txt"), "line one\nline two\n");
  // Octal: a new file asks for 0666, and the usual umask 022 leaves 0644. For a missing file the
  // mode is -1.
  EXPECT_EQ(sshd.homeFileMode("note.txt"), 0644);
  EXPECT_EQ(sshd.homeFileMode("missing"), -1);
}

// The reported host key is the one the server really presents, and forwarding is allowed:
// a direct-tcpip channel through the server back to its own port reads its banner.
TEST(TestSshServer, PresentsItsHostKeyAndForwardsTcp) {
  TestSshServer sshd;
  // ssh-keyscan prints host, key type and key separated by spaces, hence the three fields. It does
  // not log in, so it sees the key as a stranger would.
  const SshRunResult scan =
      runProgram("ssh-keyscan", {"-t", "ed25519", "-p", QString::number(sshd.port()), sshd.host()});
  ASSERT_EQ(scan.exitCode, 0) << scan.err.toStdString();
  const QStringList fields = QString::fromLatin1(scan.out).trimmed().split(' ');
  ASSERT_EQ(fields.size(), 3);
  // Sections 0 to 1 are the type and the key; a trailing comment in the reported key is left out
  // of the comparison.
  EXPECT_EQ(fields[1] + " " + fields[2], sshd.hostPublicKey().section(' ', 0, 1));
  EXPECT_TRUE(sshd.hostKeyFingerprint().startsWith("SHA256:"));
  // A SHA-256 digest of 32 bytes takes 44 base64 characters, the last a "=". OpenSSH prints the 43
  // without it, and the fixture must match that form.
  EXPECT_FALSE(sshd.hostKeyFingerprint().endsWith("="));

  QProcess ssh;
  // With -W ssh ties its own input and output to the forwarded connection. An SSH server sends its
  // banner first, so reading is enough and nothing has to be written.
  ssh.start("ssh", sshd.sshArguments() << "-W" << QString("127.0.0.1:%1").arg(sshd.port()));
  ASSERT_TRUE(ssh.waitForStarted());
  ASSERT_TRUE(ssh.waitForReadyRead(15000)) << ssh.readAllStandardError().toStdString();
  EXPECT_TRUE(ssh.readAllStandardOutput().startsWith("SSH-2.0-OpenSSH"));
  // The forwarded connection would stay open waiting for a client's banner, so ssh is ended by
  // force and then reaped.
  ssh.kill();
  ssh.waitForFinished();
}

TEST(TestSshServer, ParallelServersHoldDifferentAccounts) {
  // Both servers live at the same time, so a shared account or port would show up here.
  TestSshServer first;
  TestSshServer second;
  EXPECT_NE(first.user(), second.user());
  EXPECT_NE(first.port(), second.port());
  EXPECT_EQ(second.runAsUser("id -un").out, (second.user() + "\n").toUtf8());
}

TEST(TestSshServer, TestConfigurationLinesWin) {
  // Switching off public key login makes the fixture's own login fail. The 255 below is ssh's
  // status for that, as `true` would have given 0.
  TestSshServer sshd(TestSshServer::Options{{"PubkeyAuthentication no"}});
  const SshRunResult run = sshd.runAsUser("true");
  EXPECT_EQ(run.exitCode, 255);
}

}  // namespace
}  // namespace quorindal::test
