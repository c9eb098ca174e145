// The chat over a transport the test speaks for (how updates build the transcript, the
// permission card's life) and over the scripted agent started for real (starts, failures,
// stop), with its time limits on the manual clock.
#include "ai/ai_chat.h"
#include "ai/ai_chat_controller.h"

#include "acp_test_doubles.h"
#include "ai/acp_transports.h"
#include "support/manual_clock.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/scripted_agent.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

QByteArray updateLine(const QByteArray& update) {
  return R"({"jsonrpc":"2.0","method":"session/update","params":{"sessionId":"s1","update":)" + update + "}}\n";
}
QByteArray chunk(const char* kind, const char* text) {
  return updateLine(QByteArray(R"({"sessionUpdate":")") + kind + R"(","content":{"type":"text","text":")" + text +
                    "\"}}");
}

// A chat whose agent is the test: it answers the start's two requests at once.
class HandChatTest : public ::testing::Test {
 protected:
  HandChatTest() {
    chat.start();
    answerLatest(R"({"protocolVersion":1,"agentInfo":{"name":"Hand"}})");
    answerLatest(R"({"sessionId":"s1"})");
    EXPECT_TRUE(waitUntil([&] { return chat.current().status == AiChatStatus::ready; }));
  }
  void answerLatest(const QByteArray& result) {
    ASSERT_TRUE(waitUntil([&] { return transport->sent.size() > answered; }));
    const Json id = transport->sentMessage(answered++)["id"];
    say("{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::fromStdString(id.dump()) + ",\"result\":" + result + "}\n");
  }
  void say(const QByteArray& line) {
    transport->print(line);
    QCoreApplication::processEvents();
  }
  const std::vector<AiChatEntry>& entries() const { return chat.current().entries; }

  std::shared_ptr<HandTransport> transport = std::make_shared<HandTransport>();
  ManualClock clock;
  AiChat chat{AiAgents::of(AiAgentKind::claudeCode),
              QStringLiteral("/w"),
              nullptr,
              std::nullopt,
              [this](AiAgentSpec, QString, TerminalSession*,
                     std::optional<QString>) -> QCoro::Task<std::shared_ptr<AcpTransport>> {
                co_return std::shared_ptr<AcpTransport>(transport);  // a copy: co_return moves
              },
              clock};
  qsizetype answered = 0;
};

TEST_F(HandChatTest, ChunksJoinUntilAnotherKindAndUserChunksStandAlone) {
  EXPECT_EQ(chat.current().agentName, "Hand");
  for (const char* text : {"a", "b", "c"}) say(chunk("agent_message_chunk", text));
  say(chunk("agent_thought_chunk", "t"));
  say(chunk("agent_message_chunk", "d"));
  say(chunk("user_message_chunk", "u1"));
  say(chunk("user_message_chunk", "u2"));
  std::vector<std::pair<AiEntryKind, QString>> seen;
  for (const AiChatEntry& e : entries()) seen.emplace_back(e.kind, e.text);
  EXPECT_EQ(seen, (std::vector<std::pair<AiEntryKind, QString>>{{AiEntryKind::agent, "abc"},
                                                                {AiEntryKind::thought, "t"},
                                                                {AiEntryKind::agent, "d"},
                                                                {AiEntryKind::user, "u1"},
                                                                {AiEntryKind::user, "u2"}}));
}

TEST_F(HandChatTest, ToolCallsUpdateInPlaceAndPlansReplaceOnlyWhileLast) {
  say(updateLine(R"({"sessionUpdate":"tool_call","toolCallId":"t1","title":"Edit","kind":"edit","status":"pending",)"
                 R"("locations":[{"path":"/1"},{"path":"/2"},{"path":"/3"}]})"));
  say(updateLine(R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","title":""})"));
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].text, "Edit");
  EXPECT_EQ(entries()[0].status, AcpToolStatus::pending);
  EXPECT_EQ(entries()[0].paths, (QStringList{"/1", "/2", "/3"}));
  say(updateLine(
      R"({"sessionUpdate":"tool_call_update","toolCallId":"t1","status":"completed","locations":[{"path":"/9"}]})"));
  EXPECT_EQ(entries()[0].status, AcpToolStatus::completed);
  EXPECT_EQ(entries()[0].paths, QStringList{"/9"});

  say(updateLine(R"({"sessionUpdate":"plan","entries":[{"content":"one"}]})"));
  say(updateLine(R"({"sessionUpdate":"plan","entries":[{"content":"one","status":"completed"},{"content":"two"}]})"));
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[1].planEntries.size(), 2u);
  say(chunk("agent_message_chunk", "done"));
  say(updateLine(R"({"sessionUpdate":"plan","entries":[]})"));
  EXPECT_EQ(entries().size(), 4u);
  EXPECT_EQ(entries()[3].kind, AiEntryKind::plan);
}

TEST_F(HandChatTest, SendingNeedsAReadyChatAndTextAndARefusalLeavesItsMark) {
  chat.send(QStringLiteral("   "));
  EXPECT_TRUE(entries().empty());
  chat.send(QStringLiteral("  hi"));
  EXPECT_EQ(chat.current().status, AiChatStatus::running);
  chat.send(QStringLiteral("again"));  // one turn at a time
  EXPECT_EQ(entries().size(), 1u);
  EXPECT_EQ(entries()[0].text, "  hi");
  answerLatest(R"({"stopReason":"refusal"})");
  ASSERT_TRUE(waitUntil([&] { return chat.current().status == AiChatStatus::ready; }));
  ASSERT_EQ(entries().size(), 2u);
  EXPECT_EQ(entries()[1].text, "⊘");

  // An error of one turn becomes the agent's words; -32000 asks for a login.
  chat.send(QStringLiteral("x"));
  const Json id = transport->sentMessage(answered++)["id"];
  say("{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::fromStdString(id.dump()) +
      R"(,"error":{"code":-1,"message":"overloaded"}})"
      "\n");
  ASSERT_TRUE(waitUntil([&] { return chat.current().status == AiChatStatus::ready; }));
  EXPECT_EQ(entries().back().text, "overloaded");
  chat.send(QStringLiteral("y"));
  const Json id2 = transport->sentMessage(answered++)["id"];
  say("{\"jsonrpc\":\"2.0\",\"id\":" + QByteArray::fromStdString(id2.dump()) +
      R"(,"error":{"code":-32000,"message":"login"}})"
      "\n");
  ASSERT_TRUE(waitUntil([&] { return chat.current().status == AiChatStatus::failed; }));
  EXPECT_EQ(chat.current().failure, AiChatFailure::loginRequired);
}

TEST_F(HandChatTest, ANewerQuestionWithdrawsTheFirstAndStopWithdrawsAndCancels) {
  chat.send(QStringLiteral("go"));
  const qsizetype promptIndex = answered++;
  say(R"({"jsonrpc":"2.0","id":50,"method":"session/request_permission","params":{"toolCall":{"title":"first"},"options":[{"optionId":"a"}]}})"
      "\n");
  say(R"({"jsonrpc":"2.0","id":51,"method":"session/request_permission","params":{"toolCall":{"title":"second"},"options":[{"optionId":"a"}]}})"
      "\n");
  ASSERT_TRUE(waitUntil([&] { return transport->sent.size() > promptIndex + 1; }));
  EXPECT_EQ(transport->sent.last(), R"({"jsonrpc":"2.0","id":50,"result":{"outcome":{"outcome":"cancelled"}}})");
  ASSERT_TRUE(chat.current().pending.has_value());
  EXPECT_EQ(chat.current().pending->title, "second");
  chat.stop();
  ASSERT_TRUE(waitUntil([&] { return transport->sent.size() == promptIndex + 4; }));
  EXPECT_FALSE(chat.current().pending.has_value());
  // The withdrawn answer and the cancel, in either order (the answer goes out on the next turn).
  const QStringList last{transport->sent[promptIndex + 2], transport->sent[promptIndex + 3]};
  EXPECT_TRUE(last.contains(R"({"jsonrpc":"2.0","id":51,"result":{"outcome":{"outcome":"cancelled"}}})"));
  EXPECT_TRUE(last.contains(R"({"jsonrpc":"2.0","method":"session/cancel","params":{"sessionId":"s1"}})"));
  EXPECT_EQ(chat.current().status, AiChatStatus::running);
}

// Starts the scripted agent (or a command) for real, through the login shell.
AcpLauncher localLauncher(const QString& launch) {
  return [launch](AiAgentSpec spec, QString cwd, TerminalSession*,
                  std::optional<QString> key) -> QCoro::Task<std::shared_ptr<AcpTransport>> {
    spec.launch = launch;
    QCoro::Task<std::shared_ptr<LocalAcpTransport>> starting = LocalAcpTransport::start(spec, cwd, key);
    co_return co_await std::move(starting);
  };
}

TEST(AiChatStart, EveryWayTheStartFailsIsNamed) {
  ScriptedAgent login(Json{
      {"on",
       {{"session/new", Json::array({Json{{"error", {{"code", -32000}, {"message", "Authentication required"}}}}})}}}});
  ScriptedAgent exits3(Json{{"on", {{"initialize", Json::array({Json{{"exit", 3}}})}}}});
  ScriptedAgent hangs(Json{{"on", {{"initialize", Json::array({Json{{"hang", true}}})}}}});
  struct Case {
    const char* name;
    AiAgentKind kind;
    QString launch;
    AiChatFailure failure;
    const ScriptedAgent* waitsOn;  // time moves once this agent was asked to initialize
  };
  const Case cases[] = {
      {"login", AiAgentKind::claudeCode, login.launch(), AiChatFailure::loginRequired, nullptr},
      {"stopped", AiAgentKind::claudeCode, exits3.launch(), AiChatFailure::exited, nullptr},
      {"not installed", AiAgentKind::codex, "exec quorindal-no-such-agent", AiChatFailure::notInstalled, nullptr},
      {"initialize past 90 s", AiAgentKind::gemini, hangs.launch(), AiChatFailure::other, &hangs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    AiChat chat(AiAgents::of(c.kind), QDir::tempPath(), nullptr, std::nullopt, localLauncher(c.launch), clock);
    chat.start();
    ASSERT_TRUE(waitUntil(
        [&] {
          if (c.waitsOn && !c.waitsOn->receivedOf("initialize").isEmpty()) clock.advance(10s);
          return chat.current().status == AiChatStatus::failed;
        },
        30s));
    EXPECT_EQ(chat.current().failure, c.failure);
  }
}

TEST(AiChatStart, AZaiChatWithoutAKeyFailsAtOnceAndStartsNothing) {
  ManualClock clock;
  int launches = 0;
  AiChat chat(
      AiAgents::of(AiAgentKind::zaiClaudeCode), QDir::tempPath(), nullptr, QString(),
      [&launches](AiAgentSpec, QString, TerminalSession*,
                  std::optional<QString>) -> QCoro::Task<std::shared_ptr<AcpTransport>> {
        ++launches;
        co_return std::shared_ptr<AcpTransport>();
      },
      clock);
  chat.start();
  EXPECT_EQ(chat.current().status, AiChatStatus::failed);
  EXPECT_EQ(chat.current().failure, AiChatFailure::keyRequired);
  EXPECT_EQ(launches, 0);
}

TEST(AiChatController, TheSameFolderHostAndAgentReuseTheChatUnlessItFailed) {
  ScriptedAgent agent(Json{{"name", "Scripted"}});
  ScriptedAgent exits(Json{{"on", {{"initialize", Json::array({Json{{"exit", 3}}})}}}});
  ManualClock clock;
  QString launch = agent.launch();
  std::vector<AiProvider> asked;
  AiChatController controller(
      [&launch](AiAgentSpec spec, QString cwd, TerminalSession* host, std::optional<QString> key) {
        return localLauncher(launch)(std::move(spec), std::move(cwd), host, std::move(key));
      },
      [&asked](AiProvider provider) -> std::optional<QString> {
        asked.push_back(provider);
        return QStringLiteral("k");
      },
      clock);
  AiChat* first = &controller.open(QDir::tempPath(), nullptr, AiAgentKind::claudeCode);
  EXPECT_EQ(controller.current(), first);
  ASSERT_TRUE(waitUntil([&] { return first->current().status == AiChatStatus::ready; }, 30s));
  EXPECT_EQ(&controller.open(QDir::tempPath(), nullptr, AiAgentKind::claudeCode), first);
  EXPECT_EQ(asked, std::vector<AiProvider>{AiProvider::anthropic});

  launch = exits.launch();
  AiChat* second = &controller.open(QDir::tempPath(), nullptr, AiAgentKind::codex);
  EXPECT_EQ(controller.lastKind(), AiAgentKind::codex);
  ASSERT_TRUE(waitUntil([&] { return second->current().status == AiChatStatus::failed; }, 30s));
  launch = agent.launch();
  AiChat* third = &controller.open(QDir::tempPath(), nullptr, AiAgentKind::codex);
  ASSERT_TRUE(waitUntil([&] { return third->current().status == AiChatStatus::ready; }, 30s));
  EXPECT_EQ(third->current().entries.size(), 0u);
  EXPECT_EQ(controller.current(), third);
}

}  // namespace
}  // namespace quorindal::test
