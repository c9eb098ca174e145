#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

namespace quorindal::test {

// What a command run over the system ssh client gave back.
struct SshRunResult {
  int exitCode = -1;  // -1 when ssh did not end normally (time-out, crash)
  QByteArray out;
  QByteArray err;
};

// A real OpenSSH server on a free 127.0.0.1 port, logged in to as one of the local test
// accounts qdtest0 … qdtest7, or qdtcsh on request (scripts/setup-test-user.sh), with the
// password kept for them on this machine. The account is held exclusively
// for the server's life (a lock file per account), so test programs running in parallel
// never share a home; its home is emptied at start. Password, keyboard-interactive and
// public-key logins work; TCP and agent forwarding are allowed. Needs root.
//
//   TestSshServer sshd;
//   sshd.authorizeKey(publicKeyLine);
//   auto run = sshd.runAsUser("cat ~/.ssh/authorized_keys");
//
// Throws std::runtime_error (with sshd's own output) when the server cannot start.
class TestSshServer {
 public:
  struct Options {
    QStringList extraConfig;  // further sshd_config lines, e.g. "PasswordAuthentication no"
    // The command of the sftp subsystem, "internal-sftp" when empty; e.g. "internal-sftp -P
    // posix-rename" for a server without that extension (sshd takes one Subsystem line only).
    QString sftpServer;
    // Log in as qdtcsh, whose login shell (tcsh) reads command lines unlike any POSIX shell.
    bool tcshAccount = false;
    // Keyboard-interactive asks, after the password, a second factor: one prompt, not echoed,
    // "Verification code: ", right only with kSecondFactorCode. Every answer it gets is kept
    // (secondFactorAnswers). The server runs under a PAM service of its own.
    bool secondFactor = false;
  };
  static constexpr const char* kSecondFactorCode = "424242";

  TestSshServer();
  explicit TestSshServer(const Options& options);
  ~TestSshServer();
  TestSshServer(const TestSshServer&) = delete;
  TestSshServer& operator=(const TestSshServer&) = delete;

  QString host() const { return QStringLiteral("127.0.0.1"); }
  quint16 port() const { return port_; }
  QString user() const { return user_; }
  QString password() const { return password_; }
  QString home() const { return home_; }
  uid_t uid() const { return uid_; }

  // The server's Ed25519 host key as an OpenSSH public key line, and its fingerprint
  // ("SHA256:" and unpadded Base64, as `ssh-keygen -l` prints it).
  QString hostPublicKey() const { return hostPublicKey_; }
  QString hostKeyFingerprint() const { return hostKeyFingerprint_; }

  // Appends a line to the user's ~/.ssh/authorized_keys (created with modes 700/600).
  void authorizeKey(const QString& publicKeyLine);

  // Runs a command as the user through the system ssh client with a key pair of the
  // fixture's own (authorized outside the user's home, so ~/.ssh stays the test's).
  SshRunResult runAsUser(const QString& command, const QByteArray& input = {}, int timeoutMs = 30000) const;

  // The private key file and public key line of that key pair, for tests that log in with it.
  QString clientKeyPath() const { return clientKeyPath_; }
  QString clientPublicKey() const { return clientPublicKey_; }

  // The system ssh arguments runAsUser uses, before the command.
  QStringList sshArguments() const;

  // Reads a file below the user's home ("" when missing); `relativePath` like ".ssh/authorized_keys".
  QByteArray readHomeFile(const QString& relativePath) const;
  // The permission bits of a path below the home (e.g. 0700), or -1 when it does not exist.
  int homeFileMode(const QString& relativePath) const;
  // Writes a file below the home as the user would own it (parents created, owned by the user).
  void writeHomeFile(const QString& relativePath, const QByteArray& content, int mode = 0644);

  // Everything sshd wrote to its standard error so far.
  QByteArray serverLog() const;
  // What the second factor's prompt was answered, one line per answer (Options::secondFactor).
  QByteArray secondFactorAnswers() const;

 private:
  void takeAccount(bool tcsh);
  void resetAccount() const;
  void generateKeys();
  void useSecondFactor();
  bool tryStart(const Options& options, QString* whyNot);
  void stopServer();
  void stop();
  void chownToUser(const QString& path) const;

  QTemporaryDir dir_;
  int lockFd_ = -1;
  QString user_, password_, home_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  quint16 port_ = 0;
  pid_t pid_ = -1;
  QString hostPublicKey_, hostKeyFingerprint_;
  QString clientKeyPath_, clientPublicKey_;
  QString fixtureKeysFile_;
  QString sshdPath_;    // sshd, or a link to it whose name is the PAM service
  QString pamService_;  // a file of /etc/pam.d made for this server, or empty
};

}  // namespace quorindal::test
