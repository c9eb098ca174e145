/*
 * Runs a private sshd on a loopback port for the life of one object, logged in to as a local
 * account that is locked for it. The constructor locks the account, empties its home, makes the
 * keys, sets up a PAM service if asked, then tries ports until sshd answers; a throw after the
 * lock passes through stop(), which the destructor calls too. The lock in lockFd_ is taken first
 * and released last, because killing the account's processes, emptying its home and writing its
 * keys file are only right while it is held. A positive pid_ means a child still to be reaped.
 */
#include "support/test_ssh_server.h"

#include "support/loopback_server_start.h"
#include "support/pam_test_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// An absolute path, because sshd executes itself again for connections and refuses to start from a
// relative one.
constexpr const char* kSshd = "/usr/sbin/sshd";
constexpr const char* kLockFolder = "/tmp/quorindal-test-users";
// Outside every home and /tmp: sshd's StrictModes wants each folder above a keys file
// to be writable by root only.
constexpr const char* kFixtureKeysFolder = "/run/quorindal-test-sshd";
// The names run from qdtest0 to qdtest7, so eight servers can run at once and a ninth waits in
// takeAccount.
constexpr int kAccounts = 8;
constexpr const char* kTcshAccount = "qdtcsh";
constexpr auto kAccountWait = 240s;  // under a test's 300 s limit, so the wait says why it failed
constexpr auto kStartWait = 5s;
// Attempts are spent only on ports lost to another program; other start failures throw at once.
constexpr int kStartAttempts = 5;

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(("test sshd: " + what).toStdString()); }

// Runs a program to its end and returns its output. Failing to start, taking over 30 s, crashing
// and a non-zero exit all throw, with the output so far in the message, which is why both channels
// are merged.
QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    fail(program + " " + arguments.join(' ') + " failed: " + QString::fromUtf8(process.readAll()));
  }
  return process.readAll();
}

// A missing file reads as empty, which lets the start loop poll sshd's log before the child has
// created it.
QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The default mode truncates; authorizeKey passes Append to keep what is there. The file is closed
// on return, so callers can change its owner and mode afterwards.
void writeFile(const QString& path, const QByteArray& content, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
  QFile file(path);
  if (!file.open(mode) || file.write(content) != content.size()) fail("cannot write " + path);
}

// Hashes the decoded second field of a line such as "ssh-ed25519 AAAA… comment". SHA-256 gives 32
// bytes, which are 44 Base64 characters with one "=" of padding, so 43 follow the prefix.
QString fingerprintOf(const QString& publicKeyLine) {
  const QStringList fields = publicKeyLine.split(' ', Qt::SkipEmptyParts);
  if (fields.size() < 2) fail("malformed public key " + publicKeyLine);
  const QByteArray blob = QByteArray::fromBase64(fields[1].toLatin1());
  return "SHA256:" +
         QString::fromLatin1(
             QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64(QByteArray::OmitTrailingEquals));
}

// Processes whose real or effective uid is `uid`, read from /proc.
std::vector<pid_t> processesOf(uid_t uid) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Names such as "self" or "meminfo" are not processes: strtol gives 0 for them or stops before
    // the end.
    if (pid <= 0 || *end != '\0') continue;
    // A process may end between the listing and this open; then no line is read and it is left
    // out.
    std::ifstream status(std::string("/proc/") + entry->d_name + "/status");
    std::string line;
    bool gone = false;  // zombies wait for their parent, killing them again changes nothing
    while (std::getline(status, line)) {
      // The kernel writes State before Uid, so `gone` is already settled when the Uid line
      // decides.
      if (line.rfind("State:", 0) == 0)
        gone = line.find('Z') != std::string::npos || line.find('X') != std::string::npos;
      if (line.rfind("Uid:", 0) != 0) continue;
      unsigned long real = 0, effective = 0;
      if (!gone && std::sscanf(line.c_str(), "Uid: %lu %lu", &real, &effective) == 2 &&
          (real == uid || effective == uid)) {
        found.push_back(static_cast<pid_t>(pid));
      }
      break;
    }
  }
  ::closedir(proc);
  return found;
}

// Ends what earlier tests left running as the account (tmux and screen servers, shells).
// Only called while this fixture holds the account's lock, so nothing else is using it.
void endProcessesOf(uid_t uid) {
  // Scans again after each round of kills, since a process may have forked before its signal
  // arrived. After 3 s it returns without an error, even if some are left.
  const auto deadline = SteadyClock::now() + 3s;
  for (auto pids = processesOf(uid); !pids.empty() && SteadyClock::now() < deadline; pids = processesOf(uid)) {
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    QThread::msleep(20);
  }
}

}  // namespace

TestSshServer::TestSshServer() : TestSshServer(Options{}) {}

TestSshServer::TestSshServer(const Options& options) {
  // Checked before anything is touched: changing owners, writing to /etc/pam.d and killing another
  // account's processes all need root.
  if (::geteuid() != 0) fail("the SSH tests run as root (they start sshd and use the qdtest accounts)");
  if (!dir_.isValid()) fail("no temporary folder");
  password_ = testAccountsPassword();
  takeAccount(options.tcshAccount);
  // A constructor that throws gets no destructor call, so the catch below has to clean up.
  // takeAccount stays outside because it holds no lock when it throws.
  try {
    resetAccount();
    generateKeys();
    sshdPath_ = QString::fromLatin1(kSshd);
    if (options.secondFactor) useSecondFactor();
    QString whyNot;
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
      // False means the port was lost and another try makes sense; tryStart throws for the rest,
      // which ends the loop.
      if (tryStart(options, &whyNot)) return;
    }
    fail("sshd did not start after " + QString::number(kStartAttempts) + " attempts:\n" + whyNot);
  } catch (...) {
    stop();
    throw;
  }
}

TestSshServer::~TestSshServer() { stop(); }

void TestSshServer::takeAccount(bool tcsh) {
  ::mkdir(kLockFolder, 0755);
  // Tries each account without blocking, then sleeps 100 ms and starts over, so whichever is
  // released first is taken. The kernel drops a lock when its holder dies, so a crashed test
  // program does not keep its account.
  const auto deadline = SteadyClock::now() + kAccountWait;
  QStringList names;
  if (tcsh) {
    names << QString::fromLatin1(kTcshAccount);
  } else {
    for (int i = 0; i < kAccounts; ++i) names << QStringLiteral("qdtest%1").arg(i);
  }
  // Tells "no account exists", which waiting cannot cure and which fails after the first pass,
  // from "all are busy".
  bool anyAccount = false;
  while (true) {
    for (const QString& name : names) {
      const passwd* entry = ::getpwnam(name.toLatin1().constData());
      if (!entry) continue;
      anyAccount = true;
      const QByteArray lockPath = QByteArray(kLockFolder) + "/" + name.toLatin1() + ".lock";
      // Close-on-exec matters: a flock belongs to the open file, so an sshd that inherited the
      // descriptor would keep the account locked after this process closed its own.
      const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) fail("cannot open " + QString::fromLatin1(lockPath));
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        user_ = name;
        uid_ = entry->pw_uid;
        gid_ = entry->pw_gid;
        home_ = QString::fromLocal8Bit(entry->pw_dir);
        return;
      }
      ::close(fd);
    }
    if (!anyAccount) fail("no test account " + names.join(", ") + ": run scripts/setup-test-user.sh as root");
    if (SteadyClock::now() >= deadline) fail("every test account stayed busy for 240 s");
    QThread::msleep(100);
  }
}

void TestSshServer::resetAccount() const {
  // Processes go first, as a live shell or tmux server could write into the home again while it is
  // being emptied.
  endProcessesOf(uid_);
  std::error_code ignored;
  // The sockets of tmux and screen lie outside the home, so emptying it would leave them to the
  // next test.
  std::filesystem::remove_all("/tmp/tmux-" + std::to_string(uid_), ignored);
  std::filesystem::remove_all("/run/screen/S-" + user_.toStdString(), ignored);

  const std::filesystem::path home = home_.toStdString();
  std::filesystem::create_directories(home, ignored);
  // Paths are collected before deleting, so the iterator never walks a folder that is changing.
  // The home itself stays.
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(home, ignored)) entries.push_back(entry.path());
  for (const auto& entry : entries) std::filesystem::remove_all(entry, ignored);  // links removed, not followed
  // Removal errors were ignored above; this check catches what they left. On an error is_empty
  // returns false, so an unreadable home fails too.
  if (!std::filesystem::is_empty(home, ignored)) fail("cannot empty " + home_);
  // StrictModes refuses keys below a home that group or others can write to, so owner and mode are
  // set again each time.
  if (::chown(home.c_str(), uid_, gid_) != 0 || ::chmod(home.c_str(), 0755) != 0) fail("cannot reset " + home_);
}

void TestSshServer::generateKeys() {
  const QString hostKey = dir_.filePath("host_ed25519");
  // An empty passphrase, since neither sshd nor the client in batch mode could answer a prompt for
  // one.
  run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", "", "-f", hostKey});
  hostPublicKey_ = QString::fromLatin1(readFile(hostKey + ".pub")).trimmed();
  hostKeyFingerprint_ = fingerprintOf(hostPublicKey_);

  clientKeyPath_ = dir_.filePath("client_ed25519");
  run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", "quorindal-test-fixture", "-f", clientKeyPath_});
  clientPublicKey_ = QString::fromLatin1(readFile(clientKeyPath_ + ".pub")).trimmed();

  ::mkdir(kFixtureKeysFolder, 0755);
  // Named after the account, so the account's lock also keeps two servers from sharing the file.
  fixtureKeysFile_ = QString::fromLatin1(kFixtureKeysFolder) + "/" + user_ + ".keys";
  writeFile(fixtureKeysFile_, clientPublicKey_.toLatin1() + "\n");
  ::chmod(fixtureKeysFile_.toLocal8Bit().constData(), 0644);
}

bool TestSshServer::tryStart(const Options& options, QString* whyNot) {
  // The port is only picked here and bound later by sshd, so another program can take it in
  // between; each attempt picks anew.
  port_ = freeLoopbackPort();
  const QString config = dir_.filePath("sshd_config");
  const QString log = dir_.filePath("sshd.log");
  // sshd keeps the first value it reads for a keyword, so the test's own lines go first.
  QStringList lines = options.extraConfig;
  // Two key files are read: the one in the home belongs to the test, the other lets runAsUser log
  // in whatever the test does to ~/.ssh. An extra LogLevel below INFO would hide the listening
  // line looked for further down.
  lines << QStringLiteral("ListenAddress 127.0.0.1:%1").arg(port_) << "HostKey " + dir_.filePath("host_ed25519")
        << "PidFile " + dir_.filePath("sshd.pid") << "UsePAM yes"
        << "PasswordAuthentication yes"
        << "KbdInteractiveAuthentication yes"
        << "PubkeyAuthentication yes"
        << "PermitEmptyPasswords no"
        << "AuthorizedKeysFile .ssh/authorized_keys " + fixtureKeysFile_ << "StrictModes yes"
        << "AllowTcpForwarding yes"
        << "AllowAgentForwarding yes"
        << "X11Forwarding no"
        << "PermitRootLogin no"
        << "AllowUsers " + user_ << "PrintMotd no"
        << "LogLevel VERBOSE"
        << "MaxStartups 100"
        << "MaxSessions 100"
        << "Subsystem sftp " + (options.sftpServer.isEmpty() ? QStringLiteral("internal-sftp") : options.sftpServer);
  writeFile(config, lines.join('\n').toUtf8() + "\n");

  // Everything the child needs is built before fork: only async-signal-safe calls after it.
  const std::string logPath = log.toStdString();
  const std::string configPath = config.toStdString();
  const std::string sshd = sshdPath_.toStdString();
  // With -D sshd stays in the foreground, so pid_ is the server itself; with -e it logs to
  // standard error, which the child points at the log file.
  std::vector<std::string> argStorage = {sshd, "-D", "-e", "-f", configPath};
  std::vector<char*> argv;
  // These pointers lead into argStorage, which must not change or go before execv.
  for (auto& arg : argStorage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  // The death signal set in the child fires when the thread that forked ends, so build the server
  // on a thread that outlives it.
  pid_ = ::fork();
  if (pid_ < 0) fail("fork failed");
  if (pid_ == 0) {
    const int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = ::open("/dev/null", O_RDWR);
    if (err < 0 || null < 0) ::_exit(126);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    // A test program that dies without its destructor still takes its server with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl sends no signal; the changed parent id reveals it.
    if (::getppid() != parent) ::_exit(0);
    ::execv(sshd.c_str(), argv.data());
    ::_exit(127);
  }

  const QByteArray listening = QStringLiteral("Server listening on 127.0.0.1 port %1.").arg(port_).toLatin1();
  int status = 0;
  // Reaps the child if it has ended. pid_ becomes -1 then, so stopServer cannot signal a process
  // that was given the same id later.
  const auto running = [&] {
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  };
  // A connection alone could reach another program on this port; the log line with the port number
  // shows that this sshd has it.
  const auto listens = [&] { return readFile(log).contains(listening); };
  if (waitUntilAccepting(port_, kStartWait, 10ms, running, listens)) return true;
  if (pid_ < 0) {
    const QByteArray output = readFile(log);
    if (output.contains("Bind to port") || output.contains("Address already in use") ||
        output.contains("Cannot bind any address")) {
      *whyNot = QString::fromUtf8(output);  // another program took the port meanwhile
      return false;
    }
    // The status is the raw wait value: a failed execv exits with 127 and shows as 32512, which is
    // 127 times 256.
    fail("sshd exited at start (status " + QString::number(status) + "):\n" + QString::fromUtf8(output));
  }
  const QByteArray output = readFile(log);
  stopServer();
  fail("sshd did not accept connections within 5 s:\n" + QString::fromUtf8(output));
}

// Asks with SIGTERM, then kills after 5 s, and reaps either way. It does nothing when no child is
// left, so it may be called again.
void TestSshServer::stopServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    const auto deadline = SteadyClock::now() + 5s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (SteadyClock::now() >= deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      QThread::msleep(5);
    }
    pid_ = -1;
  }
}

// sshd names its PAM service after the name it was started by: a link of that name to sshd
// runs it under a service file of this server's own.
void TestSshServer::useSecondFactor() {
  // The process id separates test programs and the counter separates servers within one: the
  // second in process 4120 gets a name ending in "-4120-2".
  static std::atomic<int> servers{0};
  pamService_ = QStringLiteral("/etc/pam.d/quorindal-test-sshd-%1-%2").arg(::getpid()).arg(++servers);
  const QString name = QFileInfo(pamService_).fileName();
  sshdPath_ = dir_.filePath(name);
  if (!QFile::link(QString::fromLatin1(kSshd), sshdPath_)) fail("cannot link sshd as " + sshdPath_);
  const QString record = dir_.filePath("second-factor-answers");
  // Both auth lines are "required", so the code is asked for even after a wrong password, and the
  // login fails only at the end.
  writeFile(pamService_, QStringLiteral("auth required pam_unix.so\n"
                                        "auth required %1 record=%2\n"
                                        "account required pam_permit.so\n"
                                        "session required pam_permit.so\n"
                                        "password required pam_deny.so\n")
                             .arg(QStringLiteral(QUORINDAL_TEST_SECOND_FACTOR_PAM), record)
                             .toUtf8());
}

QByteArray TestSshServer::secondFactorAnswers() const { return readFile(dir_.filePath("second-factor-answers")); }

void TestSshServer::stop() {
  // The server goes before the account's processes, so no new login can start more of them. Each
  // step checks whether its part was set up, so this also works on a half-built object.
  stopServer();
  if (!pamService_.isEmpty()) QFile::remove(pamService_);
  if (lockFd_ >= 0) {
    endProcessesOf(uid_);
    if (!fixtureKeysFile_.isEmpty()) QFile::remove(fixtureKeysFile_);
    ::close(lockFd_);  // releases the account
    lockFd_ = -1;
  }
}

void TestSshServer::chownToUser(const QString& path) const {
  if (::chown(path.toLocal8Bit().constData(), uid_, gid_) != 0) fail("cannot chown " + path);
}

void TestSshServer::writeHomeFile(const QString& relativePath, const QByteArray& content, int mode) {
  const QString path = home_ + "/" + relativePath;
  // Create and own each missing folder between the home and the file.
  QString folder = home_;
  const QStringList parts = relativePath.split('/', Qt::SkipEmptyParts);
  // Stops before the last part, which is the file: ".config/app/rc" creates ".config" and
  // ".config/app". Folders that exist keep their owner and mode.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    folder += "/" + parts[i];
    if (!QFileInfo::exists(folder)) {
      if (!QDir().mkdir(folder)) fail("cannot create " + folder);
      chownToUser(folder);
    }
  }
  writeFile(path, content);
  // The test runs as root, so a new file belongs to root until this.
  chownToUser(path);
  ::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode));
}

void TestSshServer::authorizeKey(const QString& publicKeyLine) {
  const QString folder = home_ + "/.ssh";
  if (!QFileInfo::exists(folder)) {
    QDir().mkdir(folder);
    chownToUser(folder);
  }
  ::chmod(folder.toLocal8Bit().constData(), 0700);
  const QString file = folder + "/authorized_keys";
  // Trimming and adding one newline keeps each key on its own line, whether or not the caller's
  // text ended with one.
  writeFile(file, publicKeyLine.trimmed().toUtf8() + "\n", QIODevice::WriteOnly | QIODevice::Append);
  chownToUser(file);
  ::chmod(file.toLocal8Bit().constData(), 0600);
}

QStringList TestSshServer::sshArguments() const {
  // Keeps the run independent of the machine: no client configuration, no other keys from an
  // agent, no remembered host keys, as each server has a new one, and an error instead of a
  // prompt.
  return {"-F",
          "/dev/null",
          "-i",
          clientKeyPath_,
          "-o",
          "IdentitiesOnly=yes",
          "-o",
          "StrictHostKeyChecking=no",
          "-o",
          "UserKnownHostsFile=/dev/null",
          "-o",
          "BatchMode=yes",
          "-o",
          "LogLevel=ERROR",
          "-o",
          "ConnectTimeout=10",
          "-p",
          QString::number(port_),
          user_ + "@" + host()};
}

SshRunResult TestSshServer::runAsUser(const QString& command, const QByteArray& input, int timeoutMs) const {
  QProcess ssh;
  // The "--" keeps ssh from reading a command that begins with a dash as an option of its own.
  ssh.start("ssh", sshArguments() << "--" << command);
  SshRunResult result;
  if (!ssh.waitForStarted(5000)) {
    result.err = "cannot start ssh";
    return result;
  }
  if (!input.isEmpty()) ssh.write(input);
  // Without this a remote command that reads its input to the end, such as cat, would hang until
  // the time-out.
  ssh.closeWriteChannel();
  // On a time-out exitCode stays -1, but the output so far is still returned. An exit code of 255
  // may come from ssh itself, for example after a refused login.
  if (!ssh.waitForFinished(timeoutMs)) {
    ssh.kill();
    ssh.waitForFinished(2000);
  } else if (ssh.exitStatus() == QProcess::NormalExit) {
    result.exitCode = ssh.exitCode();
  }
  result.out = ssh.readAllStandardOutput();
  result.err = ssh.readAllStandardError();
  return result;
}

QByteArray TestSshServer::readHomeFile(const QString& relativePath) const {
  return readFile(home_ + "/" + relativePath);
}

int TestSshServer::homeFileMode(const QString& relativePath) const {
  struct stat info {};
  // lstat reports a link itself, not its target. The mask drops the file type: 0100600 becomes
  // 0600.
  if (::lstat((home_ + "/" + relativePath).toLocal8Bit().constData(), &info) != 0) return -1;
  return static_cast<int>(info.st_mode & 07777);
}

QByteArray TestSshServer::serverLog() const { return readFile(dir_.filePath("sshd.log")); }

}  // namespace quorindal::test
