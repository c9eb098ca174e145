// How soon a self-reconnecting session is usable again once the network comes back, on the
// loopback sshd fixture behind the fault proxy: the link is black-holed and the device
// reports no network until the session has given the connection up; then the proxy passes
// again, the network returns, and the clock runs until a command typed in the session has
// been echoed back through it.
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

#include <memory>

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

// One session through the proxy, and the time from the network's return to an echo.
class Rig {
 public:
  explicit Rig(SessionPersistence persistence) : proxy_(sshd_.host(), sshd_.port()) {
    runTask(log_.init());
    SessionEnvironment env;
    env.connector = &connector_;
    env.network = &network_;
    env.log = &log_;
    env.hostKeys = &hostKeys_;
    env.hostKeyDecider = [] { return HostKeyDecider(&trust); };
    env.keepAliveInterval = 250ms;  // a dead link is given up within about half a second
    SessionSpec spec;
    spec.endpoint = {proxy_.host(), proxy_.port(), sshd_.user()};
    spec.label = QStringLiteral("bench");
    spec.persistence = persistence;
    // A key: a password costs sshd's own checks about a second, which is not the session's time.
    const SshCredentials credentials = test::fixtureKeyCredentials(sshd_);
    session_ = std::make_unique<ResilientSession>([credentials] { return give(credentials); }, env, spec);
    session_->start();
    test::waitUntil([&] { return session_->state() == LinkState::connected; }, 30s);
  }

  bool ready() const { return session_->state() == LinkState::connected; }

  // Milliseconds from the network's return to the echo, or -1.
  double outageAndReturn(int round) {
    proxy_.blackHole();
    network_.report(false, QStringLiteral("none"));
    if (!test::waitUntil([&] { return session_->state() == LinkState::offline; }, 30s)) return -1;
    QElapsedTimer timer;
    timer.start();
    proxy_.pass();
    network_.report(true, QStringLiteral("wifi"));
    if (!test::waitUntil([&] { return session_->state() == LinkState::connected; }, 30s)) return -1;
    const QString token = QStringLiteral("back-%1").arg(round);
    session_->sendText(QStringLiteral("echo back-$((%1))\n").arg(round));
    if (!test::waitUntil([&] { return shows(*session_, token); }, 30s)) return -1;
    return timer.nsecsElapsed() / 1e6;
  }

  ~Rig() { runTask(session_->terminate(), 20s); }

 private:
  TestSshServer sshd_;
  test::FaultProxy proxy_;
  QTemporaryDir dir_;
  ConnectionLogImpl log_{dir_.filePath("connection_log.json"), Clock::system()};
  test::FakeNetworkMonitor network_{true, QStringLiteral("wifi")};
  SshClientConnector connector_{nullptr};
  MemoryHostKeys hostKeys_;
  std::unique_ptr<ResilientSession> session_;
};

void usableAfterTheNetworkReturns(benchmark::State& state, SessionPersistence persistence) {
  bench::ensureApplication();
  Rig rig(persistence);
  if (!rig.ready()) {
    state.SkipWithError("the session did not connect");
    return;
  }
  int round = 0;
  double worst = 0;
  for (auto _ : state) {
    const double ms = rig.outageAndReturn(++round);
    if (ms < 0) {
      state.SkipWithError("the session did not come back");
      return;
    }
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000);
  }
  state.counters["worst_ms"] = worst;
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

}  // namespace
}  // namespace quorindal
