// The terminal model's own cost: about 100 MiB of typical shell output (listings, coloured
// logs, compiler-like lines, some wide characters) written in the batcher's 256 Ki pieces
// into an 80×24 terminal with its 10,000-line scrollback, and into a 200×50 one.
#include "ssh/terminal/terminal_model.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorindal;

// One screenful of mixed output, about 4 KiB.
QString typicalOutput() {
  QString text;
  for (int i = 0; i < 8; ++i) {
    text += QStringLiteral("drwxr-xr-x  2 user staff  4096 déc. 14 15:26 répertoire-%1\r\n").arg(i);
    text += QStringLiteral("-rw-r--r--  1 user staff 18211 Dec 14 15:26 \x1b[01;32mbuild.sh\x1b[0m\r\n");
    text +=
        QStringLiteral("\x1b[2m2026-12-14T15:26:0%1Z\x1b[0m \x1b[34mINFO\x1b[0m request served in 12 ms\r\n").arg(i);
    text += QStringLiteral("src/main.cpp:%1:7: \x1b[1;31merror:\x1b[0m expected ';' before '}' token\r\n").arg(i * 10);
    text += QStringLiteral("    \x1b[38;5;208mwarning\x1b[0m 日本語のログ ✓ ok\r\n");
  }
  return text;
}

void BM_WriteTypicalOutput(benchmark::State& state) {
  const QString piece = typicalOutput();
  QString batch;  // what the batcher hands over at its size limit
  while (batch.size() < 262144) batch += piece;
  const qint64 batchBytes = batch.toUtf8().size();
  constexpr qint64 kTarget = 100LL * 1024 * 1024;
  const qint64 writes = kTarget / batchBytes + 1;
  for (auto _ : state) {
    TerminalModel model(terminalWordSeparators(), int(state.range(0)), int(state.range(1)));
    for (qint64 i = 0; i < writes; ++i) model.write(batch);
    benchmark::DoNotOptimize(model.lineCount());
  }
  state.SetBytesProcessed(state.iterations() * writes * batchBytes);
}
BENCHMARK(BM_WriteTypicalOutput)->Args({80, 24})->Args({200, 50})->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
