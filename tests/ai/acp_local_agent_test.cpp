// The client and the local transport against the scripted agent, started through the login
// shell as a real child process: a whole conversation, the agent's failures, and where its key
// goes.
#include "ai/acp_client.h"
#include "ai/acp_transports.h"

#include "acp_test_doubles.h"
#include "ssh/editor/process_command_lines.h"
#include "support/run_task.h"
#include "support/scripted_agent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

std::shared_ptr<LocalAcpTransport> startLocal(const AiAgentSpec& spec, const QString& cwd = QDir::tempPath(),
                                              std::optional<QString> key = std::nullopt) {
  return runTask(LocalAcpTransport::start(spec, cwd, std::move(key)), 20s);
}

QString textsOf(const std::vector<AcpUpdate>& updates) {
  QString text;
  for (const AcpUpdate& update : updates) {
    if (const auto* chunk = std::get_if<AcpMessageChunk>(&update)) text += chunk->text + QLatin1Char('|');
  }
  return text;
}

TEST(AcpLocalAgent, AConversationWithChunksAPermissionAndACancelledTurn) {
  ScriptedAgent agent(
      Json{{"name", "Claude Code"},
           {"on",
            {{"session/prompt",
              Json::array({Json{{"chunk", "Hel"}}, Json{{"chunk", "lo"}},
                           Json{{"ask",
                                 {{"toolCall", {{"title", "Run ls"}}},
                                  {"options", Json::array({Json{{"optionId", "yes"}, {"kind", "allow_once"}},
                                                           Json{{"optionId", "no"}, {"kind", "reject_once"}}})}}}},
                           Json{{"waitFor", "session/cancel"}}, Json{{"result", {{"stopReason", "cancelled"}}}}})}}}});
  AskedHandler handler;
  const std::shared_ptr<LocalAcpTransport> transport = startLocal(agent.spec());
  AcpClient client(transport, handler);
  std::vector<AcpUpdate> updates;
  QObject::connect(&client, &AcpClient::updated, [&](const AcpUpdate& u) { updates.push_back(u); });

  runTask(client.initialize(), 20s);
  EXPECT_EQ(client.agentName(), "Claude Code");
  const QString session = runTask(client.newSession(QDir::tempPath()), 20s);
  EXPECT_EQ(session, "s1");

  std::optional<AcpStopReason> stop;
  [](AcpClient& c, QString id, std::optional<AcpStopReason>& out) -> QCoro::Task<void> {
    QCoro::Task<AcpStopReason> prompting = c.prompt(id, QStringLiteral("hi"));
    out = co_await std::move(prompting);
  }(client, session, stop);
  ASSERT_TRUE(waitUntil([&] { return !handler.asked.empty(); }, 20s));
  EXPECT_EQ(handler.asked[0].title, "Run ls");
  handler.answer(0, QStringLiteral("yes"));
  ASSERT_TRUE(waitUntil([&] { return textsOf(updates).contains("answer:"); }, 20s));
  EXPECT_EQ(textsOf(updates), R"(Hel|lo|answer: {"outcome":{"outcome":"selected","optionId":"yes"}}|)");
  client.cancel(session);
  ASSERT_TRUE(waitUntil([&] { return stop.has_value(); }, 20s));
  EXPECT_EQ(*stop, AcpStopReason::cancelled);
  EXPECT_EQ(agent.receivedOf("session/cancel").size(), 1);
  runTask(client.close(), 20s);
  EXPECT_TRUE(client.isClosed());
}

TEST(AcpLocalAgent, AMissingProgramAStoppedAgentAndBadOutputEndTheClientWithTheirStatus) {
  ScriptedAgent exits3(Json{{"on", {{"initialize", Json::array({Json{{"exit", 3}}})}}}});
  ScriptedAgent badBytes(
      Json{{"on", {{"initialize", Json::array({Json{{"rawHex", "7b ff fe 0a"}}, Json{{"hang", true}}})}}}});
  AiAgentSpec missing = AiAgents::of(AiAgentKind::gemini);
  missing.launch = QStringLiteral("exec quorindal-no-such-agent --acp");
  struct Case {
    const char* name;
    AiAgentSpec spec;
    std::optional<int> status;  // none: the process keeps running
  };
  const Case cases[] = {
      {"not installed", missing, 127},
      {"stops", exits3.spec(), 3},
      {"not UTF-8", badBytes.spec(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AskedHandler handler;
    const std::shared_ptr<LocalAcpTransport> transport = startLocal(c.spec);
    AcpClient client(transport, handler);
    try {
      runTask(client.initialize(), 20s);
      ADD_FAILURE() << "initialize succeeded";
    } catch (const AcpException& error) {
      EXPECT_EQ(error.code(), -32099);
    }
    EXPECT_TRUE(client.isClosed());
    if (c.status) {
      ASSERT_TRUE(waitUntil([&] { return transport->isDone(); }, 20s));
      EXPECT_EQ(transport->exitStatus(), c.status);
    }
    runTask(client.close(), 20s);
  }
}

TEST(AcpLocalAgent, TheKeyTravelsInTheEnvironmentOfTheLoginShellNeverInItsArguments) {
  QTemporaryDir dir;
  // A login shell that notes how it was called, then runs the command as sh would.
  const QString shell = dir.filePath("recording-shell");
  QFile file(shell);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nshift\nexec /bin/sh -c \"$@\"\n");
  file.close();
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QByteArray previous = qgetenv("SHELL");
  qputenv("SHELL", shell.toUtf8());

  const QString key = QStringLiteral("sk-test-%1").arg(QCoreApplication::applicationPid());
  ScriptedAgent agent(
      Json{{"on",
            {{"session/prompt", Json::array({Json{{"echoEnv", "OPENAI_API_KEY"}}, Json{{"echoEnv", "CODEX_API_KEY"}},
                                             Json{{"echoEnv", "NO_BROWSER"}}, Json{{"echoCwd", true}}})}}}});
  AskedHandler handler;
  const std::shared_ptr<LocalAcpTransport> transport = startLocal(agent.spec(AiAgentKind::codex), dir.path(), key);
  qputenv("SHELL", previous);
  AcpClient client(transport, handler);
  std::vector<AcpUpdate> updates;
  QObject::connect(&client, &AcpClient::updated, [&](const AcpUpdate& u) { updates.push_back(u); });
  runTask(client.initialize(), 20s);
  EXPECT_TRUE(commandLinesHolding(key.toUtf8()).isEmpty());
  EXPECT_EQ(runTask(client.prompt(QStringLiteral("s1"), QStringLiteral("go")), 20s), AcpStopReason::endTurn);
  EXPECT_EQ(textsOf(updates), key + "|" + key + "|1|" + QDir(dir.path()).canonicalPath() + "|");
  EXPECT_EQ(readFile(shell + ".args"), "-lc\n" + agent.launch().toUtf8() + "\n");
  runTask(client.close(), 20s);
}

}  // namespace
}  // namespace quorindal::test
