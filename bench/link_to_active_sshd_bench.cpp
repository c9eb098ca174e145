// A session link with a throwaway key, from the request to the link's active state: a session on
// host A (one loopback sshd) links target B (another), which installs the key on B, writes A's
// link folder and ~/.ssh/config block and checks the route. Beside it, in the same run, the order
// alternated, `ssh -o BatchMode=yes <B> true` from this machine: one whole connection to B.
// Each link is revoked again outside the timing.
#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "ssh/links/link_manager_impl.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/session/resilient_session.h"
#include "support/fake_network_monitor.h"
#include "support/fake_quick_unlock_store.h"
#include "support/manual_clock.h"
#include "support/temp_support_dir.h"
#include "support/test_ssh_server.h"
#include "vault/file_vault_store.h"
#include "vault/known_host_item.h"
#include "vault/local_vault.h"
#include "vault/vault_ids.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// Builds a complete session stack over a temporary vault, opens a session on one loopback server
// and repeatedly times linking a second server through it. Setup owns the services and hands
// pointers to them to the session manager, whose factory callback also leaves the link manager
// reachable for the benchmark. Both servers must be in the vault and the first session connected
// before a round can start. Each successful round adds one link time and one ssh time, and the
// medians of the two series give the final ratio.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Setup {
  Setup() {
    clock.set(QDateTime::currentDateTimeUtc());  // key lines expire by the real clock
    vault = std::make_unique<LocalVault>("bench", quickUnlock, "Unlock", store, clock);
    bench::run(vault->init());
    bench::run(vault->create("bench vault password"));
    log = std::make_unique<ConnectionLogImpl>(dir.filePath("connection_log.json"), clock);
    bench::run(log->init());
    // The services are raw pointers into this object, so the vault and the log have to exist
    // before this call. The factory lambda captures this too, which ties the manager to this one
    // Setup instance.
    manager = std::make_unique<SessionManagerImpl>(SessionManagerImpl::Services{
        .accountSignedIn = &signedIn,
        .connectTimeout = 10s,
        .connector = &connector,
        .deviceName = "Bench",
        .localTerminalTitle = "This device",
        .log = log.get(),
        .network = &network,
        .ptySpawner = &noPty,
        .vault = vault.get(),
        .linkManager = [this](LinkHosts& hosts) {
          auto made = std::make_unique<LinkManagerImpl>(
              hosts, LinkManagerImpl::Services{.connector = &connector, .log = log.get(), .clock = &clock});
          // Ownership leaves with the returned pointer; this non-owning copy is how the benchmark
          // reaches link and revoke, and it must not be used once the manager is gone.
          linker = made.get();
          return made;
        }});
  }
  // Sessions close while the services they use are still alive. Deletions queued with deleteLater
  // are then delivered by hand, before the members go, and the vault document is saved last.
  ~Setup() {
    bench::run(manager->closeAll());
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bench::run(vault->saveDocument());
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }
  // Stores the login and, under the same address and port, the server's real fingerprint, so its
  // host key is already on record when a session connects. Returns the host item's id, which
  // openHost and link take.
  QString vaultHost(const test::TestSshServer& server, const QString& label) {
    const QString id = VaultIds::random();
    bench::run(vault->upsert(std::make_shared<const HostItem>(id, now(),
                                                              HostItem::Fields{.label = label,
                                                                               .address = server.host(),
                                                                               .port = server.port(),
                                                                               .username = server.user(),
                                                                               .password = server.password()})));
    bench::run(vault->upsert(
        std::make_shared<const KnownHostItem>(VaultIds::random(), now(),
                                              KnownHostItem::Fields{.address = server.host(),
                                                                    .port = server.port(),
                                                                    .keyType = "ssh-ed25519",
                                                                    .fingerprintSha256 = server.hostKeyFingerprint(),
                                                                    .firstSeenAt = now()})));
    return id;
  }

  // Members are destroyed in reverse order, so the directory outlives the store and the log that
  // keep their files in it.
  test::TempSupportDir dir;
  test::ManualClock clock;
  Notifier<bool> signedIn{false};
  test::FakeQuickUnlockStore quickUnlock;
  FileVaultStore store{dir.path()};
  std::unique_ptr<LocalVault> vault;
  std::unique_ptr<ConnectionLogImpl> log;
  SshClientConnector connector{nullptr};
  test::FakeNetworkMonitor network;
  NoPty noPty;
  LinkManagerImpl* linker = nullptr;
  std::unique_ptr<SessionManagerImpl> manager;
};

void BM_LinkToActiveBesideSshBatchModeTrue(benchmark::State& state) {
  bench::ensureApplication();
  test::TestSshServer hostA;
  test::TestSshServer targetB;
  // Declared after both servers, so it is torn down first and its sessions close while the servers
  // still exist.
  Setup setup;
  const QString a = setup.vaultHost(hostA, "Host A");
  const QString b = setup.vaultHost(targetB, "Target B");
  const TerminalSessionPtr opened = bench::run(setup.manager->openHost(a));
  if (!test::waitUntil([&] { return opened->state() == LinkState::connected; }, 30s))
    return state.SkipWithError("no session on host A");
  auto session = std::dynamic_pointer_cast<ResilientSession>(opened);

  std::vector<double> linkSeconds;
  std::vector<double> sshSeconds;
  // A failed run yields -1, which no real duration can be, so the check in the loop needs no
  // separate flag.
  const auto sshTrue = [&] {
    QElapsedTimer timer;
    timer.start();
    const bool ok = targetB.runAsUser("true").exitCode == 0;
    return ok ? double(timer.nsecsElapsed()) / 1e9 : -1.0;
  };
  int round = 0;
  for (auto _ : state) {
    // With five rounds the link goes first in rounds 0, 2 and 4 and ssh in 1 and 3, so drift or
    // warm-up does not always fall on the same side.
    const bool linkFirst = round % 2 == 0;
    double ssh = linkFirst ? -1 : sshTrue();
    QElapsedTimer timer;
    timer.start();
    const SessionLink made =
        bench::run(setup.linker->link(*session, {{QStringLiteral("target-%1").arg(round), b}}, std::chrono::hours(1)));
    // Read before the ssh run that may follow, which would otherwise count as link time.
    const double link = double(timer.nsecsElapsed()) / 1e9;
    if (linkFirst) ssh = sshTrue();
    ++round;
    // Samples are stored only when both sides succeeded, so the two series stay equally long.
    if (made.state != SessionLinkState::active || ssh < 0) {
      state.SkipWithError("the link or the ssh anchor failed");
      break;
    }
    linkSeconds.push_back(link);
    sshSeconds.push_back(ssh);
    state.SetIterationTime(link);
    bench::run(setup.linker->revoke(*session, made.id, std::nullopt));
  }
  // A failure in the first round leaves nothing to index or dereference below.
  if (linkSeconds.empty()) return;
  state.counters["link_ms"] = median(linkSeconds) * 1000;
  state.counters["link_min_ms"] = *std::min_element(linkSeconds.begin(), linkSeconds.end()) * 1000;
  state.counters["link_max_ms"] = *std::max_element(linkSeconds.begin(), linkSeconds.end()) * 1000;
  state.counters["ssh_true_ms"] = median(sshSeconds) * 1000;
  state.counters["ssh_min_ms"] = *std::min_element(sshSeconds.begin(), sshSeconds.end()) * 1000;
  state.counters["ssh_max_ms"] = *std::max_element(sshSeconds.begin(), sshSeconds.end()) * 1000;
  // The goal: at most 4 times one `ssh -o BatchMode=yes <target> true`.
  state.counters["link_over_ssh"] = median(linkSeconds) / median(sshSeconds);
}
BENCHMARK(BM_LinkToActiveBesideSshBatchModeTrue)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
