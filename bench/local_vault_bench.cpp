// Unlock and upsert on a vault of 10,000 records, over a real vault.json.
// The cost of unlocking above key derivation is BM_UnlockWithPassword minus
// BM_Argon2idMasterKeys, and BM_UnlockWithVaultKey measures it directly. BM_UnlockFromKeychain
// gives the key after a wait, as a keychain does, with the rows read meanwhile or not.

#include "bench_support.h"
#include "core/clock.h"
#include "core/crypto/kdf.h"
#include "core/crypto/seal.h"
#include "support/fake_quick_unlock_store.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/vault_items.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QCoroTimer>

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>
#include <stdexcept>

using namespace quorindal;

namespace {

constexpr int kRecords = 10000;
constexpr const char* kPassword = "bench password";

HostItemPtr benchHost(const QString& id, int n) {
  return std::make_shared<const HostItem>(
      id, Timestamp::now(),
      HostItem::Fields{.label = QStringLiteral("server-%1.prod.example.com").arg(n),
                       .address = QStringLiteral("10.%1.%2.%3").arg(n / 65536).arg((n / 256) % 256).arg(n % 256),
                       .port = 22,
                       .username = QStringLiteral("deploy"),
                       .tags = {QStringLiteral("prod"), QStringLiteral("web")}});
}

// One vault of kRecords hosts, built once for every benchmark.
struct BenchVault {
  QTemporaryDir dir;
  test::FakeQuickUnlockStore quickUnlock;  // never reached: no quick unlock is enabled
  std::unique_ptr<FileVaultStore> store;
  std::unique_ptr<LocalVault> vault;
  QByteArray vaultKey;

  BenchVault() {
    bench::ensureApplication();
    store = std::make_unique<FileVaultStore>(dir.path());
    vault = std::make_unique<LocalVault>("bench", quickUnlock, "unlock", *store, Clock::system());
    bench::run(vault->init());
    bench::run(vault->create(kPassword));
    QList<VaultItemPtr> hosts;
    for (int n = 0; n < kRecords; ++n) hosts.append(benchHost(vault->newId(), n));
    bench::run(vault->putAll(hosts));
    const VaultDocument& document = *vault->document();
    MasterKeys keys = runDerive(document);
    vaultKey = open(keys.wrapKey(), document.wrappedVaultKey, SealAad::vaultKey());
  }

  static MasterKeys runDerive(const VaultDocument& document) {
    std::optional<MasterKeys> keys;
    bench::run(deriveInto(keys, QByteArray::fromBase64(document.kdfSalt.toLatin1()), document.kdf));
    return std::move(*keys);
  }

  static QCoro::Task<void> deriveInto(std::optional<MasterKeys>& keys, QByteArray salt, KdfParams kdf) {
    keys.emplace(co_await deriveMasterKeys(std::move(salt), kPassword, std::move(kdf)));
  }
};

BenchVault& benchVault() {
  static BenchVault vault;
  return vault;
}

void BM_Argon2idMasterKeys(benchmark::State& state) {
  BenchVault& bench = benchVault();
  for (auto _ : state) {
    MasterKeys keys = BenchVault::runDerive(*bench.vault->document());
    benchmark::DoNotOptimize(keys.wrapKey().constData());
  }
}

void BM_UnlockWithPassword(benchmark::State& state) {
  BenchVault& bench = benchVault();
  for (auto _ : state) {
    state.PauseTiming();
    bench::run(bench.vault->lock());
    state.ResumeTiming();
    bench::run(bench.vault->unlock(kPassword));
  }
  if (bench.vault->all().size() != kRecords) state.SkipWithError("records missing after unlock");
}

// Times `unlockOnce` (handed a copy of the vault key) after each lock, with this process's
// processor time beside it.
template <class Unlock>
void timeUnlocks(benchmark::State& state, BenchVault& bench, Unlock unlockOnce) {
  double cpuMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::run(bench.vault->lock());
    QByteArray key(bench.vaultKey.constData(), bench.vaultKey.size());
    state.ResumeTiming();
    const double before = bench::processCpuSeconds() * 1e3;
    unlockOnce(std::move(key));
    cpuMs += bench::processCpuSeconds() * 1e3 - before;
  }
  state.counters["process_cpu_ms"] = cpuMs / double(state.iterations());
  if (bench.vault->all().size() != kRecords) state.SkipWithError("records missing after unlock");
}

// The argument caps the worker threads that open records (0: as many as cores).
void BM_UnlockWithVaultKey(benchmark::State& state) {
  BenchVault& bench = benchVault();
  QThreadPool& pool = *QThreadPool::globalInstance();
  const int cores = QThread::idealThreadCount();
  pool.setMaxThreadCount(state.range(0) > 0 ? int(state.range(0)) : cores);
  timeUnlocks(state, bench, [&](QByteArray key) { bench::run(bench.vault->unlockWithVaultKey(std::move(key))); });
  pool.setMaxThreadCount(cores);
}

// A keychain read of 30 ms. Argument 1: the vault reads the key itself (the rows are read during
// the wait); 0: the key is read first and handed over, as a quick unlock did before.
constexpr auto kKeychainWait = std::chrono::milliseconds(30);

QCoro::Task<std::optional<QByteArray>> keyAfterAWait(QByteArray key) {
  QTimer wait;
  wait.setSingleShot(true);
  wait.start(kKeychainWait);
  co_await wait;
  co_return key;
}

QCoro::Task<KeyUnlockOutcome> keyReadFirst(LocalVault& vault, QByteArray key) {
  std::optional<QByteArray> read = co_await keyAfterAWait(std::move(key));
  QCoro::Task<KeyUnlockOutcome> unlocking = vault.unlockWithVaultKey(std::move(*read));
  co_return co_await unlocking;
}

void BM_UnlockFromKeychain(benchmark::State& state) {
  BenchVault& bench = benchVault();
  timeUnlocks(state, bench, [&](QByteArray key) {
    if (state.range(0) == 1) {
      bench::run(bench.vault->unlockWithKeyFrom([key] { return keyAfterAWait(key); }));
    } else {
      bench::run(keyReadFirst(*bench.vault, std::move(key)));
    }
  });
}

void BM_UpsertIntoTenThousand(benchmark::State& state) {
  BenchVault& bench = benchVault();
  bench::run(bench.vault->unlock(kPassword));
  const QList<VaultItemPtr> hosts = bench.vault->all(VaultItemType::host);
  int n = 0;
  double cpuMs = 0;
  for (auto _ : state) {
    const double before = bench::processCpuSeconds() * 1e3;
    bench::run(bench.vault->upsert(hosts[n++ % hosts.size()]));
    cpuMs += bench::processCpuSeconds() * 1e3 - before;
  }
  state.counters["process_cpu_ms"] = cpuMs / double(state.iterations());
}

}  // namespace

BENCHMARK(BM_Argon2idMasterKeys)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlockWithPassword)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlockWithVaultKey)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnlockFromKeychain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpsertIntoTenThousand)->Unit(benchmark::kMillisecond)->UseRealTime();
