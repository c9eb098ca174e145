// The terminal pane's drawing: the cost of painting one full 200×50 screen of coloured text,
// `cat` of 100 MiB in a local terminal of an 80×24 view until its last line is painted, beside
// the same `cat` on a bare pseudo-terminal read to nothing (pty_flood_probes.h), with where
// `cat`'s own time went in each and the longest time the UI loop was held up meanwhile, and the
// echo of keys typed into a second terminal during such a flood. Run under a real display server
// (xvfb-run) for the second figure to include the window system; offscreen otherwise.
#include "bench_support.h"
#include "pty_flood_probes.h"
#include "ssh/local/local_terminal.h"
#include "ssh/local/system_pty_process.h"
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
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// Runs `cat` of one file; tells the id of each `cat` it started.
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
  QCoro::Task<std::shared_ptr<PtyProcess>> spawn(int columns, std::optional<LocalShell> shell, int rows) override {
    auto spawning = SystemPtySpawner::spawn(columns, std::move(shell), rows);
    std::shared_ptr<PtyProcess> process = co_await std::move(spawning);
    if (auto* system = dynamic_cast<SystemPtyProcess*>(process.get()); system && spawned) spawned(system->pid());
    co_return process;
  }

  std::function<void(pid_t)> spawned;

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

// One run of `cat`, painted or bare: its time, and where `cat`'s and the reader's time went.
struct CatRun {
  double seconds = -1;    // start to the painted last line (bare: to the terminal's close); -1: never
  double catSeconds = 0;  // start to the end of `cat`
  bench::Schedule cat;
  bench::Schedule reader;     // the thread that reads the terminal
  bench::Schedule parser;     // the emulator's thread (painted runs)
  bench::Schedule ui;         // this thread, which paints (painted runs)
  double oursCpuSeconds = 0;  // this process's threads
  double longestStall = 0;
  double longestBusy = 0;
  int pauses = 0;  // times the emulator's backlog stopped the reader
  double pausedSeconds = 0;

  double onCpu() const { return cat.runSeconds / catSeconds; }
  double waiting() const { return cat.waitSeconds / catSeconds; }
  double blocked() const { return 1 - onCpu() - waiting(); }
};

// `cat` of the file in a shown terminal pane, timed from its start to the first painted frame
// that shows its last line. A watched loop ticks every millisecond, which costs the run itself:
// only runs that measure the loop watch it.
CatRun paintedRun(CatSpawner& spawner, bool watchLoop = false) {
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
  const auto ended = [&] { return session.state() == LinkState::closed || session.state() == LinkState::failed; };
  QObject::connect(&session, &TerminalSession::linkChanged, &loop, [&] {
    if (painted && ended()) loop.quit();
  });
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(1); });
  guard.start(600'000);
  std::optional<LoopWatch> watch;
  if (watchLoop) watch.emplace();
  QElapsedTimer clock;
  std::unique_ptr<bench::ScheduleSampler> cat;
  spawner.spawned = [&](pid_t pid) {
    cat = std::make_unique<bench::ScheduleSampler>([pid] { return bench::processTask(pid); }, clock);
  };
  bench::ScheduleSampler reader([] { return bench::threadNamed("pty-reader"); }, clock);
  bench::ScheduleSampler parser([] { return bench::threadNamed("terminal"); }, clock);
  bench::Schedule uiBefore;
  bench::readSchedule("/proc/thread-self", uiBefore);
  const double cpuBefore = bench::processCpuSeconds();
  clock.start();
  auto starting = session.start();
  loop.exec();
  CatRun run;
  if (painted) run.seconds = double(clock.nsecsElapsed()) / 1e9;
  run.oursCpuSeconds = bench::processCpuSeconds() - cpuBefore;
  bench::readSchedule("/proc/thread-self", run.ui);
  run.ui = run.ui - uiBefore;
  if (watch) {
    run.longestStall = watch->longestMs();
    run.longestBusy = watch->longestCpuMs();
  }
  // `cat` is reaped by the time its session closes.
  if (painted && !ended()) loop.exec();
  spawner.spawned = nullptr;
  reader.stop();
  run.reader = reader.sinceFirst();
  parser.stop();
  run.parser = parser.sinceFirst();
  if (cat) {
    cat->stop();
    run.cat = cat->last();
    run.catSeconds = cat->lastSeenSeconds();
  }
  return run;
}

CatRun bareRun(const QString& path) {
  const double cpuBefore = bench::processCpuSeconds();
  const bench::BarePtyRun bare = bench::runBarePty(path);
  CatRun run;
  if (bare.bytes >= kFloodBytes) run.seconds = bare.seconds;
  run.catSeconds = bare.seconds;
  run.cat = bare.cat;
  run.reader = bare.reader;
  run.oursCpuSeconds = bench::processCpuSeconds() - cpuBefore;
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename Value>
double medianOf(const std::vector<CatRun>& runs, Value value) {
  std::vector<double> values;
  for (const CatRun& run : runs) values.push_back(value(run));
  return median(values);
}

// Beside each painted run, in turns at going first, the same `cat` on a bare pseudo-terminal
// read by blocking reads and dropped: the ratio is the bare terminal's time over the painted
// one (1 is as fast as the kernel's terminal lets any reader go), its median and range over the
// rounds. Where `cat`'s time went in each (on a processor, waiting for one, blocked on a full
// terminal) tells whether the reader or the machine set the pace. Pin the whole program with
// taskset so that both runs, and their `cat`, get the same processors; each round prints a line
// to stderr.
void BM_CatFloodUntilPainted(benchmark::State& state) {
  bench::widgetApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("flood.txt"));
  if (!writeFlood(path)) {
    state.SkipWithError("no temporary file");
    return;
  }
  CatSpawner spawner(path);
  std::vector<CatRun> painted, bare;
  std::vector<double> ratios;
  int round = 0;
  const double loadBefore = bench::loadAverage();
  const double mib = double(kFloodBytes) / (1024 * 1024);
  for (auto _ : state) {
    const bool paintedFirst = ++round % 2 == 1;
    CatRun bareOne = paintedFirst ? CatRun{} : bareRun(path);
    const CatRun paintedOne = paintedRun(spawner);
    if (paintedFirst) bareOne = bareRun(path);
    if (paintedOne.seconds < 0) {
      state.SkipWithError("the last line was never painted");
      break;
    }
    if (bareOne.seconds < 0) {
      state.SkipWithError("the bare terminal's output went missing");
      break;
    }
    state.SetIterationTime(paintedOne.seconds);
    painted.push_back(paintedOne);
    bare.push_back(bareOne);
    ratios.push_back(bareOne.seconds / paintedOne.seconds);
    std::fprintf(stderr,
                 "round %d (%s first): painted %.3f s, bare %.3f s, ratio %.3f; painted / bare: cat on a processor "
                 "%.2f / %.2f, waiting %.2f / %.2f, blocked %.2f / %.2f, CPU %.1f / %.1f ms/MiB, blocks %.0f / "
                 "%.0f per MiB; reader on a processor %.2f / %.2f, waiting %.2f / %.2f, wake-ups %.0f / %.0f per "
                 "MiB; ours %.1f / %.1f ms/MiB; painted after cat's end %.0f ms; painted threads' CPU ms and "
                 "wake-ups per MiB: reader %.1f, %.0f; parser %.1f, %.0f; UI %.1f, %.0f; load %.1f\n",
                 round, paintedFirst ? "painted" : "bare", paintedOne.seconds, bareOne.seconds, ratios.back(),
                 paintedOne.onCpu(), bareOne.onCpu(), paintedOne.waiting(), bareOne.waiting(), paintedOne.blocked(),
                 bareOne.blocked(), paintedOne.cat.runSeconds * 1000 / mib, bareOne.cat.runSeconds * 1000 / mib,
                 double(paintedOne.cat.blocks) / mib, double(bareOne.cat.blocks) / mib,
                 paintedOne.reader.runSeconds / paintedOne.catSeconds, bareOne.reader.runSeconds / bareOne.catSeconds,
                 paintedOne.reader.waitSeconds / paintedOne.catSeconds, bareOne.reader.waitSeconds / bareOne.catSeconds,
                 double(paintedOne.reader.blocks) / mib, double(bareOne.reader.blocks) / mib,
                 paintedOne.oursCpuSeconds * 1000 / mib, bareOne.oursCpuSeconds * 1000 / mib,
                 (paintedOne.seconds - paintedOne.catSeconds) * 1000, paintedOne.reader.runSeconds * 1000 / mib,
                 double(paintedOne.reader.blocks) / mib, paintedOne.parser.runSeconds * 1000 / mib,
                 double(paintedOne.parser.blocks) / mib, paintedOne.ui.runSeconds * 1000 / mib,
                 double(paintedOne.ui.blocks) / mib, bench::loadAverage());
  }
  state.SetBytesProcessed(state.iterations() * kFloodBytes);
  if (ratios.empty()) return;
  state.counters["painted_MiBps"] = mib / medianOf(painted, [](const CatRun& run) { return run.seconds; });
  state.counters["bare_pty_MiBps"] = mib / medianOf(bare, [](const CatRun& run) { return run.seconds; });
  state.counters["of_bare_pty"] = median(ratios);
  state.counters["of_bare_pty_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["of_bare_pty_max"] = *std::max_element(ratios.begin(), ratios.end());
  // `name`_painted and `name`_bare: the median of `value` over each side's runs.
  const auto bothSides = [&](const std::string& name, const auto& value) {
    state.counters[name + "_painted"] = medianOf(painted, value);
    state.counters[name + "_bare"] = medianOf(bare, value);
  };
  // Shares of `cat`'s life, painted and bare.
  bothSides("cat_on_cpu", [](const CatRun& run) { return run.onCpu(); });
  bothSides("cat_waiting", [](const CatRun& run) { return run.waiting(); });
  bothSides("cat_blocked", [](const CatRun& run) { return run.blocked(); });
  // Per MiB: `cat`'s own processor time and blocks, and this process's.
  const auto perMib = [mib](double value) { return value * 1000 / mib; };
  bothSides("cat_cpu_ms_per_MiB", [&](const CatRun& run) { return perMib(run.cat.runSeconds); });
  bothSides("cat_blocks_per_MiB", [&](const CatRun& run) { return double(run.cat.blocks) / mib; });
  // The reader's: its share of `cat`'s life waiting for a processor, and how often it slept.
  bothSides("reader_waiting", [](const CatRun& run) { return run.reader.waitSeconds / run.catSeconds; });
  bothSides("reader_wakeups_per_MiB", [&](const CatRun& run) { return double(run.reader.blocks) / mib; });
  bothSides("ours_cpu_ms_per_MiB", [&](const CatRun& run) { return perMib(run.oursCpuSeconds); });
  // The painted run's threads: processor time and wake-ups per MiB.
  state.counters["reader_cpu_ms_per_MiB_painted"] =
      medianOf(painted, [&](const CatRun& run) { return perMib(run.reader.runSeconds); });
  state.counters["parser_cpu_ms_per_MiB"] =
      medianOf(painted, [&](const CatRun& run) { return perMib(run.parser.runSeconds); });
  state.counters["parser_wakeups_per_MiB"] =
      medianOf(painted, [&](const CatRun& run) { return double(run.parser.blocks) / mib; });
  state.counters["ui_cpu_ms_per_MiB"] = medianOf(painted, [&](const CatRun& run) { return perMib(run.ui.runSeconds); });
  state.counters["ui_wakeups_per_MiB"] =
      medianOf(painted, [&](const CatRun& run) { return double(run.ui.blocks) / mib; });
  state.counters["painted_after_cat_ms"] =
      medianOf(painted, [](const CatRun& run) { return (run.seconds - run.catSeconds) * 1000; });
  state.counters["load_before"] = loadBefore;
  state.counters["load_after"] = bench::loadAverage();
}
BENCHMARK(BM_CatFloodUntilPainted)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// How long the UI loop is held up while the flood is painted (a 1 ms timer's late ticks), and
// the UI thread's own processor time in the longest gap: work on it, or a busy machine.
void BM_CatFloodUiStall(benchmark::State& state) {
  bench::widgetApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("flood.txt"));
  if (!writeFlood(path)) {
    state.SkipWithError("no temporary file");
    return;
  }
  CatSpawner spawner(path);
  std::vector<CatRun> runs;
  for (auto _ : state) {
    const CatRun run = paintedRun(spawner, true);
    if (run.seconds < 0) {
      state.SkipWithError("the last line was never painted");
      break;
    }
    state.SetIterationTime(run.seconds);
    runs.push_back(run);
  }
  if (runs.empty()) return;
  state.counters["ui_longest_stall_ms"] = medianOf(runs, [](const CatRun& run) { return run.longestStall; });
  state.counters["ui_longest_busy_ms"] = medianOf(runs, [](const CatRun& run) { return run.longestBusy; });
}
BENCHMARK(BM_CatFloodUiStall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The painted path a stage at a time, each beside the bare terminal in the same round, in turns
// at going first: our reader handing the output to a sink that drops it, then the emulator
// parsing it (no view), then painted. Where the ratio drops is the stage that costs the flood.
enum class Stage { bare, reader, parsed, painted };

// `cat` of the file read by the process's own reader thread; done when `expected` bytes came
// (after `parse`, when the emulator holds them).
CatRun readerRun(CatSpawner& spawner, qint64 expected, bool parse) {
  const double cpuBefore = bench::processCpuSeconds();
  QElapsedTimer clock;
  clock.start();
  std::shared_ptr<PtyProcess> process = spawner.start(80, spawner.shell(), 24);
  std::unique_ptr<bench::ScheduleSampler> cat;
  if (auto* system = dynamic_cast<SystemPtyProcess*>(process.get())) {
    cat = std::make_unique<bench::ScheduleSampler>([pid = system->pid()] { return bench::processTask(pid); }, clock);
  }
  TerminalEmulator terminal(80, 24);
  QEventLoop loop;
  std::atomic<qint64> got = 0;
  std::atomic<qint64> allAt = -1;
  std::atomic<int> pauses = 0;
  std::atomic<qint64> pausedAt = -1;
  std::atomic<qint64> pausedFor = 0;
  process->setOutputSink([&](QByteArrayView block) {
    const bool open = parse ? terminal.add(block) : true;
    if (!open) {
      ++pauses;
      pausedAt = clock.nsecsElapsed();
    }
    if ((got += block.size()) >= expected && allAt < 0) {
      allAt = clock.nsecsElapsed();
      QMetaObject::invokeMethod(
          &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    }
    return open;
  });
  if (parse) {
    terminal.setReadyForMoreCall([&, resume = process->outputResumer()] {
      if (const qint64 at = pausedAt.exchange(-1); at >= 0) pausedFor += clock.nsecsElapsed() - at;
      resume();
    });
  }
  QObject::connect(process.get(), &PtyProcess::finished, &loop, &QEventLoop::quit);
  if (!process->hasExited()) loop.exec();
  CatRun run;
  if (got >= expected) {
    run.seconds = double(allAt) / 1e9;
    if (parse) {
      // Done once everything is in the model.
      QObject::connect(&terminal, &TerminalEmulator::flushed, &loop, &QEventLoop::quit);
      while (!terminal.flush()) loop.exec();
      run.seconds = double(clock.nsecsElapsed()) / 1e9;
    }
  }
  run.oursCpuSeconds = bench::processCpuSeconds() - cpuBefore;
  // `cat` is reaped before the next run.
  while (!process->hasExited()) loop.exec();
  run.pauses = pauses;
  run.pausedSeconds = double(pausedFor) / 1e9;
  terminal.setReadyForMoreCall(nullptr);
  process->setOutputSink(nullptr);
  if (cat) {
    cat->stop();
    run.cat = cat->last();
    run.catSeconds = cat->lastSeenSeconds();
  }
  return run;
}

void BM_CatFloodStages(benchmark::State& state) {
  bench::widgetApplication();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("flood.txt"));
  if (!writeFlood(path)) {
    state.SkipWithError("no temporary file");
    return;
  }
  CatSpawner spawner(path);
  // What the terminal carries (each line end made "\r\n"); the file is in the page cache after.
  const qint64 expected = bench::runBarePty(path).bytes;
  const std::vector<Stage> stages{Stage::bare, Stage::reader, Stage::parsed, Stage::painted};
  std::map<Stage, std::vector<double>> ratios;
  std::map<Stage, std::vector<double>> onCpu;
  std::map<Stage, std::vector<double>> oursCpu;  // ms per MiB
  int round = 0;
  const double loadBefore = bench::loadAverage();
  for (auto _ : state) {
    std::map<Stage, CatRun> runs;
    for (size_t i = 0; i < stages.size(); ++i) {
      const Stage stage = stages[(i + size_t(round)) % stages.size()];
      switch (stage) {
        case Stage::bare:
          runs[stage] = bareRun(path);
          break;
        case Stage::reader:
          runs[stage] = readerRun(spawner, expected, false);
          break;
        case Stage::parsed:
          runs[stage] = readerRun(spawner, expected, true);
          break;
        case Stage::painted:
          runs[stage] = paintedRun(spawner);
          break;
      }
      if (runs[stage].seconds < 0) {
        state.SkipWithError("a run did not carry the whole flood");
        return;
      }
    }
    ++round;
    state.SetIterationTime(runs[Stage::painted].seconds);
    for (const Stage stage : stages) {
      ratios[stage].push_back(runs[Stage::bare].seconds / runs[stage].seconds);
      onCpu[stage].push_back(runs[stage].onCpu());
      oursCpu[stage].push_back(runs[stage].oursCpuSeconds * 1000 / (double(kFloodBytes) / (1024 * 1024)));
    }
    std::fprintf(stderr,
                 "round %d: bare %.3f s; of bare: reader %.3f, parsed %.3f, painted %.3f; cat on a processor "
                 "%.2f / %.2f / %.2f / %.2f; ours %.1f / %.1f / %.1f / %.1f ms/MiB; the parser's backlog stopped the "
                 "reader %d times for %.0f ms; load %.1f\n",
                 round, runs[Stage::bare].seconds, ratios[Stage::reader].back(), ratios[Stage::parsed].back(),
                 ratios[Stage::painted].back(), runs[Stage::bare].onCpu(), runs[Stage::reader].onCpu(),
                 runs[Stage::parsed].onCpu(), runs[Stage::painted].onCpu(), oursCpu[Stage::bare].back(),
                 oursCpu[Stage::reader].back(), oursCpu[Stage::parsed].back(), oursCpu[Stage::painted].back(),
                 runs[Stage::parsed].pauses, runs[Stage::parsed].pausedSeconds * 1000, bench::loadAverage());
  }
  if (ratios.empty()) return;
  const char* names[] = {"bare", "reader", "parsed", "painted"};
  for (const Stage stage : stages) {
    const std::string name = names[int(stage)];
    if (stage != Stage::bare) {
      std::vector<double>& values = ratios[stage];
      state.counters[name + "_of_bare"] = median(values);
      state.counters[name + "_of_bare_min"] = *std::min_element(values.begin(), values.end());
      state.counters[name + "_of_bare_max"] = *std::max_element(values.begin(), values.end());
    }
    state.counters["cat_on_cpu_" + name] = median(onCpu[stage]);
    state.counters["ours_cpu_ms_per_MiB_" + name] = median(oursCpu[stage]);
  }
  state.counters["load_before"] = loadBefore;
  state.counters["load_after"] = bench::loadAverage();
}
BENCHMARK(BM_CatFloodStages)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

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