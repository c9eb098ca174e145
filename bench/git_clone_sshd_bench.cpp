// A clone on a host through the clone service (the session's own connection, the header on
// input, the script under sh) beside `ssh host git clone` of the same repository from the fake
// GitHub, in the same run on the loopback sshd fixture. Goal: at most 1.2 times the bare one.
#include "bench_support.h"
#include "core/connection_log_impl.h"
#include "ssh/editor/git_clone.h"
#include "ssh/session/host_key_store.h"
#include "ssh/session/resilient_session.h"
#include "support/fake_github_server.h"
#include "support/fake_network_monitor.h"
#include "support/fixture_key.h"
#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;

// Keeps pins in memory, so a new rig starts with no known host. Lookup compares address and port,
// and the earliest matching pin wins.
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
  // The id comes from the count: "1" for an empty store, "2" after one pin. It stays the same
  // until pin() adds an item.
  QString newId() const override { return QString::number(pins_.size() + 1); }

 private:
  QList<KnownHostItemPtr> pins_;
};

QCoro::Task<bool> trust(HostKeyPrompt) { co_return true; }
// Takes the credentials by value, so the coroutine holds its own copy and the session's callback
// can be called more than once.
QCoro::Task<SshCredentials> give(SshCredentials credentials) { co_return credentials; }

class Rig {
 public:
  Rig() {
    runTask(log_.init());
    SessionEnvironment env;
    // The environment holds plain pointers to members of this rig, so these must outlive the
    // session.
    env.connector = &connector_;
    env.network = &network_;
    env.log = &log_;
    env.hostKeys = &hostKeys_;
    env.hostKeyDecider = [] { return HostKeyDecider(&trust); };
    SessionSpec spec;
    spec.endpoint = {sshd_.host(), sshd_.port(), sshd_.user()};
    spec.label = QStringLiteral("bench");
    spec.persistence = SessionPersistence::none;
    const SshCredentials credentials = test::fixtureKeyCredentials(sshd_);
    session_ = std::make_unique<ResilientSession>([credentials] { return give(credentials); }, env, spec);
    session_->start();
    // Reaching the limit is not reported here; the benchmark asks ready() before it times a clone.
    test::waitUntil([&] { return session_->state() == LinkState::connected; }, 30s);
  }
  // Ends the session while the log, network and host keys it points to still exist.
  ~Rig() { runTask(session_->terminate(), 20s); }

  bool ready() const { return session_->state() == LinkState::connected; }

  // Milliseconds of one clone through the service, or -1.
  double throughService(int round) {
    // Started before the task is created, because a QCoro task begins to run at the call and not
    // when it is awaited.
    QElapsedTimer timer;
    timer.start();
    QCoro::Task<GitCloneResult> cloning = service_.remote(
        *session_, std::nullopt, QStringLiteral("~/svc-%1").arg(round), github_.token(), github_.cloneUrl());
    const GitCloneResult result = runTask(std::move(cloning), 120s);
    return result.succeeded() ? timer.nsecsElapsed() / 1e6 : -1;
  }

  // Milliseconds of `ssh host git clone` with the same header on input, or -1.
  double bareSsh(int round) {
    // The remote shell reads the header line from its input into h, with blanks and backslashes
    // kept. The GIT_CONFIG variables then hand it to this one clone as a setting, and
    // GIT_TERMINAL_PROMPT=0 makes git fail where it would ask for a login.
    const QString command =
        QStringLiteral(
            "IFS= read -r h; GIT_TERMINAL_PROMPT=0 GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=%1 "
            "GIT_CONFIG_VALUE_0=\"$h\" git clone -q %2 ~/bare-%3")
            .arg(GitClone::quote("http." + github_.webAddress() + ".extraheader"), GitClone::quote(github_.cloneUrl()))
            .arg(round);
    // The fake GitHub answers from this thread's event loop: the system ssh client runs beside it.
    QProcess ssh;
    ssh.setProgram(QStringLiteral("ssh"));
    ssh.setArguments(sshd_.sshArguments() << command);
    QElapsedTimer timer;
    timer.start();
    ssh.start();
    // The newline completes the line that the remote read waits for.
    ssh.write(GitClone::authHeader(github_.token()).toUtf8() + "\n");
    ssh.closeWriteChannel();
    test::waitUntil([&] { return ssh.state() == QProcess::NotRunning; }, 120s);
    const double ms = timer.nsecsElapsed() / 1e6;
    return ssh.exitStatus() == QProcess::NormalExit && ssh.exitCode() == 0 ? ms : -1;
  }

 private:
  TestSshServer sshd_;
  test::FakeGithubServer github_;
  QTemporaryDir dir_;
  ConnectionLogImpl log_{dir_.filePath("connection_log.json"), Clock::system()};
  test::FakeNetworkMonitor network_{true, QStringLiteral("wifi")};
  SshClientConnector connector_{nullptr};
  MemoryHostKeys hostKeys_;
  GitCloneService service_{Clock::system(), github_.webAddress()};
  // Declared last, so it is destroyed before the members it uses.
  std::unique_ptr<ResilientSession> session_;
};

void BM_RemoteCloneServiceBesideSshGitClone(benchmark::State& state) {
  bench::ensureApplication();
  Rig rig;
  if (!rig.ready()) {
    state.SkipWithError("the session did not connect");
    return;
  }
  int round = 0;
  double service = 0, bare = 0;
  for (auto _ : state) {
    ++round;
    // Both clones of a round run one after the other, into folders numbered by the round (~/svc-1
    // and ~/bare-1), so no round meets the folder of an earlier one.
    const double a = rig.throughService(round);
    const double b = rig.bareSsh(round);
    if (a < 0 || b < 0) {
      state.SkipWithError("a clone failed");
      return;
    }
    service += a;
    bare += b;
    // The clone times are in milliseconds and the library expects seconds: 850 becomes 0.85. The
    // bare clone shows up only in the counters.
    state.SetIterationTime(a / 1000);
  }
  state.counters["service_ms"] = service / round;
  state.counters["ssh_git_clone_ms"] = bare / round;
  // A ratio of the sums, so slower rounds weigh more: 12,000 ms against 10,000 ms gives 1.2, the
  // goal's limit. It is reported, not enforced.
  state.counters["ratio"] = service / bare;
}
BENCHMARK(BM_RemoteCloneServiceBesideSshGitClone)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
