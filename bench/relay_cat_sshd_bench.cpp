// `cat` of 100 MiB from the loopback sshd over a "relay:<device>" session (the fake relay on
// 127.0.0.1, this computer's listener splicing its connection to sshd) beside the same over a
// direct session, in the same run, the order alternated. Both sessions are open before the
// timing: what is measured is the bytes' way, WebSocket frames and two splices against none.
// Then the heap a relayed session takes while one side of the relay stops reading for a while
// during 100 MiB of output.
#include "bench_support.h"
#include "ssh/links/presence_memory.h"
#include "ssh/links/relay_fixture.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/ssh_connector.h"
#include "support/fault_proxy.h"
#include "support/heap_in_use.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QElapsedTimer>
#include <QTimer>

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
  using RelayTest::openingThrough;
  using RelayTest::relayPort;

  // The desk's listener, listening, splicing to `port`; null when it never listened.
  std::unique_ptr<TicketRelayListener> listening(quint16 port, RelaySocketOpener open = openRelayWebSocket) {
    std::unique_ptr<TicketRelayListener> listener = listenerTo(port, std::move(open));
    test::runTask(listener->setEnabled(true));
    const bool up = test::waitUntil([&] { return listener->state() == RelayListenState::listening; }) &&
                    test::waitUntil([&] { return relay.isListening(QStringLiteral("desk")); });
    return up ? std::move(listener) : nullptr;
  }
  std::shared_ptr<TicketRelayDialer> dialer(PresenceMemory& presence, RelaySocketOpener open = openRelayWebSocket) {
    return std::make_shared<TicketRelayDialer>(
        TicketRelayDialer::Services{.tickets = &laptop.tickets,
                                    .presence = &presence,
                                    .deviceName = [](const QString& id) { return id; },
                                    .open = std::move(open),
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

// 100 MiB of output on a relayed session; a third of the way in, one side of the relay stops
// reading for 3 s, then reads again. Argument 0: the dialling side's connection (the relay's
// bytes for it wait in the kernel, as behind a reader that paused); 1: the listening side's
// (the relay takes nothing more of what the listener sends); 2: no pause; 3: no pause and no
// relay, a direct session, for comparison. The counter is the largest heap growth over the
// transfer, the devices' both ends and the relay in this one process; the goal: under 4 MiB.
void BM_HeapWhileRelayedReaderPauses(benchmark::State& state) {
  bench::ensureApplication();
  test::TestSshServer sshd;
  Relay relay;
  test::FaultProxy dialPath(QStringLiteral("127.0.0.1"), relay.relayPort());
  test::FaultProxy listenPath(QStringLiteral("127.0.0.1"), relay.relayPort());
  PresenceMemory presence{relay.laptopClock()};
  presence.setConfirmation([](QString) -> QCoro::Task<bool> { co_return true; });
  const std::unique_ptr<TicketRelayListener> listener = relay.listening(sshd.port(), Relay::openingThrough(listenPath));
  if (!listener) return state.SkipWithError("the listener did not listen");
  SshClientConnector relayed(relay.dialer(presence, Relay::openingThrough(dialPath)));
  test::RecordingVerifier verifier;
  const int side = int(state.range(0));
  SshClientConnector direct(nullptr);
  const SshEndpoint endpoint = side == 3 ? SshEndpoint{sshd.host(), sshd.port(), sshd.user()}
                                         : SshEndpoint{QStringLiteral("relay:desk"), 0, sshd.user()};
  std::unique_ptr<SshTransport> far = test::runTask(
      (side == 3 ? direct : relayed).connect(test::passwordOf(sshd), endpoint, 10s, verifier.function()), 30s);
  test::FaultProxy& paused = side == 0 ? dialPath : listenPath;
  const auto pause = [&] {
    if (side == 0) paused.stallTarget();
    if (side == 1) paused.stallClient();
  };

  // The first transfer's one-time allocations (pools, caches) are not the session's growth.
  std::shared_ptr<SshProcess> warmUp =
      test::runTask(far->openProcess(QStringLiteral("head -c 16777216 /dev/zero")), 30s);
  test::runTask(warmUp->exitCode(), 60s);
  warmUp.reset();

  for (auto _ : state) {
    const long long before = test::heapAndMappedBytesInUse();
    long long peak = before;
    const auto sample = [&] { peak = std::max(peak, test::heapAndMappedBytesInUse()); };
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, sample);
    sampler.start(5);

    std::shared_ptr<SshProcess> process =
        test::runTask(far->openProcess(QStringLiteral("head -c %1 /dev/zero").arg(kBytes)), 30s);
    qint64 received = 0;
    bool pausedOnce = false;
    QObject::connect(process.get(), &SshProcess::stdoutData, [&](const QByteArray& block) {
      received += block.size();
      sample();
      if (!pausedOnce && received >= kBytes / 3) {
        pausedOnce = true;
        pause();
        QTimer::singleShot(3s, [&] { paused.pass(); });
      }
    });
    test::runTask(process->exitCode(), 300s);
    sampler.stop();
    if (received != kBytes) {
      paused.pass();
      state.SkipWithError("the output did not arrive whole");
      break;
    }
    state.counters["heap_growth_MiB"] = double(peak - before) / (1024 * 1024);
  }
  test::runTask(far->close(), 10s);
}
BENCHMARK(BM_HeapWhileRelayedReaderPauses)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
