// "Resume here" on a session another device keeps on this computer: the laptop opens a live
// session record of the desk's host from its own session manager, through the fake relay on
// 127.0.0.1 and the desk's listener splicing to sshd, with its device key, until the resumed
// tmux session answers a command. Beside it, the same from a record of the same server reached
// directly on 127.0.0.1, in the same run, the order alternated. Both records name a tmux session
// that already runs, as another device's session does.
#include "bench_support.h"
#include "ssh/links/device_pair_fixture.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/resilient_session.h"
#include "support/heap_in_use.h"
#include "vault/live_session_item.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

const QString kTablet = QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e03");

class Pair : public test::DevicePairTest {
 public:
  void TestBody() override {}
  using DevicePairTest::desk;
  using DevicePairTest::laptop;
  using DevicePairTest::relay;
  using DevicePairTest::shareDesk;
  using DevicePairTest::sshd;
  using DevicePairTest::syncDeskToLaptop;

  Timestamp now() { return Timestamp::fromDateTime(laptop.clock.now()); }

  // A host of the laptop's devices group on one path, the device key its only credential.
  QString deviceHost(const QString& label, const QString& address) {
    const QString id = VaultIds::random();
    test::runTask(laptop.vault->upsert(
        std::make_shared<const HostItem>(id, now(),
                                         HostItem::Fields{.label = label,
                                                          .address = address,
                                                          .port = sshd.port(),
                                                          .groupId = VaultIds::myDevicesGroup(),
                                                          .username = sshd.user(),
                                                          .persistence = SessionPersistence::tmux})));
    return id;
  }
  void pinDirect() {
    test::runTask(laptop.vault->upsert(
        std::make_shared<const KnownHostItem>(VaultIds::random(), now(),
                                              KnownHostItem::Fields{.address = sshd.host(),
                                                                    .port = sshd.port(),
                                                                    .keyType = QStringLiteral("ssh-ed25519"),
                                                                    .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                    .firstSeenAt = now()})));
  }

  // Seconds from "Resume here" on a fresh record of `hostId` (its tmux session started on the
  // server first) to the resumed shell's answer; -1 when it did not come.
  double resume(const QString& hostId, int round) {
    const QString sessionId = QStringLiteral("benchresume%1").arg(QChar('a' + round % 26));
    sshd.runAsUser(QStringLiteral("tmux -L %1 new-session -d -s %2")
                       .arg(RemotePersistence::socket(), RemotePersistence::sessionName(sessionId)));
    const QString recordId = VaultIds::random();
    test::runTask(laptop.vault->upsert(
        std::make_shared<const LiveSessionItem>(recordId, now(),
                                                LiveSessionItem::Fields{.hostId = hostId,
                                                                        .sessionId = sessionId,
                                                                        .deviceId = kTablet,
                                                                        .deviceName = QStringLiteral("Tablet"),
                                                                        .title = QStringLiteral("kept"),
                                                                        .startedAt = now(),
                                                                        .lastSeenAt = now()})));
    QElapsedTimer timer;
    timer.start();
    const TerminalSessionPtr session = test::runTask(laptop.manager->openLiveSession(recordId));
    const QString marker = QStringLiteral("resumed-%1").arg(round * 7 + 1);
    bool answered = test::waitUntil([&] { return session->state() == LinkState::connected; }, 30s);
    if (answered) {
      session->sendText(QStringLiteral("echo resumed-$((%1*7+1))\n").arg(round));
      answered = test::waitUntil([&] { return test::sessionShows(*session, marker); }, 15s);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    test::runTask(session->terminate(), 20s);
    return answered ? seconds : -1;
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_ResumeAnotherDevicesSessionRelayedBesideDirect(benchmark::State& state) {
  bench::ensureApplication();
  Pair pair;
  // The laptop's records are judged by its manager's real clock.
  pair.laptop.clock.set(QDateTime::currentDateTimeUtc());
  if (!pair.shareDesk()) return state.SkipWithError("the desk was not shared");
  pair.syncDeskToLaptop();
  pair.pinDirect();
  const QString relayed = pair.deviceHost(QStringLiteral("desk (relay)"), QStringLiteral("relay:") + test::kDesk);
  const QString direct = pair.deviceHost(QStringLiteral("desk (direct)"), pair.sshd.host());

  std::vector<double> relayedSeconds;
  std::vector<double> directSeconds;
  int round = 0;
  for (auto _ : state) {
    const bool relayedFirst = round % 2 == 0;
    double one = relayedFirst ? pair.resume(relayed, 2 * round) : -1;
    const double other = pair.resume(direct, 2 * round + 1);
    if (!relayedFirst) one = pair.resume(relayed, 2 * round);
    ++round;
    if (one < 0 || other < 0) {
      state.SkipWithError("a resumed session did not answer");
      break;
    }
    relayedSeconds.push_back(one);
    directSeconds.push_back(other);
    state.SetIterationTime(one);
  }
  if (relayedSeconds.empty()) return;
  state.counters["relayed_ms"] = median(relayedSeconds) * 1000;
  state.counters["direct_ms"] = median(directSeconds) * 1000;
  state.counters["relayed_min_ms"] = *std::min_element(relayedSeconds.begin(), relayedSeconds.end()) * 1000;
  state.counters["relayed_max_ms"] = *std::max_element(relayedSeconds.begin(), relayedSeconds.end()) * 1000;
  state.counters["direct_min_ms"] = *std::min_element(directSeconds.begin(), directSeconds.end()) * 1000;
  state.counters["direct_max_ms"] = *std::max_element(directSeconds.begin(), directSeconds.end()) * 1000;
  // The goal: at most 1.5 times the direct resume.
  state.counters["relayed_over_direct"] = median(relayedSeconds) / median(directSeconds);
}
BENCHMARK(BM_ResumeAnotherDevicesSessionRelayedBesideDirect)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// An hour of this computer shared: the presence beat every minute (the desk's clock moved on a
// minute at a time, each beat awaited) while the listener holds its relay socket. The heap is
// read after ten warm-up minutes and after the hour; the goal is under 1 MiB of growth.
void BM_AnHourOfBeatsAndListeningHeapGrowth(benchmark::State& state) {
  bench::ensureApplication();
  Pair pair;
  if (!pair.shareDesk()) return state.SkipWithError("the desk was not shared");
  const auto lastBeat = [&] {
    const auto beats = pair.desk.vault->allOf<DevicePresenceItem>();
    return beats.isEmpty() ? Timestamp() : beats.first()->lastSeenAt();
  };
  const auto minute = [&] {
    const Timestamp before = lastBeat();
    pair.desk.clock.advance(60s);
    const bool beat = test::waitUntil([&] { return lastBeat() != before; }, 5s);
    test::runTask(pair.desk.vault->saveDocument());
    return beat;
  };
  for (auto _ : state) {
    for (int warmUp = 0; warmUp < 10; ++warmUp) minute();
    const long long before = test::heapBytesInUse();
    int beats = 0;
    for (int m = 0; m < 60; ++m) beats += minute() ? 1 : 0;
    const long long after = test::heapBytesInUse();
    state.counters["beats"] = beats;
    state.counters["heap_growth_KiB"] = double(after - before) / 1024;
    state.counters["listening"] = pair.relay.isListening(test::kDesk) ? 1 : 0;
  }
}
BENCHMARK(BM_AnHourOfBeatsAndListeningHeapGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
