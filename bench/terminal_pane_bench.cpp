// The terminal pane's drawing: the cost of painting one full 200×50 screen of coloured text,
// `cat` of 100 MiB in a local terminal of an 80×24 view until its last line is painted, beside
// the same `cat` on a bare pseudo-terminal read to nothing (with the share of each run's time
// `cat` itself was on a processor), with the longest time the UI loop was held up meanwhile,
// and the echo of keys typed into a second
// terminal during such a flood. Run under a real display server
// (xvfb-run) for the second figure to include the window system; offscreen otherwise.
#include "bench_support.h"
#include "ssh/local/local_terminal.h"
#include "ssh/local/system_pty_spawner.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ui/screens/session/terminal/terminal_pane_controller.h"
#include "ui/screens/session/terminal/terminal_view.h"
#include "ui/theme/app_themes.h"
#include "ui/theme/terminal_palettes.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace quorindal {
namespace {

constexpr qint64 kFloodBytes = 100LL * 1024 * 1024;
const QString kLastLine = QStringLiteral("end-of-flood-marker");

TerminalLook benchLook() {
  const VoColors colors = colorsForThemeId(QStringLiteral("graphite"), VoBrightness::dark);
  return TerminalLook(resolveTerminalPalette(std::nullopt, colors).theme, QStringLiteral("JetBrains Mono"), 13);
}

// 200×50 of words in changing colours and attributes: many short runs per row.
QString colouredScreen(int columns, int rows) {
  QString text;
  int colour = 0;
  for (int row = 0; row < rows; ++row) {
    int column = 0;
    while (column + 8 < columns) {
      text += QStringLiteral("\x1b[38;5;%1;%2m%3 \x1b[0m")
                  .arg(colour % 256)
                  .arg(colour % 7 == 0 ? 1 : 22)
                  .arg(QStringLiteral("word%1").arg(colour % 1000, 3, 10, QLatin1Char('0')));
      column += 8;
      ++colour;
    }
    if (row + 1 < rows) text += QStringLiteral("\r\n");
  }
  return text;
}

void BM_PaintFullColouredScreen(benchmark::State& state) {
  bench::widgetApplication();
  TerminalEmulator terminal(200, 50);
  terminal.addText(colouredScreen(200, 50));
  terminal.flush();
  TerminalPaneController controller(terminal);
  TerminalView view(controller);
  view.setLook(benchLook());
  view.setTextMargins({0, 0, 0, 0});
  const QSizeF cell = view.look().cell();
  view.resize(int(std::ceil(200 * cell.width())), int(50 * cell.height()));
  view.show();
  QCoreApplication::processEvents();
  view.takeFrameNow();
  terminal.flush();
  view.takeFrameNow();
  if (controller.screen().columns() != 200 || controller.screen().rows() != 50) state.SkipWithError("not 200x50");
  for (auto _ : state) {
    // Every row drawn again into the image, then the image to the window.
    Q_EMIT controller.viewChanged();
    view.repaint();
  }
  state.counters["runs_per_screen"] = [&] {
    int runs = 0;
    for (qint64 line = controller.screen().screenTop(); line <= controller.screen().lastLine(); ++line)
      runs += int(controller.screen().line(line).runs.size());
    return double(runs);
  }();
}
BENCHMARK(BM_PaintFullColouredScreen)->Unit(benchmark::kMicrosecond);

// Ticks every millisecond on the UI loop; a late tick is a task that held the loop. The UI
// thread's own processor time between two ticks tells work on it from a busy machine's
// scheduler leaving it waiting.
class LoopWatch {
 public:
  LoopWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      const qint64 cpu = threadCpuNs();
      if (last_ >= 0) {
        longest_ = std::max(longest_, now - last_ - 1'000'000);
        longestCpu_ = std::max(longestCpu_, cpu - lastCpu_);
      }
      last_ = now;
      lastCpu_ = cpu;
    });
    clock_.start();
    timer_.start(1);
  }
  double longestMs() const { return double(longest_) / 1e6; }
  double longestCpuMs() const { return double(longestCpu_) / 1e6; }

 private:
  static qint64 threadCpuNs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  }

  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = -1;
  qint64 longest_ = 0;
  qint64 lastCpu_ = 0;
  qint64 longestCpu_ = 0;
};

class CatSpawner : public SystemPtySpawner {
 public:
  explicit CatSpawner(QString path) : path_(std::move(path)) {}
  LocalShell shell() override {
    return LocalShell{QStringLiteral("/bin/cat"),
                      {path_},
                      std::nullopt,
                      {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                       {QStringLiteral("TERM"), QStringLiteral("xterm-256color")}}};
  }

 private:
  QString path_;
};

// 100 MiB of `ls -l`-like lines, then the last line; false when it cannot be written.
bool writeFlood(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray line = "drwxr-xr-x  2 user staff  4096 Dec 14 15:26 \x1b[1;34mbuild-output-directory\x1b[0m  ok\n";
  QByteArray block;
  while (block.size() < 1024 * 1024) block += line;
  for (qint64 written = 0; written < kFloodBytes; written += block.size()) file.write(block);
  file.write(kLastLine.toUtf8() + "\n");
  return true;
}

// Processor seconds of this process's children that ended (each `cat` once reaped).
double childrenCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds from the start of `cat` of the file on a bare pseudo-terminal to its end, its
// output read and dropped on this thread: what the kernel's terminal allows at most.
double barePtySeconds(CatSpawner& spawner, qint64& read) {
  read = 0;
  QElapsedTimer timer;
  timer.start();
  std::shared_ptr<PtyProcess> process = spawner.start(80, spawner.shell(), 24);
  QEventLoop loop;
  QObject::connect(process.get(), &PtyProcess::output, [&](const QByteArray& block) { read += block.size(); });
  QObject::connect(process.get(), &PtyProcess::finished, &loop, &QEventLoop::quit);
  if (!process->hasExited()) loop.exec();
  return double(timer.nsecsElapsed()) / 1e9;
}

struct PaintedRun {
  double seconds = -1;  // -1: the last line was never painted
  double longestStall = 0;
  double longestBusy = 0;
};

// Seconds from the start of `cat` of the file in a shown terminal pane to the first painted
// frame that shows its last line.
PaintedRun paintedSeconds(CatSpawner& spawner) {
  LocalTerminalSessionImpl session({.spawner = spawner, .defaultTitle = QStringLiteral("bench")});
  TerminalPaneController controller(session.terminal());
  TerminalView view(controller);
  view.setLook(benchLook());
  const QSizeF cell = view.look().cell();
  view.resize(int(std::ceil(80 * cell.width())) + 20, int(24 * cell.height()) + 16);
  view.show();
  QCoreApplication::processEvents();
  QEventLoop loop;
  bool painted = false;
  // Done when a painted frame shows the last line.
  QObject::connect(&view, &TerminalView::framePainted, &loop, [&] {
    TerminalScreenCache& screen = controller.screen();
    for (qint64 line = screen.viewTop(); line < screen.viewTop() + screen.rows(); ++line) {
      const TerminalRowRuns& runs = screen.line(line);
      if (!runs.runs.isEmpty() && runs.runs.first().text.startsWith(kLastLine)) {
        painted = true;
        loop.quit();
        return;
      }
    }
  });
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.quit(); });
  guard.start(600'000);
  LoopWatch watch;
  QElapsedTimer timer;
  timer.start();
  auto starting = session.start();
  loop.exec();
  PaintedRun run;
  if (painted) run.seconds = double(timer.nsecsElapsed()) / 1e9;
  run.longestStall = watch.longestMs();
  run.longestBusy = watch.longestCpuMs();
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Beside each painted run, in turns at going first, the same `cat` on a bare pseudo-terminal:
// the ratio is the bare terminal's time over the painted one (1 is as fast as the kernel's
// terminal lets any reader go), its median and range over the rounds.
void BM_CatFloodUntilPainted(benchmark::State& state) {
  bench::widgetApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("flood.txt"));
  if (!writeFlood(path)) {
    state.SkipWithError("no temporary file");
    return;
  }
  CatSpawner spawner(path);
  double longestStall = 0;
  double longestBusy = 0;
  std::vector<double> painted, bare, ratios, catBusyPainted, catBusyBare;
  int round = 0;
  // The share of a run's time `cat` spent on a processor, writing into the terminal: near 1,
  // the kernel's writing side is the floor, whoever reads.
  const auto catBusy = [](auto&& run, std::vector<double>& shares) {
    const double before = childrenCpuSeconds();
    const auto result = run();
    shares.push_back((childrenCpuSeconds() - before) / result.first);
    return result.second;
  };
  for (auto _ : state) {
    const bool paintedFirst = ++round % 2 == 1;
    qint64 read = 0;
    const auto bareRun = [&] {
      const double seconds = barePtySeconds(spawner, read);
      return std::pair{seconds, seconds};
    };
    const auto paintedRun = [&] {
      const PaintedRun result = paintedSeconds(spawner);
      return std::pair{result.seconds, result};
    };
    double barePty = paintedFirst ? 0 : catBusy(bareRun, catBusyBare);
    const PaintedRun run = catBusy(paintedRun, catBusyPainted);
    if (paintedFirst) barePty = catBusy(bareRun, catBusyBare);
    if (run.seconds < 0) {
      state.SkipWithError("the last line was never painted");
      break;
    }
    if (read < kFloodBytes) {
      state.SkipWithError("the bare terminal's output went missing");
      break;
    }
    state.SetIterationTime(run.seconds);
    longestStall = std::max(longestStall, run.longestStall);
    longestBusy = std::max(longestBusy, run.longestBusy);
    painted.push_back(run.seconds);
    bare.push_back(barePty);
    ratios.push_back(barePty / run.seconds);
  }
  state.SetBytesProcessed(state.iterations() * kFloodBytes);
  state.counters["ui_longest_stall_ms"] = longestStall;
  state.counters["ui_longest_busy_ms"] = longestBusy;
  if (ratios.empty()) return;
  const double mib = double(kFloodBytes) / (1024 * 1024);
  state.counters["painted_MiBps"] = mib / median(painted);
  state.counters["bare_pty_MiBps"] = mib / median(bare);
  state.counters["of_bare_pty"] = median(ratios);
  state.counters["of_bare_pty_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["of_bare_pty_max"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["cat_busy_painted"] = median(catBusyPainted);
  state.counters["cat_busy_bare"] = median(catBusyBare);
}
BENCHMARK(BM_CatFloodUntilPainted)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A terminal whose program only reads: what is typed comes back as the terminal's echo.
class EchoSpawner : public SystemPtySpawner {
 public:
  LocalShell shell() override {
    return LocalShell{QStringLiteral("/bin/cat"),
                      {},
                      std::nullopt,
                      {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                       {QStringLiteral("TERM"), QStringLiteral("xterm-256color")}}};
  }
};

// One key every 50 ms into a second terminal while the first shows the flood: the time from the
// key to the frame that paints its echo.
void BM_EchoLatencyDuringFlood(benchmark::State& state) {
  bench::widgetApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("flood.txt"));
  if (!writeFlood(path)) {
    state.SkipWithError("no temporary file");
    return;
  }
  CatSpawner floodSpawner(path);
  EchoSpawner echoSpawner;
  std::vector<double> latencies;
  for (auto _ : state) {
    LocalTerminalSessionImpl flood({.spawner = floodSpawner, .defaultTitle = QStringLiteral("flood")});
    LocalTerminalSessionImpl typing({.spawner = echoSpawner, .defaultTitle = QStringLiteral("typing")});
    TerminalPaneController floodController(flood.terminal());
    TerminalPaneController typingController(typing.terminal());
    TerminalView floodView(floodController);
    TerminalView typingView(typingController);
    for (TerminalView* view : {&floodView, &typingView}) {
      view->setLook(benchLook());
      const QSizeF cell = view->look().cell();
      view->resize(int(std::ceil(80 * cell.width())) + 20, int(24 * cell.height()) + 16);
      view->show();
    }
    auto startingTyping = typing.start();
    QCoreApplication::processEvents();
    QEventLoop loop;
    bool floodDone = false;
    int typed = 0;  // keys sent; the echo shows as that many "x" on the cursor's line
    std::optional<qint64> sentAt;
    QElapsedTimer clock;
    clock.start();
    const auto echoedCount = [&] {
      TerminalScreenCache& screen = typingController.screen();
      const TerminalRowRuns& row = screen.line(screen.cursor().line);
      int count = 0;
      for (const auto& run : row.runs) count += int(run.text.count(QLatin1Char('x')));
      return count;
    };
    QObject::connect(&typingView, &TerminalView::framePainted, &loop, [&] {
      if (!sentAt || echoedCount() < typed) return;
      latencies.push_back(double(clock.nsecsElapsed() - *sentAt) / 1e6);
      sentAt.reset();
    });
    QTimer keys;
    QObject::connect(&keys, &QTimer::timeout, &loop, [&] {
      if (sentAt) return;  // the last echo is still on its way
      if (floodDone || typed >= 70) {
        loop.quit();
        return;
      }
      ++typed;
      sentAt = clock.nsecsElapsed();
      typingController.keyPress(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    });
    QObject::connect(&floodView, &TerminalView::framePainted, &loop, [&] {
      TerminalScreenCache& screen = floodController.screen();
      for (qint64 line = screen.viewTop(); line < screen.viewTop() + screen.rows(); ++line) {
        const TerminalRowRuns& runs = screen.line(line);
        if (!runs.runs.isEmpty() && runs.runs.first().text.startsWith(kLastLine)) floodDone = true;
      }
    });
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.quit(); });
    guard.start(600'000);
    auto startingFlood = flood.start();
    keys.start(50);
    loop.exec();
  }
  if (latencies.empty()) {
    state.SkipWithError("no echo was painted");
    return;
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["echo_keys"] = double(latencies.size());
  state.counters["echo_median_ms"] = latencies[latencies.size() / 2];
  state.counters["echo_p95_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 95 / 100)];
  state.counters["echo_p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
  state.counters["echo_max_ms"] = latencies.back();
}
BENCHMARK(BM_EchoLatencyDuringFlood)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal