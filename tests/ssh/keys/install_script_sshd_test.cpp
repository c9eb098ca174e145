// The key install script as a real host runs it: sshd, the account's login shell, real files.
#include "core/timeout_exception.h"
#include "engine/engine_key_installer.h"
#include "ssh/keys/authorized_keys.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::SshRunResult;
using test::TestSshServer;

struct KeyPair {
  QString privatePath;
  QString publicLine;
};

KeyPair newKeyPair(const QTemporaryDir& dir, const QString& name, const QString& comment) {
  const QString path = dir.filePath(name);
  QProcess keygen;
  keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", comment, "-f", path});
  EXPECT_TRUE(keygen.waitForFinished(10000));
  QFile pub(path + ".pub");
  EXPECT_TRUE(pub.open(QIODevice::ReadOnly));
  return {path, QString::fromUtf8(pub.readAll()).trimmed()};
}

InstallKeyResult runInstallScript(const TestSshServer& sshd, const QString& keyLine) {
  const SshRunResult run = sshd.runAsUser(AuthorizedKeys::installScript(keyLine));
  return AuthorizedKeys::parseInstallResult({QString::fromUtf8(run.out), QString::fromUtf8(run.err),
                                             run.exitCode >= 0 ? std::optional<int>(run.exitCode) : std::nullopt});
}

bool canLogIn(const TestSshServer& sshd, const QString& privateKey) {
  QProcess ssh;
  ssh.start("ssh", {"-F", "/dev/null", "-i", privateKey, "-o", "IdentitiesOnly=yes", "-o", "StrictHostKeyChecking=no",
                    "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-p", QString::number(sshd.port()),
                    sshd.user() + "@" + sshd.host(), "--", "true"});
  return ssh.waitForFinished(20000) && ssh.exitStatus() == QProcess::NormalExit && ssh.exitCode() == 0;
}

void removeSshFolder(const TestSshServer& sshd) { QDir(sshd.home() + "/.ssh").removeRecursively(); }

TEST(InstallScriptOnSshd, AppendsOnceWithOwnerOnlyModesAndKeepsExistingLines) {
  TestSshServer sshd;
  QTemporaryDir dir;
  const KeyPair key = newKeyPair(dir, "key", "bob's laptop $HOME");
  const KeyPair other = newKeyPair(dir, "other", "other");
  const QString prefix = key.publicLine.section(' ', 0, 1);
  const QByteArray k = key.publicLine.toUtf8() + "\n";

  struct Case {
    const char* name;
    QByteArray existing;  // null: no ~/.ssh at all
    int folderMode, fileMode;
    InstallKeyOutcome outcome;
    QByteArray after;
  };
  const QByteArray otherLines = "# my keys\nno-pty,command=\"echo a b\" " + other.publicLine.toUtf8() + "\n";
  const Case cases[] = {
      {"fresh home", QByteArray(), 0, 0, InstallKeyOutcome::installed, k},
      {"other keys, loose modes", otherLines, 0755, 0644, InstallKeyOutcome::installed, otherLines + k},
      {"same key with options and another comment", "restrict,command=\"uptime\" " + prefix.toUtf8() + " old name\n",
       0700, 0600, InstallKeyOutcome::alreadyPresent, "restrict,command=\"uptime\" " + prefix.toUtf8() + " old name\n"},
      {"last line without line feed", other.publicLine.toUtf8(), 0700, 0600, InstallKeyOutcome::installed,
       other.publicLine.toUtf8() + "\n" + k},
      {"same key commented out", "# " + k, 0700, 0600, InstallKeyOutcome::installed, "# " + k + k},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    removeSshFolder(sshd);
    if (!c.existing.isNull()) {
      sshd.writeHomeFile(".ssh/authorized_keys", c.existing, c.fileMode);
      ASSERT_EQ(::chmod((sshd.home() + "/.ssh").toLocal8Bit().constData(), static_cast<mode_t>(c.folderMode)), 0);
    }
    EXPECT_EQ(runInstallScript(sshd, key.publicLine), (InstallKeyResult{c.outcome, std::nullopt}));
    EXPECT_EQ(sshd.readHomeFile(".ssh/authorized_keys"), c.after);
    EXPECT_EQ(sshd.homeFileMode(".ssh"), 0700);
    EXPECT_EQ(sshd.homeFileMode(".ssh/authorized_keys"), 0600);
    EXPECT_TRUE(canLogIn(sshd, key.privatePath)) << sshd.serverLog().toStdString();
    if (c.outcome == InstallKeyOutcome::installed) {
      EXPECT_EQ(runInstallScript(sshd, key.publicLine),
                (InstallKeyResult{InstallKeyOutcome::alreadyPresent, std::nullopt}));
      EXPECT_EQ(sshd.readHomeFile(".ssh/authorized_keys"), c.after);
    }
  }
}

TEST(InstallScriptOnSshd, ReportsWhyItCouldNotWrite) {
  TestSshServer sshd;
  QTemporaryDir dir;
  const KeyPair key = newKeyPair(dir, "key", "me");
  sshd.writeHomeFile(".ssh/authorized_keys/placeholder", "");  // a folder where the file belongs
  EXPECT_EQ(runInstallScript(sshd, key.publicLine),
            (InstallKeyResult{InstallKeyOutcome::failed, "cannot write " + sshd.home() + "/.ssh/authorized_keys"}));

  removeSshFolder(sshd);
  sshd.writeHomeFile(".ssh", "a file where the folder belongs");
  EXPECT_EQ(runInstallScript(sshd, key.publicLine),
            (InstallKeyResult{InstallKeyOutcome::failed, "cannot prepare " + sshd.home() + "/.ssh"}));
}

// Runs commands the way a user's terminal would reach the host: the system ssh client.
class SystemSshRunner : public RemoteCommandRunner {
 public:
  explicit SystemSshRunner(const TestSshServer& sshd) : sshd_(sshd) {}
  bool isConnected() const override { return true; }
  QCoro::Task<SshExecResult> exec(QString command, std::optional<QString> stdinText,
                                  std::chrono::milliseconds timeout) override {
    const SshRunResult run =
        sshd_.runAsUser(command, stdinText.value_or(QString()).toUtf8(), static_cast<int>(timeout.count()));
    if (run.exitCode < 0) throw TimeoutException();
    co_return SshExecResult{QString::fromUtf8(run.out), QString::fromUtf8(run.err), run.exitCode};
  }

 private:
  const TestSshServer& sshd_;
};

// Whatever the account's login shell: the script goes to sh on its standard input.
TEST(InstallScriptOnSshd, EngineInstallerPutsAVaultKeyOnTheHost) {
  for (const bool tcsh : {false, true}) {
    SCOPED_TRACE(tcsh ? "tcsh login shell" : "bash login shell");
    TestSshServer sshd(TestSshServer::Options{.tcshAccount = tcsh});
    QTemporaryDir dir;
    const KeyPair key = newKeyPair(dir, "key", "from the vault");
    const SshKeyItem item("k1", Timestamp::now(),
                          SshKeyItem::Fields{.label = "vault key", .publicKey = key.publicLine});
    SystemSshRunner session(sshd);
    EngineKeyInstaller installer;

    EXPECT_FALSE(canLogIn(sshd, key.privatePath));
    EXPECT_EQ(test::runTask(installer.install(item, session), std::chrono::seconds(60)),
              (KeyInstallResult{KeyInstallOutcome::installed, std::nullopt}));
    EXPECT_TRUE(canLogIn(sshd, key.privatePath));
    EXPECT_EQ(test::runTask(installer.install(item, session), std::chrono::seconds(60)),
              (KeyInstallResult{KeyInstallOutcome::alreadyPresent, std::nullopt}));
  }
}

}  // namespace
}  // namespace quorindal
