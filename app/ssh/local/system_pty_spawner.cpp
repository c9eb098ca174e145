#include "ssh/local/system_pty_spawner.h"

#include "core/worker.h"
#include "ssh/local/system_pty_process.h"

#include <QCoroFuture>
#include <QDir>
#include <QFuture>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quorindal {
namespace {

QString errnoText(const char* step, int error) {
  return QStringLiteral("%1: %2").arg(QString::fromLatin1(step), QString::fromLocal8Bit(std::strerror(error)));
}

QString realHome() {
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
    return QString::fromLocal8Bit(entry->pw_dir);
  }
  return QDir::homePath();
}

// The child's command line and environment as execve takes them.
struct ChildPlan {
  std::string path;
  std::vector<std::string> argStrings;
  std::vector<std::string> envStrings;
  std::optional<std::string> directory;
  std::vector<char*> argv;
  std::vector<char*> envp;

  explicit ChildPlan(const LocalShell& shell) : path(shell.path.toStdString()) {
    argStrings.push_back(path);
    for (const QString& arg : shell.args) argStrings.push_back(arg.toStdString());
    for (const auto& [name, value] : shell.environment) envStrings.push_back((name + u'=' + value).toStdString());
    if (shell.home && !shell.home->isEmpty()) directory = shell.home->toStdString();
    for (auto& arg : argStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto& entry : envStrings) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }
};

// The errno chdir() into `directory` would give, or 0.
int directoryError(const std::string& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  return ::access(directory.c_str(), X_OK) == 0 ? 0 : errno;
}

// The pseudo-terminal's controller side, non-blocking and closed on exec, with the slave's name.
struct PtyPair {
  int master = -1;
  std::string slaveName;
};

PtyPair openPty(int columns, int rows) {
  PtyPair pair;
  pair.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (pair.master < 0) throw PtyException(errnoText("posix_openpt", errno));
  char name[128];
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns > 0 ? columns : 0);
  size.ws_row = static_cast<unsigned short>(rows > 0 ? rows : 0);
  if (::grantpt(pair.master) != 0 || ::unlockpt(pair.master) != 0 || ::ptsname_r(pair.master, name, sizeof name) != 0 ||
      ::ioctl(pair.master, TIOCSWINSZ, &size) != 0) {
    const int error = errno;
    ::close(pair.master);
    throw PtyException(errnoText("pseudo-terminal", error));
  }
  pair.slaveName = name;
  return pair;
}

// posix_spawn's attributes and file actions, released with it.
struct SpawnSetup {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;

  SpawnSetup(const std::string& slaveName, const std::optional<std::string>& directory) {
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_init(&actions);
    // A session of its own, so that the terminal it opens next becomes its controlling
    // terminal and its process group the terminal's foreground group (job control, Ctrl+C).
    // The parent's ignored signals (SIGPIPE) and blocked ones would otherwise reach the shell.
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slaveName.c_str(), O_RDWR, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
    if (directory) ::posix_spawn_file_actions_addchdir_np(&actions, directory->c_str());
    // Vault files and sockets of this process stay out of the shell.
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A shell started on a new pseudo-terminal: the child's id and the controller side.
struct LaunchedShell {
  pid_t pid = -1;
  int master = -1;
};

// Safe on any thread; throws PtyException.
LaunchedShell launchShell(int columns, const LocalShell& shell, int rows) {
  if (shell.path.isEmpty()) throw PtyException(QStringLiteral("no shell to start"));
  const ChildPlan plan(shell);
  const PtyPair pty = openPty(columns, rows);
  // posix_spawn, not fork: copying this large process's page tables stalled the caller for
  // more than a frame; the child shares the memory only until it runs the shell.
  const SpawnSetup setup(pty.slaveName, plan.directory);
  pid_t pid = -1;
  const int error =
      ::posix_spawn(&pid, plan.path.c_str(), &setup.actions, &setup.attributes, plan.argv.data(), plan.envp.data());
  if (error != 0) {
    ::close(pty.master);
    if (plan.directory) {
      if (const int directory = directoryError(*plan.directory)) {
        throw PtyException(errnoText("working directory", directory) + QStringLiteral(" (") +
                           shell.home.value_or(QString()) + QStringLiteral(")"));
      }
    }
    throw PtyException(errnoText("start", error) + QStringLiteral(" (") + shell.path + QStringLiteral(")"));
  }
  ::fcntl(pty.master, F_SETFL, ::fcntl(pty.master, F_GETFL) | O_NONBLOCK);
  return {pid, pty.master};
}

}  // namespace

SystemPtySpawner::SystemPtySpawner(Clock& clock) : clock_(clock) {}

LocalShell SystemPtySpawner::shell() {
  if (!shell_) {
    std::map<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& name : system.keys()) environment[name] = system.value(name);
    shell_ = LocalShell::resolve(environment, realHome());
  }
  return *shell_;
}

QCoro::Task<std::shared_ptr<PtyProcess>> SystemPtySpawner::spawn(int columns, std::optional<LocalShell> shell,
                                                                 int rows) {
  // The caller's thread waits for nothing: the shell is started on a worker, which posix_spawn
  // holds until the child has run the shell's program (long on a busy machine).
  const LocalShell chosen = shell ? *shell : this->shell();
  const LifetimeGuard guard = life_.guard();
  QFuture<LaunchedShell> launching =
      runOnWorker<LaunchedShell>([columns, chosen, rows] { return launchShell(columns, chosen, rows); });
  const LaunchedShell launched = co_await launching;
  if (guard.gone()) {
    // The spawner (and the clock it times endings with) went meanwhile: the shell must not
    // outlive it.
    ::kill(launched.pid, SIGKILL);
    while (::waitpid(launched.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    ::close(launched.master);
    throw PtyException(QStringLiteral("the terminal went away while its shell started"));
  }
  co_return std::make_shared<SystemPtyProcess>(launched.pid, launched.master, clock_);
}

std::shared_ptr<PtyProcess> SystemPtySpawner::start(int columns, const LocalShell& shell, int rows) {
  const LaunchedShell launched = launchShell(columns, shell, rows);
  return std::make_shared<SystemPtyProcess>(launched.pid, launched.master, clock_);
}

}  // namespace quorindal
