// Signing in on loopback (prelogin, Argon2id, login, the first sync of an empty vault) beside
// Argon2id alone, and the first sync of 10,000 records into an empty device: its time, the
// longest the event loop went without turning, the heap it kept and the most it held at once,
// beside the size of the records' plain JSON, and where the kept heap is (the opened records, the
// sealed rows, the rest). The fake server answers from the same event loop, so its own work
// counts in the stalls.
#include "api/account_service_impl.h"
#include "bench_support.h"
#include "core/crypto/kdf.h"
#include "core/no_local_authentication.h"
#include "engine/engine.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "support/fake_network_monitor.h"
#include "support/heap_in_use.h"
#include "support/temp_support_dir.h"
#include "vault/local_vault.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_items.h"

#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quorindal;

namespace {

constexpr const char* kPassword = "bench password";
constexpr const char* kEmail = "bench@example.com";

struct Device {
  test::TempSupportDir dir;
  std::unique_ptr<Engine> engine;
};

std::unique_ptr<Device> device(test::FakeAccountServer& server, bool withVault = true) {
  auto made = std::make_unique<Device>();
  EnginePlatform platform;
  platform.keychain = std::make_unique<test::FakeKeychain>();
  platform.networkMonitor = std::make_unique<test::FakeNetworkMonitor>();
  platform.localAuth = std::make_unique<NoLocalAuthentication>();
  platform.dataFolder = made->dir.root() + QStringLiteral("/data");
  platform.apiUrlDefine = server.baseUrl();
  made->engine = bench::run(Engine::bootstrap(EngineTexts::english(), std::move(platform)));
  if (withVault) bench::run(made->engine->localVault().create(kPassword));
  return made;
}

// An account on the server made by a first device holding `records` hosts.
std::unique_ptr<Device> account(test::FakeAccountServer& server, int records) {
  auto first = device(server);
  QList<VaultItemPtr> hosts;
  for (int i = 0; i < records; ++i) {
    hosts.append(std::make_shared<const HostItem>(
        first->engine->localVault().newId(), Timestamp::now(),
        HostItem::Fields{.label = QStringLiteral("server-%1.prod.example.com").arg(i),
                         .address = QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256),
                         .username = QStringLiteral("deploy")}));
  }
  if (!hosts.isEmpty()) bench::run(first->engine->localVault().putAll(hosts));
  AccountServiceImpl& service = *first->engine->accountImpl();
  bench::run(service.registerAccount(kEmail, kPassword));
  bench::run(service.verifyEmail(server.codeFor(kEmail)));
  bench::run(service.syncNow());
  return first;
}

void BM_Argon2idMasterKeys(benchmark::State& state) {
  bench::ensureApplication();
  const QByteArray salt(16, 's');
  for (auto _ : state) {
    MasterKeys keys = bench::run(deriveMasterKeys(salt, kPassword, KdfParams::forMasterPassword()));
    benchmark::DoNotOptimize(keys.authKey().data());
  }
}
BENCHMARK(BM_Argon2idMasterKeys)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SignInOnLoopbackWithAnEmptyVault(benchmark::State& state) {
  bench::ensureApplication();
  test::FakeAccountServer server;
  const auto first = account(server, 0);
  for (auto _ : state) {
    state.PauseTiming();
    auto next = device(server);
    state.ResumeTiming();
    AccountServiceImpl& service = *next->engine->accountImpl();
    bench::run(service.signIn(kEmail, kPassword));
    bench::run(service.syncNow());
    state.PauseTiming();
    next.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SignInOnLoopbackWithAnEmptyVault)->Unit(benchmark::kMillisecond)->Iterations(5);

// The bytes of the records' plain JSON, as sealed: what "the records' decrypted size" means here.
long long decryptedSize(const LocalVault& vault) {
  long long bytes = 0;
  for (const VaultItemPtr& item : vault.all()) bytes += qint64(VaultItemCodec::encode(*item).dump().size());
  return bytes;
}

void BM_FirstSyncOf10000Records(benchmark::State& state) {
  bench::ensureApplication();
  test::FakeAccountServer server;
  const auto first = account(server, 10000);
  qint64 stall = 0;
  long long heap = 0;
  long long peak = 0;
  long long plain = 0;
  long long records = 0;
  long long rows = 0;
  long long rest = 0;
  double syncMs = 0;
  double syncCpuMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto next = device(server);
    AccountServiceImpl& service = *next->engine->accountImpl();
    // Measured: the sign-in (one Argon2id) and its first sync, which brings every record. The
    // ticker also samples the heap, so a peak between two turns of the loop shows too.
    const long long heapBefore = test::heapBytesInUse();
    long long highest = heapBefore;
    QElapsedTimer gap;
    gap.start();
    qint64 longest = 0;
    QTimer ticker;
    // Reading the heap's size walks malloc's arenas, itself milliseconds on a large heap: every
    // fourth turn is enough to see a peak that lasts a page.
    int turns = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longest = std::max(longest, gap.restart());
      if (++turns % 4 == 0) highest = std::max(highest, test::heapBytesInUse());
      gap.restart();
    });
    ticker.start(5);
    state.ResumeTiming();
    bench::run(service.signIn(kEmail, kPassword));
    QElapsedTimer syncing;
    syncing.start();
    const double cpuBefore = bench::processCpuSeconds();
    bench::run(service.syncNow());
    const qint64 synced = syncing.elapsed();
    syncCpuMs = std::max(syncCpuMs, (bench::processCpuSeconds() - cpuBefore) * 1000);
    state.PauseTiming();
    ticker.stop();
    stall = std::max(stall, longest);
    const long long after = test::heapBytesInUse();
    heap = std::max(heap, after - heapBefore);
    peak = std::max(peak, std::max(highest, after) - heapBefore);
    syncMs = std::max(syncMs, double(synced));
    LocalVault& vault = next->engine->localVault();
    plain = decryptedSize(vault);
    if (vault.all(VaultItemType::host).size() != 10000) state.SkipWithError("records missing");
    // Where the kept heap is: the opened records go with a lock, the sealed rows with the
    // document; the rest is the engine's and the account's own.
    bench::run(vault.lock());
    const long long locked = test::heapBytesInUse();
    bench::run(vault.wipeDevice());
    const long long wiped = test::heapBytesInUse();
    records = after - locked;
    rows = locked - wiped;
    rest = wiped - heapBefore;
    next.reset();
    state.ResumeTiming();
  }
  state.counters["sync_alone_ms"] = syncMs;
  state.counters["sync_alone_cpu_ms"] = syncCpuMs;
  state.counters["longest_loop_stall_ms"] = double(stall);
  state.counters["decrypted_MB"] = double(plain) / 1e6;
  state.counters["heap_growth_MB"] = double(heap) / 1e6;
  state.counters["heap_over_decrypted"] = plain ? double(heap) / double(plain) : 0;
  state.counters["kept_records_MB"] = double(records) / 1e6;
  state.counters["kept_rows_MB"] = double(rows) / 1e6;
  state.counters["kept_rest_MB"] = double(rest) / 1e6;
  state.counters["heap_peak_growth_MB"] = double(peak) / 1e6;
  state.counters["peak_over_decrypted"] = plain ? double(peak) / double(plain) : 0;
}
BENCHMARK(BM_FirstSyncOf10000Records)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
