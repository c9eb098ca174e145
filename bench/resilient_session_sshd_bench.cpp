// How soon a self-reconnecting session is usable again once the network comes back, on the
// loopback sshd fixture behind the fault proxy: the link is black-holed and the device
// reports no network until the session has given the connection up; then the proxy passes
// again, the network returns, and the clock runs until a command typed in the session has
// been echoed back through it. Beside it, the same from a fresh session's start, alternated,
// with each connect step's time from the stages the session reports.
#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "ssh/session/host_key_store.h"
#include "ssh/session/resilient_session.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"
#include "support/fake_network_monitor.h"
#include "support/fault_proxy.h"
#include "support/fixture_key.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;

// Pins in memory: the benchmark has no vault.
class MemoryHostKeys : public HostKeyStore {
 public:
  KnownHostItemPtr pinned(const QString& address, int port) const override {
    for (const KnownHostItemPtr& pin : pins_) {
      if (pin->address() == address && pin->port() == port) return pin;
    }
    return nullptr;
  }
  QCoro::Task<void> pin(KnownHostItemPtr item) override {
    pins_.append(std::move(item));
    co_return;
  }
  QString newId() const override { return QString::number(pins_.size() + 1); }

 private:
  QList<KnownHostItemPtr> pins_;
};

QCoro::Task<bool> trust(HostKeyPrompt) { co_return true; }
QCoro::Task<SshCredentials> give(SshCredentials credentials) { co_return credentials; }

bool shows(ResilientSession& session, const QString& text) {
  return session.terminal().read([&](const TerminalModel& terminal) {
    for (qint64 line = terminal.firstLine(); line < terminal.firstLine() + terminal.lineCount(); ++line) {
      if (terminal.lineText(line).contains(text)) return true;
    }
    return false;
  });
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// When each connect stage began, in milliseconds from a start, as the session reports them:
// the path race, the handshake (the TCP connection is open), authentication, the shell (and
// tmux's re-attach), connected; then the echo of a command typed once connected.
class StepTrace {
 public:
  static constexpr std::array kSteps = {"probe_race", "handshake", "auth", "shell_and_attach", "first_echo"};

  void watch(ResilientSession& session, const QElapsedTimer& timer) {
    marks_.fill(-1);
    watching_ = QObject::connect(&session, &TerminalSession::connectProgressChanged, [this, &session, &timer] {
      const int index = indexOf(session.connectProgress().stage);
      if (index >= 0 && marks_[size_t(index)] < 0) marks_[size_t(index)] = timer.nsecsElapsed() / 1e6;
    });
  }
  void echoed(const QElapsedTimer& timer) {
    QObject::disconnect(watching_);
    marks_.back() = timer.nsecsElapsed() / 1e6;
  }
  // Each step's length, from the previous mark (the start for the first).
  void addTo(std::array<std::vector<double>, kSteps.size()>& steps) const {
    double previous = 0;
    for (size_t i = 0; i < kSteps.size(); ++i) {
      if (marks_[i + 1] < 0) continue;
      steps[i].push_back(marks_[i + 1] - previous);
      previous = marks_[i + 1];
    }
  }

 private:
  static int indexOf(ConnectStage stage) {
    switch (stage) {
      case ConnectStage::probing:
        return 0;
      case ConnectStage::handshake:
        return 1;
      case ConnectStage::authenticating:
        return 2;
      case ConnectStage::openingShell:
        return 3;
      case ConnectStage::connected:
        return 4;
      default:
        return -1;
    }
  }
  // The start of the race, then the start of each later stage, then the echo.
  std::array<double, kSteps.size() + 1> marks_{};
  QMetaObject::Connection watching_;
};

using StepTimes = std::array<std::vector<double>, StepTrace::kSteps.size()>;

// One session through the proxy, and the time from the network's return to an echo; beside
// it, a fresh session on the same proxy, key and terminal from its start to an echo.
class Rig {
 public:
  explicit Rig(SessionPersistence persistence) : proxy_(sshd_.host(), sshd_.port()) {
    runTask(log_.init());
    env_.connector = &connector_;
    env_.network = &network_;
    env_.log = &log_;
    env_.hostKeys = &hostKeys_;
    env_.hostKeyDecider = [] { return HostKeyDecider(&trust); };
    env_.keepAliveInterval = 250ms;  // a dead link is given up within about half a second
    // A key: a password costs sshd's own checks about a second, which is not the session's time.
    credentials_ = test::fixtureKeyCredentials(sshd_);
    session_ = newSession(persistence);
    session_->start();
    test::waitUntil([&] { return session_->state() == LinkState::connected; }, 30s);
  }

  bool ready() const { return session_->state() == LinkState::connected; }

  // Milliseconds from the network's return to the echo, or -1.
  double outageAndReturn(int round, StepTimes& steps) {
    proxy_.blackHole();
    network_.report(false, QStringLiteral("none"));
    if (!test::waitUntil([&] { return session_->state() == LinkState::offline; }, 30s)) return -1;
    settle();
    QElapsedTimer timer;
    StepTrace trace;
    trace.watch(*session_, timer);
    timer.start();
    proxy_.pass();
    network_.report(true, QStringLiteral("wifi"));
    const double ms = connectedAndEchoed(*session_, round, timer, trace);
    if (ms >= 0) trace.addTo(steps);
    return ms;
  }

  // Milliseconds from a new plain session's start to the echo, or -1. The host first gets a
  // moment to end the session the last round left, as before a return of the network.
  double freshConnect(int round, StepTimes& steps) {
    settle();
    std::unique_ptr<ResilientSession> fresh = newSession(SessionPersistence::none);
    QElapsedTimer timer;
    StepTrace trace;
    trace.watch(*fresh, timer);
    timer.start();
    fresh->start();
    const double ms = connectedAndEchoed(*fresh, round, timer, trace);
    if (ms >= 0) trace.addTo(steps);
    runTask(fresh->terminate(), 20s);
    return ms;
  }

  // Every byte through the proxy held back `latency` each way from here on (zero: none).
  void delayEachWay(std::chrono::milliseconds latency) {
    if (latency.count() > 0) {
      proxy_.delay(latency);
    } else {
      proxy_.pass();
    }
  }

  ~Rig() { runTask(session_->terminate(), 20s); }

 private:
  std::unique_ptr<ResilientSession> newSession(SessionPersistence persistence) {
    SessionSpec spec;
    spec.endpoint = {proxy_.host(), proxy_.port(), sshd_.user()};
    spec.label = QStringLiteral("bench");
    spec.persistence = persistence;
    const SshCredentials credentials = credentials_;
    return std::make_unique<ResilientSession>([credentials] { return give(credentials); }, env_, spec);
  }

  // Lets the host finish with a connection that just ended (sshd, the shell and PAM winding
  // down), so neither side of the comparison pays for the other's.
  static void settle() {
    test::waitUntil([] { return false; }, 300ms);
  }

  static double connectedAndEchoed(ResilientSession& session, int round, QElapsedTimer& timer, StepTrace& trace) {
    if (!test::waitUntil([&] { return session.state() == LinkState::connected; }, 30s)) return -1;
    const QString token = QStringLiteral("back-%1").arg(round);
    session.sendText(QStringLiteral("echo back-$((%1))\n").arg(round));
    if (!test::waitUntil([&] { return shows(session, token); }, 30s)) return -1;
    trace.echoed(timer);
    return timer.nsecsElapsed() / 1e6;
  }

  TestSshServer sshd_;
  test::FaultProxy proxy_;
  QTemporaryDir dir_;
  ConnectionLogImpl log_{dir_.filePath("connection_log.json"), Clock::system()};
  test::FakeNetworkMonitor network_{true, QStringLiteral("wifi")};
  SshClientConnector connector_{nullptr};
  MemoryHostKeys hostKeys_;
  SessionEnvironment env_;
  SshCredentials credentials_;
  std::unique_ptr<ResilientSession> session_;
};

void putSteps(benchmark::State& state, const char* prefix, const StepTimes& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    state.counters[std::string(prefix) + StepTrace::kSteps[i] + "_ms"] = median(steps[i]);
  }
}

// Each round times both, the order alternated; the ratio is of the medians.
void usableAfterTheNetworkReturns(benchmark::State& state, SessionPersistence persistence) {
  bench::ensureApplication();
  Rig rig(persistence);
  if (!rig.ready()) {
    state.SkipWithError("the session did not connect");
    return;
  }
  int round = 0;
  std::vector<double> back;
  std::vector<double> fresh;
  StepTimes backSteps;
  StepTimes freshSteps;
  for (auto _ : state) {
    ++round;
    double freshMs = 0;
    if (round % 2 == 0) freshMs = rig.freshConnect(1000 + round, freshSteps);
    const double ms = rig.outageAndReturn(round, backSteps);
    if (round % 2 == 1) freshMs = rig.freshConnect(1000 + round, freshSteps);
    if (ms < 0 || freshMs < 0) {
      state.SkipWithError(ms < 0 ? "the session did not come back" : "the fresh session did not connect");
      return;
    }
    back.push_back(ms);
    fresh.push_back(freshMs);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["back_median_ms"] = median(back);
  state.counters["back_worst_ms"] = *std::max_element(back.begin(), back.end());
  state.counters["fresh_median_ms"] = median(fresh);
  state.counters["ratio_of_medians"] = median(back) / median(fresh);
  putSteps(state, "back_", backSteps);
  putSteps(state, "fresh_", freshSteps);
}

void BM_ShellUsableAfterTheNetworkReturnsTmux(benchmark::State& state) {
  usableAfterTheNetworkReturns(state, SessionPersistence::tmux);
}
BENCHMARK(BM_ShellUsableAfterTheNetworkReturnsTmux)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ShellUsableAfterTheNetworkReturnsPlainShell(benchmark::State& state) {
  usableAfterTheNetworkReturns(state, SessionPersistence::none);
}
BENCHMARK(BM_ShellUsableAfterTheNetworkReturnsPlainShell)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The round trips a fresh session waits for from its start to the echo of a typed command
// (the path race, the connect, the shell, the echo): the same through a proxy that holds every
// byte back, less without it, over the round trip the delay adds. Medians, alternated. The
// proxy completes TCP's own handshake at once, so TCP connections are not counted here.
void BM_FreshSessionRoundTrips(benchmark::State& state) {
  bench::ensureApplication();
  constexpr auto kLatency = 40ms;  // each way
  Rig rig(SessionPersistence::none);
  if (!rig.ready()) {
    state.SkipWithError("the session did not connect");
    return;
  }
  std::vector<double> times[2];
  StepTimes steps;
  int round = 0;
  for (auto _ : state) {
    for (const int delayed : {0, 1}) {
      rig.delayEachWay(delayed ? kLatency : 0ms);
      const double ms = rig.freshConnect(2000 + ++round, steps);
      if (ms < 0) return state.SkipWithError("the fresh session did not connect");
      times[delayed].push_back(ms);
    }
    state.SetIterationTime(times[1].back() / 1000);
  }
  rig.delayEachWay(0ms);
  state.counters["round_trips"] = (median(times[1]) - median(times[0])) / (2.0 * double(kLatency.count()));
}
BENCHMARK(BM_FreshSessionRoundTrips)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
