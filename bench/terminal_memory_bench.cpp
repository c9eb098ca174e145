// Memory with one local terminal open, as a user runs it: the quorindal program under Xvfb
// (openbox), its vault unlocked from the keyboard and one local terminal opened with
// Ctrl+Shift+T, beside alacritty with one bash, in the same run, the order alternated. Each
// one's RSS and PSS (smaps_rollup) once it has idled a while after its shell started; the
// shell itself is counted on neither side (nor the tmux that holds ours, printed apart). QUORINDAL_BENCH_SMAPS=<folder>
// keeps each side's /proc/<pid>/smaps of the last round there, for an account per mapping (and a picture of the screen
// where the program's terminal did not come).
#include "bench_support.h"
#include "e2e/e2e_desktop.h"
#include "support/fake_quick_unlock_store.h"
#include "support/run_task.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <csignal>

#include <sys/stat.h>

using namespace quorindal;
using namespace std::chrono_literals;

namespace {

const QString kPassword = QStringLiteral("bench password");
constexpr auto kIdle = 4s;

// Kibibytes of one of /proc/<pid>/status's or smaps_rollup's lines ("VmRSS", "Pss").
long long kibOf(qint64 pid, const char* file, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
  }
  return -1;
}

// The children of a process (its threads' children together).
std::vector<qint64> childrenOf(qint64 pid) {
  std::vector<qint64> children;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks.filePath(task) + "/children");
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : file.readAll().split(' ')) {
      if (!child.trimmed().isEmpty()) children.push_back(child.trimmed().toLongLong());
    }
  }
  return children;
}

QByteArray commandOf(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
  return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A child that holds a terminal's shell: the shell itself, or a tmux client whose server runs it.
bool holdsAShell(qint64 pid) {
  const QByteArray command = commandOf(pid);
  return command == "bash" || command == "sh" || command.startsWith("tmux");
}

// The children of a process that hold a terminal's shell.
int shellsOf(qint64 pid) {
  const std::vector<qint64> children = childrenOf(pid);
  return int(std::count_if(children.begin(), children.end(), holdsAShell));
}

struct Memory {
  double rssMiB = 0;
  double pssMiB = 0;
};

Memory memoryOf(qint64 pid) {
  return {double(kibOf(pid, "status", "VmRSS")) / 1024, double(kibOf(pid, "smaps_rollup", "Pss")) / 1024};
}

// The process's own memory; any helper process it started besides the terminal's is added, so
// that neither side hides memory in a child.
Memory ownMemoryOf(qint64 pid) {
  Memory memory = memoryOf(pid);
  for (qint64 child : childrenOf(pid)) {
    if (holdsAShell(child)) continue;
    const Memory more = memoryOf(child);
    memory.rssMiB += more.rssMiB;
    memory.pssMiB += more.pssMiB;
  }
  return memory;
}

// The server of the program's tmux (its local terminals run their shells there where tmux is
// installed), or none.
std::optional<qint64> tmuxServer() {
  QProcess tmux;
  tmux.start("tmux", {"-L", "quorindal", "display-message", "-p", "#{pid}"});
  if (!tmux.waitForFinished(5000) || tmux.exitCode() != 0) return std::nullopt;
  bool number = false;
  const qint64 pid = tmux.readAllStandardOutput().trimmed().toLongLong(&number);
  return number ? std::optional(pid) : std::nullopt;
}

void keepSmaps(qint64 pid, const QString& name) {
  const QString folder = qEnvironmentVariable("QUORINDAL_BENCH_SMAPS");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  // Read, not copied: a file of /proc says its size is 0.
  QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
  QFile kept(folder + "/" + name);
  if (smaps.open(QIODevice::ReadOnly) && kept.open(QIODevice::WriteOnly | QIODevice::Truncate))
    kept.write(smaps.readAll());
}

// A fresh user's folders on the desktop's display, the shell bash, no widget map (the program
// writes none unless asked).
QProcessEnvironment userEnvironment(const test::E2eDesktop& desk) {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (const char* gone : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP",
                           "XDG_SESSION_TYPE", "SESSION_MANAGER", "LD_PRELOAD"}) {
    e.remove(gone);
  }
  const QString home = desk.home();
  e.insert("DISPLAY", desk.display());
  e.insert("HOME", home);
  e.insert("XDG_DATA_HOME", home + "/data");
  e.insert("XDG_CONFIG_HOME", home + "/config");
  e.insert("XDG_CACHE_HOME", home + "/cache");
  e.insert("XDG_RUNTIME_DIR", home + "/runtime");
  e.insert("LANG", "C.UTF-8");
  e.insert("SHELL", "/bin/bash");
  e.insert("QUORINDAL_TRACE_START", "1");
  return e;
}

void end(QProcess& process) {
  process.terminate();
  if (!process.waitForFinished(5000)) process.kill();
  process.waitForFinished(2000);
}

// The program on its unlock screen, unlocked from the keyboard, then one local terminal; its
// memory once the shell has run a while, and that of the tmux holding its shell if any. None
// when a step did not come.
std::optional<Memory> oursWithOneTerminal(test::E2eDesktop& desk, Memory& tmux) {
  const std::optional<qint64> serverBefore = tmuxServer();
  QProcess program;
  program.setProcessEnvironment(userEnvironment(desk));
  program.start(QStringLiteral(QUORINDAL_PROGRAM), {});
  QByteArray said;
  const bool painted = test::waitUntil(
      [&] {
        program.waitForReadyRead(5);
        said += program.readAllStandardError();
        return said.contains("first frame");
      },
      30s);
  if (!painted || !desk.waitForWindow(10s)) {
    end(program);
    return std::nullopt;
  }
  desk.focusWindow();
  desk.type(kPassword);
  desk.key("Return");
  // Ctrl+Shift+T opens a terminal once the shell is there; asked again only while none came.
  const bool opened = test::waitUntil(
      [&] {
        if (shellsOf(program.processId()) > 0) return true;
        desk.key("ctrl+shift+t");
        return test::waitUntil([&] { return shellsOf(program.processId()) > 0; }, 2s);
      },
      60s);
  if (!opened) {
    // What the screen showed instead, for whoever looks into it.
    const QString folder = qEnvironmentVariable("QUORINDAL_BENCH_SMAPS");
    if (!folder.isEmpty()) desk.screenshot(folder + "/no-terminal.png");
    end(program);
    return std::nullopt;
  }
  QThread::sleep(std::chrono::seconds(kIdle).count());
  const bool one = shellsOf(program.processId()) == 1;
  const Memory memory = ownMemoryOf(program.processId());
  const std::optional<qint64> server = tmuxServer();
  if (server) tmux = memoryOf(*server);
  keepSmaps(program.processId(), QStringLiteral("quorindal.smaps"));
  end(program);
  // A tmux server this round started goes with it.
  if (server && server != serverBefore) ::kill(pid_t(*server), SIGTERM);
  if (!one) return std::nullopt;
  return memory;
}

// alacritty with no configuration of the user's and one bash.
std::optional<Memory> alacrittyWithOneBash(const test::E2eDesktop& desk) {
  QProcess alacritty;
  alacritty.setProcessEnvironment(userEnvironment(desk));
  alacritty.start(QStringLiteral("alacritty"), {"--config-file", "/dev/null"});
  if (!alacritty.waitForStarted(10000) || !test::waitUntil([&] { return shellsOf(alacritty.processId()) == 1; }, 30s)) {
    end(alacritty);
    return std::nullopt;
  }
  QThread::sleep(std::chrono::seconds(kIdle).count());
  const Memory memory = ownMemoryOf(alacritty.processId());
  keepSmaps(alacritty.processId(), QStringLiteral("alacritty.smaps"));
  end(alacritty);
  return memory;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_OneLocalTerminalBesideAlacritty(benchmark::State& state) {
  bench::ensureApplication();
  if (QStandardPaths::findExecutable("alacritty").isEmpty()) return state.SkipWithError("alacritty is needed");
  if (!test::missingDesktopTools().filter(QRegularExpression("^(Xvfb|openbox|xdotool|xwininfo)$")).isEmpty())
    return state.SkipWithError("Xvfb, openbox, xdotool and xwininfo are needed");
  QTemporaryDir home;
  for (const char* sub : {"data/quorindal", "config", "cache", "runtime"}) QDir().mkpath(home.filePath(sub));
  ::chmod(QFile::encodeName(home.filePath("data/quorindal")).constData(), 0700);
  {
    test::FakeQuickUnlockStore quickUnlock;
    FileVaultStore store(home.filePath("data/quorindal"), QStringLiteral("vault.json"));
    LocalVault vault(QStringLiteral("bench"), quickUnlock, QStringLiteral("unlock"), store, Clock::system());
    bench::run(vault.init());
    bench::run(vault.create(kPassword));
  }
  test::E2eDesktop desk(home.path(), qEnvironmentVariable("QUORINDAL_BENCH_DISPLAY"), QSize(1400, 900));
  if (!desk.ready()) return state.SkipWithError("Xvfb did not start");
  std::vector<double> tmuxRss, oursRss, oursPss, theirsRss, theirsPss, rssRatios, pssRatios;
  int round = 0;
  for (auto _ : state) {
    std::optional<Memory> ours, theirs;
    Memory tmux;
    if (round++ % 2 == 0) {
      ours = oursWithOneTerminal(desk, tmux);
      theirs = alacrittyWithOneBash(desk);
    } else {
      theirs = alacrittyWithOneBash(desk);
      ours = oursWithOneTerminal(desk, tmux);
    }
    if (!ours) return state.SkipWithError("the program did not open one local terminal");
    if (!theirs) return state.SkipWithError("alacritty did not start its bash");
    tmuxRss.push_back(tmux.rssMiB);
    oursRss.push_back(ours->rssMiB);
    oursPss.push_back(ours->pssMiB);
    theirsRss.push_back(theirs->rssMiB);
    theirsPss.push_back(theirs->pssMiB);
    rssRatios.push_back(ours->rssMiB / theirs->rssMiB);
    pssRatios.push_back(ours->pssMiB / theirs->pssMiB);
  }
  const auto range = [&](const char* name, const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    state.counters[std::string(name)] = median(values);
    state.counters[std::string(name) + "_min"] = *low;
    state.counters[std::string(name) + "_max"] = *high;
  };
  range("ours_rss_MiB", oursRss);
  range("ours_pss_MiB", oursPss);
  range("alacritty_rss_MiB", theirsRss);
  range("alacritty_pss_MiB", theirsPss);
  range("rss_ratio", rssRatios);
  state.counters["tmux_rss_MiB"] = median(tmuxRss);
  range("pss_ratio", pssRatios);
}
BENCHMARK(BM_OneLocalTerminalBesideAlacritty)->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace
