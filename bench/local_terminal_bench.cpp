// Local terminal under a flood: 100 MiB of shell output through the pseudo-terminal into the
// emulator, with a view's snapshot taken every 16 ms frame, beside the bare pseudo-terminal
// (the bytes counted and dropped). And, while the flood runs, how long a keystroke takes to
// come back and how long the UI loop is ever held up (a 1 ms timer's late ticks).
#include "bench_support.h"
#include "ssh/local/local_terminal.h"
#include "ssh/local/system_pty_spawner.h"
#include "ssh/terminal/terminal_emulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace quorindal {
namespace {

constexpr qint64 kBytes = 100LL * 1024 * 1024;
const QString kLine = QStringLiteral("drwxr-xr-x  2 user staff  4096 Dec 14 15:26 build-output-directory  ok");

LocalShell shellRunning(const QString& script) {
  return LocalShell{QStringLiteral("/bin/bash"),
                    {QStringLiteral("-c"), script},
                    std::nullopt,
                    {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                     {QStringLiteral("TERM"), QStringLiteral("xterm-256color")}}};
}

// Prints kBytes of directory-listing-like lines, then ends.
class FloodSpawner : public SystemPtySpawner {
 public:
  LocalShell shell() override { return shellRunning(QStringLiteral("yes '%1' | head -c %2").arg(kLine).arg(kBytes)); }
};

// The same flood in the background, while the shell answers every key it reads with a title
// "echo-N" (its N-th key) behind the flood's output; it ends with the flood.
class EchoSpawner : public SystemPtySpawner {
 public:
  LocalShell shell() override {
    return shellRunning(QStringLiteral("stty -echo; yes '%1' | head -c %2 & flood=$!; n=0; "
                                       "while kill -0 $flood 2>/dev/null; do "
                                       "if IFS= read -r -s -n1 -t 0.05 key; then n=$((n+1)); "
                                       "printf '\\e]2;echo-%d\\a' $n; fi; done")
                            .arg(kLine)
                            .arg(kBytes));
  }
};

// Ticks every millisecond on the UI loop; a late tick is a task that held the loop.
class LoopWatch {
 public:
  LoopWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.nsecsElapsed();
      if (last_ >= 0) {
        const qint64 late = now - last_ - 1'000'000;
        longest_ = std::max(longest_, late);
        if (late > 16'000'000) ++over16_;
      }
      last_ = now;
    });
    clock_.start();
    timer_.start(1);
  }
  double longestMs() const { return double(longest_) / 1e6; }
  int over16() const { return over16_; }

 private:
  QTimer timer_;
  QElapsedTimer clock_;
  int over16_ = 0;
  qint64 last_ = -1;
  qint64 longest_ = 0;
};

// What a view does each frame: take the rows that changed.
class Frames {
 public:
  explicit Frames(TerminalEmulator& emulator) {
    QObject::connect(&timer_, &QTimer::timeout, [this, &emulator] {
      QElapsedTimer taking;
      taking.start();
      epoch_ = emulator.snapshot(epoch_).epoch;
      longest_ = std::max(longest_, taking.nsecsElapsed());
      ++count_;
    });
    timer_.start(16);
  }
  int count() const { return count_; }
  double longestMs() const { return double(longest_) / 1e6; }

 private:
  QTimer timer_;
  quint64 epoch_ = 0;
  qint64 longest_ = 0;
  int count_ = 0;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void BM_LocalTerminalThroughput(benchmark::State& state) {
  bench::ensureApplication();
  FloodSpawner spawner;
  double longestTask = 0;
  double longestSnapshot = 0;
  int over16 = 0;
  for (auto _ : state) {
    LocalTerminalSessionImpl session({.spawner = spawner, .defaultTitle = QStringLiteral("bench")});
    QEventLoop loop;
    QObject::connect(&session, &TerminalSession::linkChanged, &loop, [&] {
      if (session.state() == LinkState::closed || session.state() == LinkState::failed) loop.quit();
    });
    LoopWatch watch;
    Frames frames(session.terminal());
    QElapsedTimer timer;
    timer.start();
    auto starting = session.start();
    loop.exec();
    (void)session.terminal().snapshot(0);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    longestTask = std::max(longestTask, watch.longestMs());
    over16 += watch.over16();
    longestSnapshot = std::max(longestSnapshot, frames.longestMs());
    if (session.state() != LinkState::closed) state.SkipWithError("the shell did not run");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
  state.counters["ui_longest_task_ms"] = longestTask;
  state.counters["longest_snapshot_ms"] = longestSnapshot;
  state.counters["ui_tasks_over_16ms"] = over16;
}
BENCHMARK(BM_LocalTerminalThroughput)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BarePty(benchmark::State& state) {
  bench::ensureApplication();
  FloodSpawner spawner;
  for (auto _ : state) {
    qint64 read = 0;
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<PtyProcess> process = spawner.start(80, spawner.shell(), 24);
    QEventLoop loop;
    QObject::connect(process.get(), &PtyProcess::output, [&](const QByteArray& block) { read += block.size(); });
    QObject::connect(process.get(), &PtyProcess::finished, &loop, &QEventLoop::quit);
    if (!process->hasExited()) loop.exec();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (read < kBytes) state.SkipWithError("output went missing");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_BarePty)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A key every 20 ms while the flood runs; its echo is the shell's title for it.
void BM_EchoWhileFlooding(benchmark::State& state) {
  bench::ensureApplication();
  EchoSpawner spawner;
  std::vector<double> latencies;
  double longestTask = 0;
  int over16 = 0;
  for (auto _ : state) {
    LocalTerminalSessionImpl session({.spawner = spawner, .defaultTitle = QStringLiteral("bench")});
    TerminalEmulator& terminal = session.terminal();
    QEventLoop loop;
    QObject::connect(&session, &TerminalSession::linkChanged, &loop, [&] {
      if (session.state() == LinkState::closed || session.state() == LinkState::failed) loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    std::map<int, qint64> sent;  // key number → when it was typed, until its echo
    int typed = 0;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
      sent[++typed] = clock.nsecsElapsed();
      terminal.keyPress(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    });
    QObject::connect(&terminal, &TerminalEmulator::titleChanged, [&](const QString& title) {
      // Titles that came in one batch show as the last: the earlier keys came back by then too.
      const int echoed = title.mid(5).toInt();
      const qint64 now = clock.nsecsElapsed();
      while (!sent.empty() && sent.begin()->first <= echoed) {
        latencies.push_back(double(now - sent.begin()->second) / 1e6);
        sent.erase(sent.begin());
      }
    });
    LoopWatch watch;
    Frames frames(terminal);
    auto starting = session.start();
    typing.start(20);
    loop.exec();
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    longestTask = std::max(longestTask, watch.longestMs());
    over16 += watch.over16();
    if (session.state() != LinkState::closed) state.SkipWithError("the shell did not run");
  }
  state.counters["ui_tasks_over_16ms"] = over16;
  state.counters["echoes"] = double(latencies.size());
  state.counters["echo_p50_ms"] = percentile(latencies, 0.50);
  state.counters["echo_p99_ms"] = percentile(latencies, 0.99);
  state.counters["echo_max_ms"] = percentile(latencies, 1.0);
  state.counters["ui_longest_task_ms"] = longestTask;
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_EchoWhileFlooding)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// How long starting a shell holds the UI thread in a process as large as the running program
// (Range(0) MiB of touched memory), beside a bare fork() of that process, which costs as much
// as its page tables.
class LargeProcess {
 public:
  explicit LargeProcess(qint64 mebibytes) : memory_(std::size_t(mebibytes) << 20, char(1)) {}

 private:
  std::vector<char> memory_;
};

void BM_ShellStartInALargeProcess(benchmark::State& state) {
  bench::ensureApplication();
  const LargeProcess large(state.range(0));
  SystemPtySpawner spawner;
  const LocalShell shell = shellRunning(QStringLiteral("exit 0"));
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<PtyProcess> process = spawner.start(80, shell, 24);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    QEventLoop loop;
    QObject::connect(process.get(), &PtyProcess::finished, &loop, &QEventLoop::quit);
    if (!process->hasExited()) loop.exec();
  }
}
BENCHMARK(BM_ShellStartInALargeProcess)
    ->Arg(0)
    ->Arg(1024)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_ForkOfALargeProcess(benchmark::State& state) {
  const LargeProcess large(state.range(0));
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    ::waitpid(pid, nullptr, 0);
  }
}
BENCHMARK(BM_ForkOfALargeProcess)->Arg(0)->Arg(1024)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
