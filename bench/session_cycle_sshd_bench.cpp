// One SSH session opened and closed a thousand times through the session manager on the
// loopback sshd: the heap in use and the resident size after each stretch of cycles. A frame
// of a coroutine that never ends (a keep-alive, a path race, an attempt left waiting) would
// show as growth per cycle.
#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/transport/ssh_connector.h"
#include "support/fake_network_monitor.h"
#include "support/fake_quick_unlock_store.h"
#include "support/fixture_key.h"
#include "support/heap_in_use.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "vault/file_vault_store.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;

long residentBytes() {
  QFile statm("/proc/self/statm");
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

double heapKiB() { return double(test::heapBytesInUse()) / 1024.0; }

void BM_SessionOpenedAndClosedOverAndOver(benchmark::State& state) {
  bench::ensureApplication();
  const int kCycles = int(state.range(0));
  test::TestSshServer sshd;
  test::TempSupportDir dir;
  test::FakeQuickUnlockStore quickUnlock;
  FileVaultStore store(dir.path());
  LocalVault vault("bench", quickUnlock, "Unlock", store, Clock::system());
  runTask(vault.init());
  runTask(vault.create("bench password"), 60s);
  ConnectionLogImpl log(dir.filePath("connection_log.json"), Clock::system());
  runTask(log.init());
  // The log keeps its newest 1000 entries: full from the start, it stays the same size.
  for (int i = 0; i < 1000; ++i) log.add({.endpoint = "bench", .event = "connected", .detail = "filler"});

  const Timestamp now = Timestamp::now();
  runTask(vault.upsert(
      std::make_shared<const KnownHostItem>(VaultIds::random(), now,
                                            KnownHostItem::Fields{.address = sshd.host(),
                                                                  .port = sshd.port(),
                                                                  .keyType = "ssh-ed25519",
                                                                  .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                  .firstSeenAt = now})));
  const SshKeyItemPtr key = test::fixtureKeyCredentials(sshd).keys.first();
  const QString keyId = VaultIds::random();
  runTask(vault.upsert(std::make_shared<const SshKeyItem>(keyId, now, key->fields())));
  const QString hostId = VaultIds::random();
  runTask(vault.upsert(std::make_shared<const HostItem>(hostId, now,
                                                        HostItem::Fields{.label = "bench",
                                                                         .address = sshd.host(),
                                                                         .port = sshd.port(),
                                                                         .username = sshd.user(),
                                                                         .sshKeyId = keyId,
                                                                         .persistence = SessionPersistence::none})));

  Notifier<bool> signedIn(false);
  SshClientConnector connector(nullptr);
  test::FakeNetworkMonitor network;
  NoPty pty;
  SessionManagerImpl manager({.accountSignedIn = &signedIn,
                              .connector = &connector,
                              .deviceId = [] { return std::nullopt; },
                              .deviceName = "bench",
                              .localTerminalTitle = "This device",
                              .log = &log,
                              .network = &network,
                              .ptySpawner = &pty,
                              .vault = &vault});

  const auto cycle = [&] {
    const TerminalSessionPtr session = runTask(manager.openHost(hostId));
    if (!test::waitUntil([&] { return session->state() == LinkState::connected; }, 30s)) return false;
    runTask(session->close(), 30s);
    return test::waitUntil([&] { return manager.sessions().value().isEmpty(); }, 30s);
  };

  for (auto _ : state) {
    // A few cycles first: caches, thread pools and the first connection's one-time work.
    for (int i = 0; i < 20; ++i) cycle();
    const double heapBefore = heapKiB();
    const long residentBefore = residentBytes();
    const int descriptorsBefore = test::openDescriptorCount();
    int done = 0;
    double heapAtHalf = 0;
    for (; done < kCycles; ++done) {
      if (!cycle()) break;
      if (done + 1 == kCycles / 2) heapAtHalf = heapKiB();
    }
    if (done < kCycles) state.SkipWithError("a cycle did not finish");
    const double heapAfter = heapKiB();
    state.counters["cycles"] = done;
    state.counters["heap_KiB_before"] = heapBefore;
    state.counters["heap_KiB_at_half"] = heapAtHalf;
    state.counters["heap_KiB_after"] = heapAfter;
    state.counters["heap_B_per_cycle_second_half"] = (heapAfter - heapAtHalf) * 1024.0 / (kCycles - kCycles / 2);
    state.counters["resident_MiB_before"] = residentBefore / 1048576.0;
    state.counters["resident_MiB_after"] = residentBytes() / 1048576.0;
    state.counters["descriptors_gained"] = test::openDescriptorCount() - descriptorsBefore;
  }
}

BENCHMARK(BM_SessionOpenedAndClosedOverAndOver)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quorindal
