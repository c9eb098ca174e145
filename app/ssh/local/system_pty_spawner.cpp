#include "ssh/local/system_pty_spawner.h"

#include "ssh/local/system_pty_process.h"

#include <QDir>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pty.h>
#include <pwd.h>
#include <sys/ioctl.h>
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

// Everything the child needs is built before fork: after it, only async-signal-safe calls.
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

// Runs in the child: on any failure, the errno goes back through `report` and the child ends.
[[noreturn]] void runChild(const ChildPlan& plan, int report) {
  // The parent's ignored signals (SIGPIPE) and blocked ones would otherwise reach the shell.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Vault files and sockets of this process stay out of the shell.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  int failure[2] = {0, 0};  // step (0 working directory, 1 start), errno
  if (plan.directory && ::chdir(plan.directory->c_str()) != 0) {
    failure[1] = errno;
  } else {
    ::execve(plan.path.c_str(), plan.argv.data(), plan.envp.data());
    failure[0] = 1;
    failure[1] = errno;
  }
  (void)!::write(report, failure, sizeof failure);
  ::_exit(127);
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
  co_return start(columns, shell ? *shell : this->shell(), rows);
}

std::shared_ptr<PtyProcess> SystemPtySpawner::start(int columns, const LocalShell& shell, int rows) {
  if (shell.path.isEmpty()) throw PtyException(QStringLiteral("no shell to start"));
  const ChildPlan plan(shell);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) throw PtyException(errnoText("pipe", errno));

  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns > 0 ? columns : 0);
  size.ws_row = static_cast<unsigned short>(rows > 0 ? rows : 0);
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    throw PtyException(errnoText("forkpty", error));
  }
  if (pid == 0) {
    ::close(report[0]);
    runChild(plan, report[1]);
  }
  ::close(report[1]);

  // The report pipe closes on a successful exec; otherwise it carries the child's errno.
  int failure[2] = {0, 0};
  ssize_t got;
  do {
    got = ::read(report[0], failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);

  ::fcntl(master, F_SETFD, ::fcntl(master, F_GETFD) | FD_CLOEXEC);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  auto process = std::make_shared<SystemPtyProcess>(pid, master, clock_);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    process.reset();  // reaps the failed child
    const bool directory = failure[0] == 0;
    throw PtyException(errnoText(directory ? "working directory" : "start", failure[1]) + QStringLiteral(" (") +
                       (directory ? shell.home.value_or(QString()) : shell.path) + QStringLiteral(")"));
  }
  return process;
}

}  // namespace quorindal
