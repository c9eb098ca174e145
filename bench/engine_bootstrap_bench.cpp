// The engine's start on a device that already holds a vault of 10,000 records and a full
// connection log: every service created in order, the vault loaded and left locked.

#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "engine/engine.h"
#include "support/fake_quick_unlock_store.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/vault_items.h"
#include "vault/vault_repository.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <exception>
#include <memory>

using namespace quorindal;

namespace {

constexpr int kRecords = 10000;

QCoro::Task<bool> prepare(QString folder) {
  // The vault and the log of an earlier run; the quick-unlock store is never reached.
  test::FakeQuickUnlockStore quickUnlock;
  FileVaultStore store(folder);
  LocalVault vault("bench", quickUnlock, "unlock", store, Clock::system());
  QCoro::Task<void> loading = vault.init();
  co_await std::move(loading);
  QCoro::Task<QString> creating = vault.create(QStringLiteral("bench password"));
  co_await std::move(creating);
  QList<VaultItemPtr> hosts;
  for (int n = 0; n < kRecords; ++n) {
    hosts.append(std::make_shared<const HostItem>(
        vault.newId(), Timestamp::now(),
        HostItem::Fields{.label = QStringLiteral("server-%1.prod.example.com").arg(n),
                         .address = QStringLiteral("10.%1.%2.%3").arg(n / 65536).arg((n / 256) % 256).arg(n % 256),
                         .username = QStringLiteral("deploy")}));
  }
  QCoro::Task<void> storing = vault.putAll(hosts);
  co_await std::move(storing);
  ConnectionLogImpl log(folder + QStringLiteral("/connection_log.json"), Clock::system());
  QCoro::Task<void> opening = log.init();
  co_await std::move(opening);
  // Fills the log to its limit. Each entry names a host by the same index, so kMaxEntries must not
  // exceed kRecords.
  for (int n = 0; n < ConnectionLogImpl::kMaxEntries; ++n) {
    log.add({.endpoint = QStringLiteral("deploy@10.0.0.%1:22").arg(n % 250),
             .event = QStringLiteral("connected"),
             .hostId = hosts[n]->id(),
             .detail = QStringLiteral("tmux")});
  }
  // The entries must be on disk before `log` goes out of scope, as the engine reads them from the
  // file; the result tells the benchmark whether to go on.
  QCoro::Task<bool> flushing = log.flush();
  co_return co_await std::move(flushing);
}

void BM_BootstrapWithTenThousandRecords(benchmark::State& state) {
  bench::ensureApplication();
  QTemporaryDir data;
  // Built once per call of the benchmark and outside the timed loop. The records go into a
  // subfolder, while the engine below is given its parent as the data folder.
  if (!bench::run(prepare(data.path() + QStringLiteral("/quorindal")))) {
    state.SkipWithError("the connection log could not be written");
    return;
  }
  for (auto _ : state) {
    EnginePlatform platform;
    platform.dataFolder = data.path();
    std::unique_ptr<Engine> engine = bench::run(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
    // Shows that the engine found the prepared vault; otherwise the time would be that of a start
    // without the records.
    if (engine->vault().status().value() != VaultStatus::locked) state.SkipWithError("the vault did not load");
    // Taking the engine down is not part of the start. It must still happen here, so that the next
    // engine does not open the same folder beside this one.
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}

}  // namespace

// Wall-clock time, since a start also waits on files and other threads, which this thread's CPU
// time would not show.
BENCHMARK(BM_BootstrapWithTenThousandRecords)->Unit(benchmark::kMillisecond)->UseRealTime();
