/*
 * Times writing and reading a vault file of 10,000 sealed records, with no screen or unlocking
 * involved. Both benchmarks build their document through the same generator and keep it in a
 * temporary folder of their own, removed when they end. Building and sealing happen before the
 * timed loop, so the times cover the store alone.
 */
#include "bench_support.h"
#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "vault/file_vault_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

using namespace quorindal;

namespace {

// The kernel keeps this as a high-water mark for the whole process: it never falls, so earlier
// benchmarks in the same run count too.
double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// Owns the task until it is ready and drops its result.
template <class T>
void await(QCoro::Task<T> task) {
  // The save needs no event loop on its usual path; spin one only if it had to wait.
  if (!task.isReady()) {
    QEventLoop loop;
    while (!task.isReady()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// A vault of `count` records, each a realistic host map sealed under its own context.
VaultDocument sealedVault(int count) {
  // The key that seals this one is random and kept nowhere, so no password opens the document; it
  // serves only for storing and loading.
  const QByteArray vaultKey = randomBytes(32);
  VaultDocument document(KdfParams::forMasterPassword(), QString::fromLatin1(randomBytes(16).toBase64()),
                         seal(randomBytes(32), vaultKey, SealAad::vaultKey()));
  for (int i = 0; i < count; ++i) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Addresses stay distinct up to 65,536 records: 9999 gives 10.0.39.15.
    const Json record = {{"type", "host"},
                         {"updated_at", "2026-12-14T13:36:28.000Z"},
                         {"data",
                          {{"label", "server-" + std::to_string(i)},
                           {"address", "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256)},
                           {"port", 22},
                           {"username", "deploy"},
                           {"tags", {"production", "eu-west"}}}}};
    // The id bound into the seal must be the one the item is stored under.
    StoredItem item = StoredItem::local(id, sealJsonToBlob(vaultKey, record, SealAad::item(id)));
    item.revision = i;
    item.baseRevision = i;
    item.dirty = false;
    document.items.insert(id, std::move(item));
  }
  return document;
}

void BM_SaveVaultOf10000SealedRecords(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir folder;
  FileVaultStore store(folder.path() + "/quorindal");
  const VaultDocument document = sealedVault(static_cast<int>(state.range(0)));
  // Read once the document exists, so the growth counter leaves out the cost of building it.
  const double rssBefore = peakRssMiB();
  for (auto _ : state) await(store.save(document));
  state.counters["peak_rss_MiB"] = peakRssMiB();
  state.counters["peak_rss_growth_during_saves_MiB"] = peakRssMiB() - rssBefore;
  state.counters["file_MiB"] = static_cast<double>(QFileInfo(store.documentPath()).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_SaveVaultOf10000SealedRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LoadVaultOf10000SealedRecords(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir folder;
  FileVaultStore store(folder.path() + "/quorindal");
  await(store.save(sealedVault(static_cast<int>(state.range(0)))));
  for (auto _ : state) {
    auto task = store.load();
    benchmark::DoNotOptimize(task.isReady());
  }
}
BENCHMARK(BM_LoadVaultOf10000SealedRecords)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
