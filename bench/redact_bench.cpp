#include "core/redact.h"

#include <benchmark/benchmark.h>

using namespace quorindal;

namespace {

// A typical connection-log detail: short, one secret.
void BM_RedactLogDetail(benchmark::State& state) {
  const QString detail = "failed · mysql -h db.example.com -u root -phunter2 shop · net wifi";
  for (auto _ : state) benchmark::DoNotOptimize(redactSecrets(detail));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedactLogDetail);

// A command an assistant asks to run, redacted and cut for the journal.
void BM_RedactAndTruncateCommand(benchmark::State& state) {
  const QString command =
      "curl -H 'Authorization: Bearer abcdef0123456789' https://alice:pw@api.example.com/v1 "
      "--data '{\"a\":1}'\nGITHUB_TOKEN=ghp_0123456789abcdefghijABCDEFGHIJ git push";
  for (auto _ : state) benchmark::DoNotOptimize(redactAndTruncate(command));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RedactAndTruncateCommand);

// One mebibyte of text: ordinary prose, and shapes that make naive scans quadratic.
void BM_Redact1MiB(benchmark::State& state, const char* unit) {
  QString text;
  while (text.size() < (1 << 20)) text += QString::fromUtf8(unit);
  for (auto _ : state) benchmark::DoNotOptimize(redactSecrets(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK_CAPTURE(BM_Redact1MiB, prose, "The quick brown fox jumps over the lazy dog. ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redact1MiB, jwt_starts, "eyJaaaaaaaaaaaa-")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redact1MiB, url_starts, "://a:")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redact1MiB, secret_name_without_equals, "PASSWORD")->Unit(benchmark::kMillisecond);

}  // namespace
