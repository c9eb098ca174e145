// Fifty SSH sessions (and one alone, for scale) opened at once through the session manager on the loopback sshd: the
// time until every one is connected, and the memory each costs.
#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/transport/ssh_connector.h"
#include "support/fake_network_monitor.h"
#include "support/fake_quick_unlock_store.h"
#include "support/fixture_key.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "vault/file_vault_store.h"
#include "vault/known_host_item.h"
#include "vault/vault_ids.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

int openDescriptors() {
  return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files).size());
}

void BM_SessionsAtOnce(benchmark::State& state) {
  bench::ensureApplication();
  const int kSessions = int(state.range(0));
  test::TestSshServer sshd;
  test::TempSupportDir dir;
  test::FakeQuickUnlockStore quickUnlock;
  FileVaultStore store(dir.path());
  LocalVault vault("bench", quickUnlock, "Unlock", store, Clock::system());
  runTask(vault.init());
  runTask(vault.create("bench password"), 60s);
  ConnectionLogImpl log(dir.filePath("connection_log.json"), Clock::system());
  runTask(log.init());

  const Timestamp now = Timestamp::now();
  runTask(vault.upsert(
      std::make_shared<const KnownHostItem>(VaultIds::random(), now,
                                            KnownHostItem::Fields{.address = sshd.host(),
                                                                  .port = sshd.port(),
                                                                  .keyType = "ssh-ed25519",
                                                                  .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                  .firstSeenAt = now})));
  // The fixture's own key: sshd's password checks would cost far more than the sessions.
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
                                                                         .persistence = SessionPersistence::tmux})));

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

  for (auto _ : state) {
    const int descriptorsBefore = openDescriptors();
    const long before = residentBytes();
    const double cpuBefore = bench::processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kSessions; ++i) runTask(manager.openHost(hostId));
    double firstConnected = 0;
    const bool all = test::waitUntil(
        [&] {
          int connected = 0;
          for (const TerminalSessionPtr& session : manager.sessions().value()) {
            if (session->state() == LinkState::connected) ++connected;
          }
          if (connected > 0 && firstConnected == 0) firstConnected = timer.nsecsElapsed() / 1e9;
          return connected == kSessions;
        },
        120s);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long after = residentBytes();
    state.counters["cpu_s_all_threads"] = bench::processCpuSeconds() - cpuBefore;
    state.SetIterationTime(seconds);
    if (!all) state.SkipWithError("not every session connected within 120 s");
    state.counters["s_until_all_connected"] = seconds;
    state.counters["s_until_first_connected"] = firstConnected;
    state.counters["KiB_per_session"] = (after - before) / 1024.0 / kSessions;
    state.counters["MiB_before"] = before / 1048576.0;
    state.counters["MiB_after"] = after / 1048576.0;
    int failedAttempts = 0;
    for (const LogEntry& entry : log.recent()) failedAttempts += entry.event == "attempt_failed" ? 1 : 0;
    state.counters["failed_attempts"] = failedAttempts;
    runTask(manager.closeAll(), 120s);
    // Every connection gives its descriptors back once it is closed.
    test::waitUntil([&] { return openDescriptors() <= descriptorsBefore; }, 5s);
    state.counters["descriptors_left_after_close"] = openDescriptors() - descriptorsBefore;
  }
}

// One session alone, for scale, then the fifty.
BENCHMARK(BM_SessionsAtOnce)->Arg(1)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
