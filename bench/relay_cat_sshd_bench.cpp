// `cat` of 100 MiB from the loopback sshd over a "relay:<device>" session (the fake relay on
// 127.0.0.1, this computer's listener splicing its connection to sshd) beside the same over a
// direct session, in the same run, the order alternated. Both sessions are open before the
// timing: what is measured is the bytes' way, WebSocket frames and two splices against none.
#include "bench_support.h"
#include "ssh/links/presence_memory.h"
#include "ssh/links/relay_fixture.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_connector.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kBytes = 100LL * 1024 * 1024;

// The relay test's two devices and servers, outside a test.
class Relay : public test::RelayTest {
 public:
  void TestBody() override {}

  // The desk's listener, listening, splicing to `port`; null when it never listened.
  std::unique_ptr<TicketRelayListener> listening(quint16 port) {
    std::unique_ptr<TicketRelayListener> listener = listenerTo(port);
    test::runTask(listener->setEnabled(true));
    const bool up = test::waitUntil([&] { return listener->state() == RelayListenState::listening; }) &&
                    test::waitUntil([&] { return relay.isListening(QStringLiteral("desk")); });
    return up ? std::move(listener) : nullptr;
  }
  std::shared_ptr<TicketRelayDialer> dialer(PresenceMemory& presence) {
    return std::make_shared<TicketRelayDialer>(
        TicketRelayDialer::Services{.tickets = &laptop.tickets,
                                    .presence = &presence,
                                    .deviceName = [](const QString& id) { return id; },
                                    .clock = &clock});
  }
  test::ManualClock& laptopClock() { return clock; }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Seconds for the whole output of `cat` to arrive, or -1 when it did not.
double catThrough(SshTransport& transport) {
  QElapsedTimer timer;
  timer.start();
  const SshExecResult result =
      test::runTask(transport.exec(QStringLiteral("head -c %1 /dev/zero").arg(kBytes), std::nullopt, 300s), 310s);
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  return result.stdout.size() == kBytes ? seconds : -1;
}

void BM_CatOfHundredMiBRelayedBesideDirect(benchmark::State& state) {
  bench::ensureApplication();
  test::TestSshServer sshd;
  Relay relay;
  PresenceMemory presence{relay.laptopClock()};
  presence.setConfirmation([](QString) -> QCoro::Task<bool> { co_return true; });
  const std::unique_ptr<TicketRelayListener> listener = relay.listening(sshd.port());
  if (!listener) return state.SkipWithError("the listener did not listen");

  SshClientConnector direct(nullptr);
  SshClientConnector relayed(relay.dialer(presence));
  test::RecordingVerifier verifier;
  std::unique_ptr<SshTransport> near = test::runTask(
      direct.connect(test::passwordOf(sshd), {sshd.host(), sshd.port(), sshd.user()}, 10s, verifier.function()), 30s);
  std::unique_ptr<SshTransport> far = test::runTask(
      relayed.connect(test::passwordOf(sshd), {QStringLiteral("relay:desk"), 0, sshd.user()}, 10s, verifier.function()),
      30s);

  std::vector<double> directSeconds;
  std::vector<double> relayedSeconds;
  int round = 0;
  for (auto _ : state) {
    const bool relayedFirst = ++round % 2 == 1;
    double one = relayedFirst ? catThrough(*far) : -1;
    const double other = catThrough(*near);
    if (!relayedFirst) one = catThrough(*far);
    if (one < 0 || other < 0) {
      state.SkipWithError("a cat did not arrive whole");
      break;
    }
    relayedSeconds.push_back(one);
    directSeconds.push_back(other);
    state.SetIterationTime(one);
  }
  test::runTask(far->close(), 10s);
  test::runTask(near->close(), 10s);
  if (relayedSeconds.empty()) return;
  const double mib = double(kBytes) / (1024 * 1024);
  state.counters["relayed_MiBps"] = mib / median(relayedSeconds);
  state.counters["direct_MiBps"] = mib / median(directSeconds);
  // The goal: at least 0.5 of the direct session's throughput.
  state.counters["relayed_of_direct"] = median(directSeconds) / median(relayedSeconds);
}
BENCHMARK(BM_CatOfHundredMiBRelayedBesideDirect)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
