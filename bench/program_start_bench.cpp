// The quorindal program under Xvfb: from its start to its first painted frame (the unlock screen
// of a device that holds a vault) beside a bare Qt Widgets window started the same way (and
// beside itself with the libraries it loads on first use preloaded, as when it linked them), its
// memory once it idles there, and a second launch: until it has handed over and ended, and until
// the window hidden by its close button is shown again. The start is also timed in a desktop's
// login session (a session bus with an unlocked Secret Service), where the keychain answers.

#include "bench_support.h"
#include "support/fake_quick_unlock_store.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <xcb/xcb.h>

using namespace quorindal;

namespace {

// The first line a started process writes on its standard output, trimmed; what came within ten
// seconds if no line ends by then.
QByteArray firstLineWritten(QProcess& process) {
  QByteArray written;
  QElapsedTimer clock;
  clock.start();
  while (!written.contains('\n') && clock.elapsed() < 10000) {
    process.waitForReadyRead(100);
    written += process.readAllStandardOutput();
  }
  return written.trimmed();
}

// An X server of our own on a free display (or on QUORINDAL_BENCH_DISPLAY's, e.g. ":38", on a
// machine where each user keeps to one), for the whole run.
class Xvfb {
 public:
  Xvfb() {
    const QString wanted = qEnvironmentVariable("QUORINDAL_BENCH_DISPLAY");
    if (!wanted.isEmpty()) {
      process_.start("Xvfb", {wanted, "-noreset", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
      if (process_.waitForStarted(5000) && !process_.waitForFinished(1000)) display_ = wanted;
      return;
    }
    process_.start("Xvfb", {"-displayfd", "1", "-noreset", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!process_.waitForStarted(5000)) return;
    bool ok = false;
    const int number = firstLineWritten(process_).toInt(&ok);
    if (ok) display_ = QStringLiteral(":%1").arg(number);
  }
  ~Xvfb() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
  }
  const QString& display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

// A user's folders, with a locked vault in them: the program opens on its unlock screen.
class Home {
 public:
  Home() {
    for (const char* sub : {"home", "data/quorindal", "config"}) QDir().mkpath(dir_.filePath(sub));
    ::chmod(QFile::encodeName(dir_.filePath("data/quorindal")).constData(), 0700);
    test::FakeQuickUnlockStore quickUnlock;
    FileVaultStore store(dir_.filePath("data/quorindal"), QStringLiteral("vault.json"));
    LocalVault vault(QStringLiteral("bench"), quickUnlock, QStringLiteral("unlock"), store, Clock::system());
    bench::run(vault.init());
    bench::run(vault.create(QStringLiteral("bench password")));
  }
  QProcessEnvironment environment(const QString& display) const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove("QT_QPA_PLATFORM");
    e.remove("WAYLAND_DISPLAY");
    e.insert("DISPLAY", display);
    e.insert("HOME", dir_.filePath("home"));
    e.insert("XDG_DATA_HOME", dir_.filePath("data"));
    e.insert("XDG_CONFIG_HOME", dir_.filePath("config"));
    e.insert("XDG_RUNTIME_DIR", runtime_.path());
    e.insert("QUORINDAL_TRACE_START", "1");
    return e;
  }

 private:
  static QString runtimeTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    const QString parent = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return parent + QStringLiteral("/quorindal-bench-runtime-XXXXXX");
  }

  QTemporaryDir dir_;
  // A desktop's runtime folder (/run/user/<uid>) is in memory, so the single-instance lock and
  // socket are made there without a disk's wait: this one is too where the machine has /dev/shm.
  // QTemporaryDir makes it owner-only, as the program requires.
  QTemporaryDir runtime_{runtimeTemplate()};
};

// A desktop's login session for the programs started: a session bus of our own, with GNOME
// Keyring's Secret Service on it, unlocked as a login unlocks it. The program's keychain talks to
// it, and Qt's accessibility bridge (the bare window's too) registers on the bus.
class DesktopSession {
 public:
  explicit DesktopSession(const QProcessEnvironment& environment) {
    bus_.setProcessEnvironment(environment);
    bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(5000)) return;
    QProcessEnvironment withBus = environment;
    withBus.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(firstLineWritten(bus_)));
    keyring_.setProcessEnvironment(withBus);
    QElapsedTimer clock;
    clock.start();
    keyring_.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_.waitForStarted(5000)) return;
    // Its password, as a login hands it over; written before the channel closes.
    keyring_.write("bench keyring password");
    keyring_.waitForBytesWritten(5000);
    keyring_.closeWriteChannel();
    // Ready once it holds the Secret Service's name (before, the bus would start a locked one).
    while (clock.elapsed() < 10000) {
      QProcess ask;
      ask.setProcessEnvironment(withBus);
      ask.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                              "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"});
      if (ask.waitForFinished(2000) && ask.readAllStandardOutput().contains("boolean true")) {
        environment_ = withBus;
        return;
      }
      QThread::msleep(20);
    }
  }
  ~DesktopSession() {
    for (QProcess* process : {&keyring_, &bus_}) {
      process->terminate();
      if (!process->waitForFinished(3000)) process->kill();
    }
  }
  // None when the bus or the keyring could not be started.
  const std::optional<QProcessEnvironment>& environment() const { return environment_; }

 private:
  QProcess bus_;
  QProcess keyring_;
  std::optional<QProcessEnvironment> environment_;
};

Xvfb& xvfb() {
  static Xvfb server;
  return server;
}

// Starts `program` and waits for "first frame" on its standard error; the seconds it took.
std::optional<double> untilFirstFrame(QProcess& process, const QString& program, const QStringList& arguments,
                                      const QProcessEnvironment& environment, QByteArray* saidOut = nullptr) {
  process.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  process.start(program, arguments);
  QByteArray said;
  while (clock.elapsed() < 30000) {
    process.waitForReadyRead(5);
    said += process.readAllStandardError();
    if (saidOut) *saidOut = said;
    if (said.contains("first frame")) return double(clock.nsecsElapsed()) / 1e9;
    if (process.state() == QProcess::NotRunning) break;
  }
  return std::nullopt;
}

void end(QProcess& process) {
  process.terminate();
  if (!process.waitForFinished(5000)) process.kill();
  process.waitForFinished(2000);
}

// Kibibytes of one of /proc/<pid>/status's or smaps_rollup's lines ("VmRSS", "Pss").
long long kibOf(qint64 pid, const char* file, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
  }
  return -1;
}

// The comparison: a bare QWidget window (bare_window_probe.cpp).
void BM_BareWindowFirstFrame(benchmark::State& state) {
  bench::ensureApplication();
  if (xvfb().display().isEmpty()) return state.SkipWithError("Xvfb is needed");
  Home home;
  long long rss = 0;
  for (auto _ : state) {
    QProcess process;
    const auto took =
        untilFirstFrame(process, QStringLiteral(BARE_WINDOW_PROBE), {}, home.environment(xvfb().display()));
    if (!took) return state.SkipWithError("the bare window painted nothing");
    state.SetIterationTime(*took);
    rss = kibOf(process.processId(), "status", "VmRSS");
    end(process);
  }
  state.counters["rss_MiB"] = double(rss) / 1024;
}

void BM_ProgramFirstFrameAndIdleMemory(benchmark::State& state) {
  bench::ensureApplication();
  if (xvfb().display().isEmpty()) return state.SkipWithError("Xvfb is needed");
  Home home;
  long long rss = 0;
  long long pss = 0;
  for (auto _ : state) {
    QProcess process;
    const auto took =
        untilFirstFrame(process, QStringLiteral(QUORINDAL_PROGRAM), {}, home.environment(xvfb().display()));
    if (!took) return state.SkipWithError("the program painted nothing");
    state.SetIterationTime(*took);
    state.PauseTiming();
    QThread::msleep(3000);  // idle on the unlock screen
    rss = kibOf(process.processId(), "status", "VmRSS");
    pss = kibOf(process.processId(), "smaps_rollup", "Pss");
    end(process);
    state.ResumeTiming();
  }
  state.counters["idle_rss_MiB"] = double(rss) / 1024;
  state.counters["idle_pss_MiB"] = double(pss) / 1024;
}

// What the scheduler has run a process's live threads for so far, in milliseconds: a figure that
// other work on a shared machine does not stretch as it does the wall time. A thread that has
// ended is not in it (the launcher's fontconfig set-up has by the first frame, about 28M
// instructions: count them with callgrind).
double cpuMsOf(qint64 pid) {
  double ns = 0;
  const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks.filePath(task) + "/schedstat");
    if (file.open(QIODevice::ReadOnly)) ns += file.readAll().split(' ').first().toDouble();
  }
  return ns / 1e6;
}

// The program's traced steps ("quorindal: <step> after <n> ms") added to `steps`, by name.
void addSteps(const QByteArray& said, std::map<std::string, std::vector<double>>& steps) {
  static const QRegularExpression line(QStringLiteral("^quorindal: (.+) after ([0-9.]+) ms$"),
                                       QRegularExpression::MultilineOption);
  for (auto match = line.globalMatch(QString::fromUtf8(said)); match.hasNext();) {
    const QRegularExpressionMatch step = match.next();
    steps[step.captured(1).replace(u' ', u'_').toStdString()].push_back(step.captured(2).toDouble());
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The program and the bare window in one run, the order alternated; the ratio is of the
// medians. The bare window (the goal's anchor) pays the loader for Qt Widgets and its
// dependencies, the connection to the display and one painted frame; it draws no text, so it pays
// no font set-up. Beside it, for information, the same window showing one line of text in a label:
// it also pays fontconfig's first set-up (its configuration under /etc/fonts, its caches), Qt's
// font database filled from fontconfig, a first font matched and loaded, and the text shaped
// (HarfBuzz) and drawn; the program pays these too, for its own fonts and more sizes. Then the
// same window showing the unlock screen's own text in its six faces: the floor of any window that
// draws that screen's text, whatever else it does. Beside them,
// the program with libraries it loads only on first use put in before it
// starts (LD_PRELOAD), as when it linked them: Qt WebEngine, whose own constructor then has the
// application make the shared OpenGL context (Mesa, LLVM, their threads) at its start,
// libpq with MariaDB's client (GnuTLS, LDAP, SASL, Kerberos), and QScintilla (QtPrintSupport).
// range(0): 1 runs them all in a desktop's login session (DesktopSession), where the program's
// keychain answers over D-Bus as on a user's desktop.
void BM_ProgramFirstFrameBesideBareWindow(benchmark::State& state) {
  bench::ensureApplication();
  if (xvfb().display().isEmpty()) return state.SkipWithError("Xvfb is needed");
  Home home;
  std::optional<DesktopSession> desktop;
  if (state.range(0)) desktop.emplace(home.environment(xvfb().display()));
  if (desktop && !desktop->environment()) return state.SkipWithError("a session bus and GNOME Keyring are needed");
  const QProcessEnvironment environment = desktop ? *desktop->environment() : home.environment(xvfb().display());
  const auto preloading = [&](const char* libraries) {
    QProcessEnvironment e = environment;
    e.insert("LD_PRELOAD", QString::fromUtf8(libraries));
    return e;
  };
  const struct {
    const char* program;
    QProcessEnvironment environment;
    QStringList arguments;
  } runs[] = {
      {QUORINDAL_PROGRAM, environment, {}},
      {BARE_WINDOW_PROBE, environment, {}},
      {BARE_WINDOW_PROBE, environment, {QStringLiteral("--text")}},
      {BARE_WINDOW_PROBE, environment, {QStringLiteral("--screen-text")}},
      {QUORINDAL_PROGRAM, preloading("libQt6WebEngineWidgets.so.6"), {}},
      {QUORINDAL_PROGRAM, preloading("libpq.so.5 libmariadb.so.3"), {}},
      {QUORINDAL_PROGRAM, preloading("libqscintilla2_qt6.so.15"), {}},
  };
  constexpr int kRuns = int(std::size(runs));
  std::vector<double> took[kRuns];
  std::vector<double> cpu[kRuns];
  std::map<std::string, std::vector<double>> steps;  // the program's own, from its launcher's start
  int round = 0;
  std::string failed;
  for (auto _ : state) {
    // They take turns at going first.
    std::optional<double> now[kRuns];
    for (int turn = 0; turn < kRuns; ++turn) {
      const int which = (round + turn) % kRuns;
      QProcess process;
      QByteArray said;
      now[which] = untilFirstFrame(process, QString::fromUtf8(runs[which].program), runs[which].arguments,
                                   runs[which].environment, &said);
      if (which == 0) addSteps(said, steps);
      if (!now[which]) {
        failed = QStringLiteral("%1 %2 (LD_PRELOAD=%3) painted nothing (%4, exit %5); it said: %6")
                     .arg(QString::fromUtf8(runs[which].program), runs[which].arguments.join(u' '),
                          runs[which].environment.value("LD_PRELOAD"),
                          process.state() == QProcess::NotRunning ? QStringLiteral("ended") : QStringLiteral("running"))
                     .arg(process.exitCode())
                     .arg(QString::fromUtf8(said.right(600)))
                     .toStdString();
      }
      if (now[which]) cpu[which].push_back(cpuMsOf(process.processId()));
      end(process);
    }
    ++round;
    for (int which = 0; which < kRuns; ++which) {
      if (!now[which]) return state.SkipWithError(failed.c_str());
      took[which].push_back(*now[which] * 1000);
    }
    state.SetIterationTime(*now[0]);
  }
  const std::vector<double>& ours = took[0];
  const std::vector<double>& bare = took[1];
  const auto [oursLow, oursHigh] = std::minmax_element(ours.begin(), ours.end());
  const auto [bareLow, bareHigh] = std::minmax_element(bare.begin(), bare.end());
  state.counters["ours_median_ms"] = median(ours);
  state.counters["ours_min_ms"] = *oursLow;
  state.counters["ours_max_ms"] = *oursHigh;
  state.counters["bare_median_ms"] = median(bare);
  state.counters["bare_min_ms"] = *bareLow;
  state.counters["bare_max_ms"] = *bareHigh;
  state.counters["ratio_of_medians"] = median(ours) / median(bare);
  const auto [oursCpuLow, oursCpuHigh] = std::minmax_element(cpu[0].begin(), cpu[0].end());
  state.counters["ours_cpu_median_ms"] = median(cpu[0]);
  state.counters["ours_cpu_min_ms"] = *oursCpuLow;
  state.counters["ours_cpu_max_ms"] = *oursCpuHigh;
  state.counters["bare_cpu_median_ms"] = median(cpu[1]);
  state.counters["cpu_ratio_of_medians"] = median(cpu[0]) / median(cpu[1]);
  state.counters["bare_text_median_ms"] = median(took[2]);
  state.counters["bare_text_cpu_median_ms"] = median(cpu[2]);
  state.counters["ratio_to_bare_text"] = median(ours) / median(took[2]);
  state.counters["bare_screen_text_median_ms"] = median(took[3]);
  state.counters["bare_screen_text_cpu_median_ms"] = median(cpu[3]);
  state.counters["screen_text_ratio_to_bare"] = median(took[3]) / median(bare);
  state.counters["ratio_to_bare_screen_text"] = median(ours) / median(took[3]);
  for (const auto& [step, times] : steps) state.counters["ours_" + step + "_ms"] = median(times);
  state.counters["engine_preloaded_median_ms"] = median(took[4]);
  state.counters["db_preloaded_median_ms"] = median(took[5]);
  state.counters["editor_preloaded_median_ms"] = median(took[6]);
}

// A launch without files while the program runs (the menu entry clicked again): until it has
// handed over and ended. range(0): 1 with a file, which the whole program hands over.
void BM_SecondLaunchHandsOver(benchmark::State& state) {
  bench::ensureApplication();
  if (xvfb().display().isEmpty()) return state.SkipWithError("Xvfb is needed");
  Home home;
  const QProcessEnvironment environment = home.environment(xvfb().display());
  QProcess running;
  if (!untilFirstFrame(running, QStringLiteral(QUORINDAL_PROGRAM), {}, environment)) {
    return state.SkipWithError("the program painted nothing");
  }
  QThread::msleep(1000);
  const QStringList arguments = state.range(0) ? QStringList{QDir::tempPath() + "/absent.qd"} : QStringList();
  for (auto _ : state) {
    QProcess again;
    again.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    again.start(QStringLiteral(QUORINDAL_PROGRAM), arguments);
    if (!again.waitForFinished(10000) || again.exitCode() != 0) {
      end(running);
      return state.SkipWithError("the second launch did not hand over");
    }
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (running.state() != QProcess::Running) return state.SkipWithError("the running program ended");
  }
  end(running);
}

// The program's main window as the X server has it: a connection of our own to the display.
class XWindow {
 public:
  XWindow(const QString& display, xcb_window_t window)
      : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)), window_(window) {}
  ~XWindow() { xcb_disconnect(connection_); }
  bool ok() const { return !xcb_connection_has_error(connection_) && window_ != 0; }
  bool viewable() {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window_), nullptr);
    const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return shown;
  }
  // What a window manager sends for the window's close button.
  void askToClose() {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window_;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: handled by the server before the timing goes on.
    std::free(xcb_request_check(connection_, xcb_send_event_checked(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                                                                    reinterpret_cast<const char*>(&message))));
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
  }

  xcb_connection_t* connection_;
  xcb_window_t window_;
};

// The id of the program's main window, read from xwininfo's tree.
xcb_window_t mainWindowOf(const QString& display) {
  QProcess info;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", display);
  info.setProcessEnvironment(e);
  info.start("xwininfo", {"-root", "-tree"});
  if (!info.waitForFinished(5000)) return 0;
  static const QRegularExpression line(R"((0x[0-9a-f]+) "Quorindal": \("quorindal" "quorindal"\))");
  return line.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toUInt(nullptr, 0);
}

// The window hidden with its close button, then a launch without files: until the window is
// shown again.
void BM_SecondLaunchShowsTheHiddenWindow(benchmark::State& state) {
  bench::ensureApplication();
  if (xvfb().display().isEmpty()) return state.SkipWithError("Xvfb is needed");
  Home home;
  const QProcessEnvironment environment = home.environment(xvfb().display());
  QProcess running;
  if (!untilFirstFrame(running, QStringLiteral(QUORINDAL_PROGRAM), {}, environment)) {
    return state.SkipWithError("the program painted nothing");
  }
  QThread::msleep(1000);
  XWindow window(xvfb().display(), mainWindowOf(xvfb().display()));
  if (!window.ok()) return state.SkipWithError("no main window");
  const auto until = [](const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
      if (clock.elapsed() > 10000) return false;
      QThread::usleep(500);
    }
    return true;
  };
  for (auto _ : state) {
    state.PauseTiming();
    window.askToClose();
    if (!until([&] { return !window.viewable(); })) return state.SkipWithError("the window stayed");
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    QProcess again;
    again.setProcessEnvironment(environment);
    again.start(QStringLiteral(QUORINDAL_PROGRAM), QStringList());
    if (!until([&] { return window.viewable(); })) return state.SkipWithError("the window stayed hidden");
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    again.waitForFinished(10000);
  }
  end(running);
}

BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFirstFrameAndIdleMemory)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFirstFrameBesideBareWindow)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondLaunchHandsOver)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondLaunchShowsTheHiddenWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
