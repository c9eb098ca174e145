// Local terminal throughput: 100 MiB of shell output through the pseudo-terminal, the output
// batcher and the terminal model, as a local terminal tab takes it in; and the same without
// the model, to tell the emulator's share from the transport's.
#include "bench_support.h"
#include "ssh/local/local_terminal.h"
#include "ssh/local/system_pty_spawner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace quorindal {
namespace {

constexpr qint64 kBytes = 100LL * 1024 * 1024;

// Prints kBytes of directory-listing-like lines, then ends.
class FloodSpawner : public SystemPtySpawner {
 public:
  LocalShell shell() override {
    const QString line = QStringLiteral("drwxr-xr-x  2 user staff  4096 Dec 14 15:26 build-output-directory  ok");
    return LocalShell{QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("yes '%1' | head -c %2").arg(line).arg(kBytes)},
                      std::nullopt,
                      {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                       {QStringLiteral("TERM"), QStringLiteral("xterm-256color")}}};
  }
};

void BM_LocalTerminalThroughput(benchmark::State& state) {
  bench::ensureApplication();
  FloodSpawner spawner;
  for (auto _ : state) {
    LocalTerminalSessionImpl session({.spawner = spawner, .defaultTitle = QStringLiteral("bench")});
    QEventLoop loop;
    QObject::connect(&session, &TerminalSession::linkChanged, &loop, [&] {
      if (session.state() == LinkState::closed || session.state() == LinkState::failed) loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    auto starting = session.start();
    loop.exec();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (session.state() != LinkState::closed) state.SkipWithError("the shell did not run");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_LocalTerminalThroughput)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PtyAndBatcherOnly(benchmark::State& state) {
  bench::ensureApplication();
  FloodSpawner spawner;
  for (auto _ : state) {
    qint64 written = 0;
    TerminalOutputBatcher batcher([&](const QString& text) { written += text.size(); });
    QElapsedTimer timer;
    timer.start();
    auto spawning = spawner.spawn(80, std::nullopt, 24);
    std::shared_ptr<PtyProcess> process;
    QEventLoop loop;
    [](QCoro::Task<std::shared_ptr<PtyProcess>> task, std::shared_ptr<PtyProcess>& into) -> QCoro::Task<void> {
      into = co_await std::move(task);
    }(std::move(spawning), process);
    QObject::connect(process.get(), &PtyProcess::output, [&](const QByteArray& block) { batcher.add(block); });
    QObject::connect(process.get(), &PtyProcess::finished, &loop, &QEventLoop::quit);
    if (!process->hasExited()) loop.exec();
    batcher.flush();
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (written < kBytes) state.SkipWithError("output went missing");
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PtyAndBatcherOnly)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
