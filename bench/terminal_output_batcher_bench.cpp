// Batching of shell output (counting its code units, holding back cut characters): what the
// batcher itself costs per MiB, with the timer never firing so every write comes from the size
// limit.
#include "ssh/terminal/terminal_output_batcher.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace quorindal;

class IdleClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
  ScheduledCallHandle schedule(std::chrono::milliseconds, std::function<void()>) override { return {}; }
};

void BM_BatchShellOutput(benchmark::State& state) {
  // 16 KiB chunks of mixed ASCII and multi-byte text, split anywhere like network reads.
  QByteArray line = QByteArray("drwxr-xr-x  2 user staff  4096 déc. 14 15:26 répertoire ✓ \x1b[32mok\x1b[0m\r\n");
  QByteArray stream;
  while (stream.size() < 16 * 1024 * 64) stream += line;
  const qsizetype chunk = state.range(0);
  IdleClock clock;
  qint64 written = 0;
  for (auto _ : state) {
    TerminalOutputBatcher batcher([&](const QByteArray& bytes) { written += bytes.size(); }, clock);
    for (qsizetype at = 0; at < stream.size(); at += chunk)
      batcher.add(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)));
    batcher.flush();
  }
  benchmark::DoNotOptimize(written);
  state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(BM_BatchShellOutput)->Arg(4096)->Arg(16384)->Arg(65536);

}  // namespace
