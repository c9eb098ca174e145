// An agent on a host: the scripted agent runs under the real sshd fixture through the host
// session's command channel, reads its key from standard input, and a host that is not
// connected gives "not connected".
#include "ai/acp_client.h"
#include "ai/acp_transports.h"

#include "acp_test_doubles.h"
#include "ssh/editor/process_command_lines.h"
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "support/qt_printers.h"
#include "support/run_task.h"
#include "support/scripted_agent.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class AcpRemoteAgentTest : public ResilientSessionTest {};

TEST_F(AcpRemoteAgentTest, TheAgentStartsInTheLoginFolderWithItsKeyReadFromStandardInputOnly) {
  TestSshServer sshd;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  const QString key = QStringLiteral("sk-ant-remote-%1").arg(QCoreApplication::applicationPid());
  ScriptedAgent agent(
      Json{{"name", "Remote Agent"},
           {"on",
            {{"session/prompt", Json::array({Json{{"echoCwd", true}}, Json{{"echoEnv", "ANTHROPIC_API_KEY"}},
                                             Json{{"waitFor", "session/cancel"}}})}}}});
  const std::shared_ptr<AcpTransport> transport =
      runTask(launchAcpAgent(agent.spec(), QStringLiteral("~"), &session, key, Clock::system()), 30s);
  AskedHandler handler;
  AcpClient client(transport, handler);
  QStringList texts;
  QObject::connect(&client, &AcpClient::updated, [&](const AcpUpdate& update) {
    if (const auto* chunk = std::get_if<AcpMessageChunk>(&update)) texts << chunk->text;
  });
  runTask(client.initialize(), 30s);
  EXPECT_EQ(client.agentName(), "Remote Agent");
  const QString id = runTask(client.newSession(QStringLiteral("~")), 30s);

  std::optional<AcpStopReason> stop;
  [](AcpClient& c, QString sessionId, std::optional<AcpStopReason>& out) -> QCoro::Task<void> {
    QCoro::Task<AcpStopReason> prompting = c.prompt(sessionId, QStringLiteral("where are you"));
    out = co_await std::move(prompting);
  }(client, id, stop);
  ASSERT_TRUE(waitUntil([&] { return texts.size() == 2; }, 30s));
  EXPECT_EQ(texts, (QStringList{sshd.home(), key}));
  // While the agent runs, no process of this machine (the host's included) shows the key.
  EXPECT_EQ(commandLinesHolding(key.toUtf8()), QStringList());
  client.cancel(id);
  ASSERT_TRUE(waitUntil([&] { return stop.has_value(); }, 30s));
  EXPECT_EQ(*stop, AcpStopReason::endTurn);
  runTask(client.close(), 30s);
  closeAll();
}

// As the program ends its event loop is gone: a close that waited for the connection's thread
// would never finish and would hold the connection, and its SSH thread, past the program's end.
TEST_F(AcpRemoteAgentTest, ClosingTheAgentNeedsNoLaterTurnOfTheEventLoopAndEndsItOnTheHost) {
  TestSshServer sshd;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  ScriptedAgent agent(Json::object());
  const std::shared_ptr<AcpTransport> transport =
      runTask(launchAcpAgent(agent.spec(), QStringLiteral("~"), &session, std::nullopt, Clock::system()), 30s);
  AskedHandler handler;
  AcpClient client(transport, handler);
  runTask(client.initialize(), 30s);
  const QByteArray running = agent.scriptPath().toUtf8();
  ASSERT_FALSE(commandLinesHolding(running).isEmpty()) << "the agent does not run on the host";

  QCoro::Task<void> closing = client.close();
  EXPECT_TRUE(closing.isReady());
  EXPECT_TRUE(waitUntil([&] { return commandLinesHolding(running).isEmpty(); }, 20s))
      << "the agent still runs on the host";
  closeAll();
}

TEST_F(AcpRemoteAgentTest, AHostThatDoesNotConnectGivesNotConnected) {
  QTcpServer silent;  // accepts and never speaks SSH
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  sessionClock = &clock;
  ResilientSession& session =
      open(specFor("127.0.0.1", silent.serverPort(), "nobody", SessionPersistence::none), SshCredentials{});
  ScriptedAgent agent(Json::object());
  try {
    runTaskTicking(
        launchAcpAgent(agent.spec(), QStringLiteral("~"), &session, std::nullopt, clock), [&] { clock.advance(5s); },
        200);
    ADD_FAILURE() << "the launch went on";
  } catch (const AcpException& error) {
    EXPECT_EQ(error.code(), -32098);
    EXPECT_EQ(error.message(), "not connected");
  }
  EXPECT_TRUE(agent.received().isEmpty());
  closeAll();
}

}  // namespace
}  // namespace quorindal::test
