// An outside assistant's "run_command" under a grant this device lets run unasked: from the
// request in the fake account server's queue to its result posted back there, through the MCP
// connector's controller, the real engine's vault and session manager and the loopback sshd.
// Beside it, in the same run, the order alternated, `ssh -o BatchMode=yes <host> true` from this
// machine against the same sshd: one whole connection. The command is `true` as well.
//
// What is timed:
// - pickup_ms: from the start of the fetch that hands the request out (GET /mcp/requests) to the
//   result's arrival at the server (POST .../result): the fetch, the plan, a connection of its
//   own to the host (the session manager opens one per command, whether or not a terminal on
//   that host is open: this is the case a user meets), the command, and the answer.
// - arrival_ms: from the request's queueing to its result with the controller's own fetch loop
//   running on the real clock, the server asking "poll_after" 1 s (the least the protocol
//   allows). The request arrives at a random moment of the wait, so this pays on average half a
//   wait on top of pickup_ms; with the server's default of 30 s that half is 15 s.
// - poll_ms, run_ms, answer_ms: the steps alone (an empty fetch, SessionManager::runCommand, an
//   answer), to show where pickup_ms goes.
// The vault host and the anchor log in with the same key, the fixture's.
#include "api/api_client.h"
#include "api/mcp_relay_client.h"
#include "api/secure_account_state_store.h"
#include "bench_support.h"
#include "core/clock.h"
#include "core/connection_log_impl.h"
#include "ssh/manager/command_result.h"
#include "support/engine_fixture.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "ui/app/device_settings.h"
#include "ui/app/mcp_relay_controller.h"
#include "ui/app/notifications.h"
#include "ui/app/providers.h"
#include "vault/host_item.h"
#include "vault/ssh_key_item.h"
#include "vault/vault_ids.h"
#include "vault/vault_repository.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEmail = "ada@example.com";
constexpr const char* kGrant = "g-bench";

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double childCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Median, least and most of a series, in milliseconds, as counters named after it.
void report(benchmark::State& state, const std::string& name, const std::vector<double>& seconds) {
  if (seconds.empty()) return;
  state.counters[name + "_ms"] = median(seconds) * 1000;
  state.counters[name + "_min_ms"] = *std::min_element(seconds.begin(), seconds.end()) * 1000;
  state.counters[name + "_max_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1000;
}

// The controller test's setting: an account on the fake server, the engine with the sshd's host
// and its pinned key, and the grant stored in this device's "mcpAutoRunGrants".
struct Rig : test::EngineFixture {
  Rig() : store(keychain), api(server.baseUrl(), store, Clock::system(), "en"), relay(api, Clock::system()) {
    bench::run(api.post("/auth/register", test::placeholderRegistration(kEmail)));
    bench::run(api.post("/auth/verify-email", Json{{"email", kEmail}, {"code", server.codeFor(kEmail).toStdString()}}));
    const Json answer =
        bench::run(api.post("/auth/login", Json{{"email", kEmail}, {"auth_key", "a2V5"}, {"device", {{"id", "d1"}}}}));
    AccountState account;
    account.email = kEmail;
    account.accessToken = QString::fromStdString(answer["access_token"].get<std::string>());
    account.refreshToken = QString::fromStdString(answer["refresh_token"].get<std::string>());
    bench::run(store.write(account));

    trustServerKey();
    // The fixture's key, the anchor's own: sshd's password checks would weigh on ours alone.
    QFile keyFile(sshd.clientKeyPath());
    keyFile.open(QIODevice::ReadOnly);
    const QString keyId = VaultIds::random();
    bench::run(engine->vault().upsert(std::make_shared<const SshKeyItem>(
        keyId, Timestamp::now(),
        SshKeyItem::Fields{.label = "fixture", .privateKey = QString::fromUtf8(keyFile.readAll())})));
    hostId = VaultIds::random();
    bench::run(engine->vault().upsert(std::make_shared<const HostItem>(hostId, Timestamp::now(),
                                                                       HostItem::Fields{.label = "Web-1",
                                                                                        .address = sshd.host(),
                                                                                        .port = sshd.port(),
                                                                                        .username = sshd.user(),
                                                                                        .sshKeyId = keyId})));
    bench::run(state().read(deviceSettingsProvider)->setGrantAutoRun(kGrant, true));
    McpRelayServices services;
    services.actions = [this]() -> McpRelayActions* { return &relay; };
    services.vault = [this] { return &engine->vault(); };
    services.sessions = [this] { return &engine->sessions(); };
    services.log = [this]() -> ConnectionLog* { return &engine->connectionLog(); };
    services.notifications = [this] { return state().read(notificationsProvider).get(); };
    services.deviceSettings = [this] { return state().read(deviceSettingsProvider).get(); };
    services.clock = &Clock::system();
    controller = std::make_unique<McpRelayController>(std::move(services));
    server.setOnMcpResult([this](const QString& id) {
      if (id == awaited) answeredAt = timer.nsecsElapsed();
    });
  }
  ~Rig() override { controller.reset(); }

  // Queues the command under the grant and starts the timer at its arrival.
  void queue() {
    const Json request{{"tool", "run_command"},
                       {"arguments", {{"host", "web-1"}, {"command", "true"}}},
                       {"client_name", "Claude"},
                       {"grant_id", kGrant}};
    answeredAt = -1;
    timer.start();
    awaited = server.queueMcpRequest(kEmail, request);
  }
  // Seconds from the timer's start to the result, or -1 when it failed or never came.
  double result() {
    if (!test::waitUntil([&] { return answeredAt >= 0; }, 60s)) return -1;
    Json body = server.mcpResultOf(awaited).value_or(Json());
    if (body.value("ok", false) != true || body["result"].value("exit_code", -1) != 0) return -1;
    return double(answeredAt) / 1e9;
  }

  test::FakeAccountServer server;
  test::FakeKeychain keychain;
  SecureAccountStateStore store;
  ApiClient api;
  McpRelayClient relay;
  QString hostId;
  std::unique_ptr<McpRelayController> controller;
  QElapsedTimer timer;
  QString awaited;
  qint64 answeredAt = -1;
};

double sshTrue(const test::TestSshServer& sshd) {
  QElapsedTimer timer;
  timer.start();
  const bool ok = sshd.runAsUser("true").exitCode == 0;
  return ok ? double(timer.nsecsElapsed()) / 1e9 : -1.0;
}

template <typename T>
double timed(QCoro::Task<T> task) {
  QElapsedTimer timer;
  timer.start();
  bench::run(std::move(task));
  return double(timer.nsecsElapsed()) / 1e9;
}

void BM_McpAutoRunFromPickupBesideSshBatchModeTrue(benchmark::State& state) {
  bench::widgetApplication();
  Rig rig;
  std::vector<double> ours;
  std::vector<double> anchor;
  std::vector<double> cpu;
  std::vector<double> sshCpu;
  std::vector<double> polls;
  std::vector<double> runs;
  std::vector<double> answers;
  int round = 0;
  for (auto _ : state) {
    const bool oursFirst = round++ % 2 == 0;
    double ssh = -1;
    double sshCpuSeconds = 0;
    const auto runAnchor = [&] {
      const double before = childCpuSeconds();
      ssh = sshTrue(rig.sshd);
      sshCpuSeconds = childCpuSeconds() - before;
    };
    if (!oursFirst) runAnchor();
    const double cpuBefore = bench::processCpuSeconds();
    rig.queue();
    bench::run(rig.controller->pollOnce());
    const double picked = rig.result();
    const double cpuSeconds = bench::processCpuSeconds() - cpuBefore;
    if (oursFirst) runAnchor();
    if (picked < 0 || ssh < 0) {
      state.SkipWithError("the command or the ssh anchor failed");
      break;
    }
    ours.push_back(picked);
    anchor.push_back(ssh);
    cpu.push_back(cpuSeconds);
    sshCpu.push_back(sshCpuSeconds);
    state.SetIterationTime(picked);
    // The steps alone, outside the timing above.
    polls.push_back(timed(rig.relay.poll()));
    runs.push_back(timed(rig.engine->sessions().runCommand(rig.hostId, "true", 30s)));
    answers.push_back(timed(rig.relay.answer("req-none", Json::object(), std::nullopt, std::nullopt)));
  }
  if (ours.empty()) return;
  report(state, "pickup", ours);
  report(state, "ssh_true", anchor);
  report(state, "pickup_cpu", cpu);
  report(state, "ssh_cpu", sshCpu);
  report(state, "poll", polls);
  report(state, "run", runs);
  report(state, "answer", answers);
  // The goal: at most 1.5 times one `ssh -o BatchMode=yes <host> true`.
  state.counters["pickup_over_ssh"] = median(ours) / median(anchor);
  state.SetLabel("fetch start to result posted; a new connection per command");
}
BENCHMARK(BM_McpAutoRunFromPickupBesideSshBatchModeTrue)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_McpAutoRunFromArrivalPollAfter1sBesideSshBatchModeTrue(benchmark::State& state) {
  bench::widgetApplication();
  Rig rig;
  rig.server.setMcpPollAfter(Json(1));
  rig.controller->start();
  std::vector<double> ours;
  std::vector<double> anchor;
  int round = 0;
  for (auto _ : state) {
    const bool oursFirst = round++ % 2 == 0;
    double ssh = oursFirst ? -1 : sshTrue(rig.sshd);
    // A random moment of the loop's wait.
    QTest::qWait(QRandomGenerator::global()->bounded(1000));
    rig.queue();
    const double arrived = rig.result();
    if (oursFirst) ssh = sshTrue(rig.sshd);
    if (arrived < 0 || ssh < 0) {
      state.SkipWithError("the command or the ssh anchor failed");
      break;
    }
    ours.push_back(arrived);
    anchor.push_back(ssh);
    state.SetIterationTime(arrived);
  }
  rig.controller->stop();
  if (ours.empty()) return;
  report(state, "arrival", ours);
  report(state, "ssh_true", anchor);
  state.counters["arrival_over_ssh"] = median(ours) / median(anchor);
  state.SetLabel("queued to result posted, poll_after 1 s; the default 30 s adds 15 s on average");
}
BENCHMARK(BM_McpAutoRunFromArrivalPollAfter1sBesideSshBatchModeTrue)
    ->UseManualTime()
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorindal
