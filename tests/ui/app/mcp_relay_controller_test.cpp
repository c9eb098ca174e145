// The MCP connector's controller against the fake account server over HTTP, the real engine's
// vault and a real sshd: reading tools, approvals, refusals, deadlines, grants and stopping.

#include "ui/app/mcp_relay_controller.h"

#include "api/api_client.h"
#include "api/mcp_relay_client.h"
#include "api/secure_account_state_store.h"
#include "core/connection_log_impl.h"
#include "support/engine_fixture.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "ui/app/device_settings.h"
#include "ui/app/fake_session_manager.h"
#include "ui/app/notifications.h"
#include "ui/app/providers.h"
#include "vault/snippet_item.h"
#include "vault/vault_ids.h"
#include "vault/vault_repository.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Registration, login, queued requests and grants must all use this one address, as the fake
// server keeps requests per account.
constexpr const char* kEmail = "ada@example.com";

// Signs an account in at the fake server and wires a controller to the real engine. The order of
// the members matters: store needs keychain, api needs server, store and clock, and relay needs
// api. The controller comes last and so is destroyed first, while everything its services point to
// still exists.
class McpRelayControllerTest : public ::testing::Test, public EngineFixture {
 protected:
  McpRelayControllerTest() : store(keychain), api(server.baseUrl(), store, clock, "en"), relay(api, clock) {
    runTask(api.post("/auth/register", placeholderRegistration(kEmail)));
    runTask(api.post("/auth/verify-email", Json{{"email", kEmail}, {"code", server.codeFor(kEmail).toStdString()}}));
    const Json answer =
        runTask(api.post("/auth/login", Json{{"email", kEmail}, {"auth_key", "a2V5"}, {"device", {{"id", "d1"}}}}));
    // api is built over this same store, so writing the tokens here is what lets the relay's later
    // calls act for the account.
    AccountState account;
    account.email = kEmail;
    account.accessToken = QString::fromStdString(answer["access_token"].get<std::string>());
    account.refreshToken = QString::fromStdString(answer["refresh_token"].get<std::string>());
    runTask(store.write(account));

    trustServerKey();
    hostId = addServerHost("Web-1");
    controller = std::make_unique<McpRelayController>(services());
  }

  // Apart from the clock, the services are functions asked when needed and not fixed pointers. A
  // test can therefore take the relay away through withActions, or replace one function before
  // building its own controller.
  McpRelayServices services() {
    McpRelayServices services;
    services.actions = [this]() -> McpRelayActions* { return withActions ? &relay : nullptr; };
    services.vault = [this] { return &engine->vault(); };
    services.sessions = [this] { return &engine->sessions(); };
    services.log = [this]() -> ConnectionLog* { return &engine->connectionLog(); };
    services.notifications = [this] { return state().read(notificationsProvider).get(); };
    services.deviceSettings = [this] { return state().read(deviceSettingsProvider).get(); };
    services.clock = &clock;
    return services;
  }

  // Expiring `expiresIn` seconds after the controller's now.
  QString queue(Json request, int expiresIn = 600) {
    // Counted from the manual clock, so advancing it brings the controller closer to the expiry
    // without any real waiting.
    request["expires_at"] = clock.now().addSecs(expiresIn).toString(Qt::ISODateWithMs).toStdString();
    return server.queueMcpRequest(kEmail, std::move(request));
  }
  // Fetches once and waits for the answer of `id`.
  Json answerOf(const QString& id) {
    // This only waits, so fetch() or start() must have come first. If no answer arrives in 30 s
    // the expectation fails and an empty Json is returned, which keeps the test from reading an
    // empty optional.
    EXPECT_TRUE(waitUntil([&] { return server.mcpResultOf(id).has_value(); }, 30s)) << id.toStdString();
    return server.mcpResultOf(id).value_or(Json());
  }
  void fetch() { runTask(controller->pollOnce()); }
  bool waitPending(qsizetype count) {
    return waitUntil([&] { return controller->pending().value().size() == count; }, 10s);
  }
  QStringList mcpLog() const {
    QStringList lines;
    // The log gives its newest entry first; prepending turns that round, so tests list the lines
    // in the order they happened.
    for (const LogEntry& entry : engine->connectionLog().recent())
      if (entry.event == "mcp_command") lines.prepend(entry.detail.value_or(QString()));
    return lines;
  }
  QStringList noticeCodes() {
    QStringList codes;
    for (const VoNotice& notice : state().read(notificationsProvider)->list()) codes << notice.code;
    return codes;
  }
  // The host is written "web-1" while the vault has "Web-1", so each use also relies on names
  // matching regardless of case. Without a grant the grant_id key is left out altogether; the
  // client name is just a label and gives no rights.
  static Json runCommand(const char* command, std::optional<const char*> grant = std::nullopt,
                         const char* client = "Claude") {
    Json request{
        {"tool", "run_command"}, {"arguments", {{"host", "web-1"}, {"command", command}}}, {"client_name", client}};
    if (grant) request["grant_id"] = *grant;
    return request;
  }

  FakeAccountServer server;
  ManualClock clock{QDateTime::currentDateTimeUtc()};  // the fake server drops what expired in real time
  FakeKeychain keychain;
  SecureAccountStateStore store;
  ApiClient api;
  McpRelayClient relay;
  bool withActions = true;
  QString hostId;
  std::unique_ptr<McpRelayController> controller;
};

TEST_F(McpRelayControllerTest, ReadingToolsAnswerFromTheVaultAndOthersAreRefusedWithoutALogEntry) {
  // The word "ops" is in neither the title nor the script, so the search below can find this
  // snippet only through its third field.
  runTask(engine->vault().upsert(std::make_shared<const SnippetItem>(
      VaultIds::random(), Timestamp::now(), SnippetItem::Fields{"Disk use", "df -h", {"ops"}})));
  const QString hosts = queue(Json{{"tool", "list_hosts"}, {"arguments", {{"query", "WEB"}}}});
  const QString none = queue(Json{{"tool", "list_hosts"}, {"arguments", {{"query", "nothing"}}}});
  const QString sessions = queue(Json{{"tool", "list_sessions"}});
  const QString snippets = queue(Json{{"tool", "list_snippets"}, {"arguments", {{"query", "ops"}}}});
  const QString unknown = queue(Json{{"tool", "format_disk"}});
  // No host has this name, so the command is refused at once and nobody is asked about it.
  const QString missing = queue(Json{{"tool", "run_command"}, {"arguments", {{"host", "db-9"}, {"command", "ls"}}}});
  // One fetch takes all six queued requests.
  fetch();
  const Json listed = answerOf(hosts);
  ASSERT_EQ(listed["result"]["hosts"].size(), 1u) << listed.dump();
  EXPECT_EQ(listed["result"]["hosts"][0]["id"], hostId.toStdString());
  EXPECT_EQ(listed["result"]["hosts"][0]["connected"], false);
  EXPECT_EQ(answerOf(none)["result"]["hosts"], Json::array());
  EXPECT_EQ(answerOf(sessions)["result"], Json::parse(R"({"open_tabs":[],"kept_sessions":[]})"));
  EXPECT_EQ(answerOf(snippets)["result"]["snippets"][0]["script"], "df -h");
  EXPECT_EQ(answerOf(unknown),
            Json::parse(R"({"ok":false,"error":{"code":"invalid_arguments","message":"format_disk"}})"));
  EXPECT_EQ(answerOf(missing), Json::parse(R"({"ok":false,"error":{"code":"host_not_found","message":"db-9"}})"));
  // A request turned down for its arguments was never put to the user, so it must not appear among
  // the logged decisions.
  EXPECT_TRUE(mcpLog().isEmpty());
  EXPECT_TRUE(controller->pending().value().isEmpty());
}

TEST_F(McpRelayControllerTest, AnAllowedCommandRunsOnTheHostAndARefusedOneIsDenied) {
  // One command that fills both output streams and ends with a code other than 0, so that each
  // part of the answer can be told apart.
  const QString allowed = queue(runCommand("echo hello; echo oops >&2; exit 3"));
  fetch();
  ASSERT_TRUE(waitPending(1));
  const McpPendingCommandPtr card = controller->pending().value().front();
  // The request lasts 600 s, far longer than needed, so the user gets the full 60 s to decide.
  EXPECT_EQ(card->deadline(), clock.now().addSecs(60));
  EXPECT_EQ(card->plan().target, sshd.user() + "@" + sshd.host() + ":" + QString::number(sshd.port()));
  controller->decide(card, true);
  const Json result = answerOf(allowed);
  // "ok" says that the command ran, not that it succeeded: exit code 3 is still an ok answer.
  EXPECT_EQ(result["ok"], true) << result.dump();
  EXPECT_EQ(result["result"]["exit_code"], 3);
  EXPECT_EQ(result["result"]["stdout"], "hello\n");
  EXPECT_EQ(result["result"]["stderr"], "oops\n");
  EXPECT_EQ(result["result"]["truncated"], false);

  const QString refused = queue(runCommand("rm -rf /tmp/x"));
  fetch();
  ASSERT_TRUE(waitPending(1));
  controller->decide(controller->pending().value().front(), false);
  EXPECT_EQ(answerOf(refused), Json::parse(R"({"ok":false,"error":{"code":"denied"}})"));
  // The log keeps the decision together with the full command, for refusals as well.
  EXPECT_EQ(mcpLog(), QStringList({"allowed: echo hello; echo oops >&2; exit 3", "denied: rm -rf /tmp/x"}));
  // One notice for each command that had to be asked about, whatever the answer was.
  EXPECT_EQ(noticeCodes().count("mcp_command"), 2);
}

TEST_F(McpRelayControllerTest, TheDeadlineAndARequestAboutToExpireRefuse) {
  const QString late = queue(runCommand("uptime"), 20);  // 20 s left, 30 s of time-out: no time to ask
  fetch();
  EXPECT_EQ(answerOf(late), Json::parse(R"({"ok":false,"error":{"code":"denied"}})"));
  // Refused without a card or a notice, yet the log line checked at the end of this test is still
  // written.
  EXPECT_TRUE(controller->pending().value().isEmpty());
  EXPECT_TRUE(noticeCodes().isEmpty());

  const QString soon = queue(runCommand("uptime"), 70);
  fetch();
  ASSERT_TRUE(waitPending(1));
  // With 70 s left the card ends 35 s before the request does, which leaves room for the 30 s
  // time-out of the command. The 60 s limit does not apply here, as 35 is less.
  EXPECT_EQ(controller->pending().value().front()->deadline(), clock.now().addSecs(35));
  // Moves exactly to the deadline, so reaching it is already enough for a refusal.
  clock.advance(35s);
  EXPECT_EQ(answerOf(soon), Json::parse(R"({"ok":false,"error":{"code":"denied"}})"));
  EXPECT_TRUE(controller->pending().value().isEmpty());
  EXPECT_EQ(mcpLog(), QStringList({"denied: uptime", "denied: uptime"}));
}

TEST_F(McpRelayControllerTest, OnlyAGrantSentWithTheRequestCanStopTheQuestions) {
  server.addMcpGrant(kEmail, "Claude");
  // Allowed for good under the grant the server named.
  const QString first = queue(runCommand("echo one", "g-7"));
  fetch();
  ASSERT_TRUE(waitPending(1));
  // The second true means "always": besides running the command, it stores the grant for later
  // requests.
  controller->decide(controller->pending().value().front(), true, true);
  EXPECT_EQ(answerOf(first)["result"]["stdout"], "one\n");
  EXPECT_EQ(state().read(deviceSettingsProvider)->settings().autoRunGrantIds, QStringList({"g-7"}));

  // The next one under that grant runs unasked.
  const QString second = queue(runCommand("echo two", "g-7"));
  fetch();
  // No decide() comes before this, so the answer itself shows that nobody had to be asked.
  EXPECT_EQ(answerOf(second)["result"]["stdout"], "two\n");
  EXPECT_TRUE(controller->pending().value().isEmpty());
  EXPECT_EQ(mcpLog().last(), "auto: echo two");
  EXPECT_TRUE(noticeCodes().contains("mcp_command_auto"));

  // A client that only calls itself by a granted client's name is asked, and "always" without
  // a grant stores nothing.
  runTask(state().read(deviceSettingsProvider)->setGrantAutoRun(server.mcpGrantIdsOf(kEmail).front(), true));
  const QString named = queue(runCommand("echo three", std::nullopt, "Claude"));
  fetch();
  ASSERT_TRUE(waitPending(1));
  EXPECT_EQ(controller->pending().value().front()->grantId(), std::nullopt);
  controller->decide(controller->pending().value().front(), true, true);
  EXPECT_EQ(answerOf(named)["result"]["stdout"], "three\n");
  // Still just "g-7" and the grant set above: "always" had no grant id to store.
  EXPECT_EQ(state().read(deviceSettingsProvider)->settings().autoRunGrantIds.size(), 2);
}

// Saving the notice of a command run unasked writes to the disk: the command is already on its
// way when the notice appears, so that write never stands before it.
TEST_F(McpRelayControllerTest, AnUnaskedCommandIsOnItsWayWhenItsNoticeAppears) {
  // The base class throws from runCommand, so it is replaced by one that notes the call and
  // finishes at once.
  class RecordingSessions : public FakeSessionManager {
   public:
    QCoro::Task<CommandResult> runCommand(QString, QString command, std::chrono::milliseconds) override {
      calls << "runCommand " + command;
      co_return CommandResult{.stdout = "done\n"};
    }
  } sessions;
  // Only the session manager is exchanged. Log, notifications and settings stay those of the
  // fixture, so its helpers can still be used to check this controller.
  McpRelayServices recording = services();
  recording.sessions = [&sessions]() -> SessionManager* { return &sessions; };
  McpRelayController unasked(std::move(recording));
  runTask(state().read(deviceSettingsProvider)->setGrantAutoRun("g-7", true));
  // Stays empty until the notice is seen, which tells "no notice came" from "the notice came
  // before any call".
  std::optional<QStringList> callsWhenNoticed;
  // Declared after the things the lambda captures and so destroyed before them, which cuts the
  // connection while they are still alive.
  QObject context;
  QObject::connect(&state().read(notificationsProvider)->notices(), &NotifierSignals::changed, &context, [&] {
    // Takes a copy at the first change that shows the notice; later changes must not overwrite it.
    if (!callsWhenNoticed && noticeCodes().contains("mcp_command_auto")) callsWhenNoticed = sessions.calls;
  });

  const QString id = queue(runCommand("uptime", "g-7"));
  runTask(unasked.pollOnce());
  EXPECT_EQ(answerOf(id)["result"]["stdout"], "done\n");
  // Had the notice come first, the copy would be an empty list.
  EXPECT_EQ(callsWhenNoticed, QStringList({"runCommand uptime"}));
  EXPECT_EQ(mcpLog(), QStringList({"auto: uptime"}));
}

TEST_F(McpRelayControllerTest, StoppingRefusesEveryWaitingCommandInOrder) {
  const QString a = queue(runCommand("echo a"));
  const QString b = queue(runCommand("echo b"));
  controller->start();
  // Both commands must be waiting before stop(), or the test would not show that all of them are
  // refused.
  ASSERT_TRUE(waitPending(2));
  EXPECT_EQ(controller->pending().value()[0]->plan().command, "echo a");
  controller->stop();
  // The cards are gone as soon as stop() returns. The refusals travel to the server after that,
  // which is why answerOf still waits for them.
  EXPECT_TRUE(controller->pending().value().isEmpty());
  EXPECT_EQ(answerOf(a)["error"]["code"], "denied");
  EXPECT_EQ(answerOf(b)["error"]["code"], "denied");
  EXPECT_EQ(mcpLog(), QStringList({"denied: echo a", "denied: echo b"}));
}

TEST_F(McpRelayControllerTest, TheLoopWaitsWhatTheServerAsksAndLongerAfterAFailure) {
  // Asks for 7 s between polls, but the first poll fails and so never carries this number to the
  // loop.
  server.setMcpPollAfter(Json(7));
  server.failNext("GET", "/mcp/requests", 503, "");
  controller->start();
  ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/mcp/requests") == 1; }));
  QTest::qWait(100);  // the failure reaches the loop, which starts its wait
  // After a failure the loop waits 30 s: nothing may happen at 29 s, and one second more brings
  // the second poll.
  clock.advance(29s);
  // Lets the event loop run, so that a poll sent too early would be counted by the next line.
  QTest::qWait(100);
  EXPECT_EQ(server.count("GET", "/mcp/requests"), 1);
  clock.advance(1s);
  ASSERT_TRUE(waitUntil([&] { return server.count("GET", "/mcp/requests") == 2; }));
  // The answer must reach the loop before the clock moves; otherwise the 6 s would pass before the
  // new wait has begun.
  QTest::qWait(100);
  // The second poll succeeded, so the server's 7 s now apply: 6 s bring nothing, the seventh
  // brings the third poll.
  clock.advance(6s);
  QTest::qWait(100);
  EXPECT_EQ(server.count("GET", "/mcp/requests"), 2);
  clock.advance(1s);
  EXPECT_TRUE(waitUntil([&] { return server.count("GET", "/mcp/requests") == 3; }));
  controller->stop();

  withActions = false;
  // With no relay actions available pollOnce does not fail, but returns a long wait of 300 s
  // before the next try.
  EXPECT_EQ(runTask(controller->pollOnce()), 300s);
}

}  // namespace
}  // namespace quorindal::test
