// A session losing its link through the fault proxy and coming back: re-attaching to tmux,
// a new plain shell, keep-alive, backoff, the network monitor and the application's pauses.
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include "ssh/session/remote_persistence.h"
#include "support/fault_proxy.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const QString kNotice = QStringLiteral("[Quorindal] Reconnected in a new shell.");

// Index of the first log entry "event: detail" starting with `prefix`, oldest first; -1 if none.
qsizetype firstIndexOf(const QList<LogEntry>& newestFirst, const QString& prefix) {
  for (qsizetype i = newestFirst.size() - 1; i >= 0; --i) {
    const LogEntry& entry = newestFirst[i];
    if ((entry.event + ": " + entry.detail.value_or(QString())).startsWith(prefix)) return newestFirst.size() - 1 - i;
  }
  return -1;
}

using SessionReconnect = ResilientSessionTest;

TEST_F(SessionReconnect, AResetLinkReattachesToTheSameShellInTmux) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::auto_), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(session.persistence(), ActivePersistence::tmux);
  EXPECT_TRUE(RemotePersistence::isValidSessionId(session.id()));
  EXPECT_EQ(session.tmuxSocket(), "quorindal");
  EXPECT_EQ(sshd.runAsUser(RemotePersistence::tmuxHasSession(session.id())).exitCode, 0);
  ASSERT_TRUE(typeAndSee(session, "QDMARK=kept$((40+2)); echo \"mark=$QDMARK\"", "mark=kept42"));

  StatusRecorder statuses(session);
  proxy.reset();
  ASSERT_TRUE(reaches(session, LinkState::reconnecting));
  EXPECT_FALSE(session.isConnected());
  proxy.pass();
  ASSERT_TRUE(reaches(session, LinkState::connected, 30s));

  EXPECT_TRUE(shows(session, "mark=kept42"));
  EXPECT_TRUE(typeAndSee(session, "echo \"again=$QDMARK\"", "again=kept42"));  // the same shell
  EXPECT_FALSE(shows(session, kNotice));
  const QList<LogEntry> entries = log->recent();
  const qsizetype disconnected = firstIndexOf(entries, "disconnected: ");
  const qsizetype reconnected = firstIndexOf(entries, "reconnected: tmux");
  EXPECT_GE(disconnected, 0);
  EXPECT_GT(reconnected, disconnected);
  EXPECT_EQ(logged("connected"), QStringList{"connected: tmux"});
  EXPECT_EQ(attached, (QStringList{"first", "reconnection"}));
  EXPECT_EQ(touched, (QStringList{"host-1", "host-1 reconnection"}));
  EXPECT_EQ(statuses.transitions().first(), LinkState::reconnecting);
  EXPECT_EQ(statuses.transitions().last(), LinkState::connected);
  EXPECT_FALSE(statuses.transitions().contains(LinkState::connecting));
  EXPECT_EQ(session.link().attempt, 0);
}

// The tmux session ended while the link was down (the host rebooted, someone killed it): the
// reconnection makes a new one with the engine's options, on its own socket, rather than a
// bare one, and the terminal goes on in it.
TEST_F(SessionReconnect, ATmuxSessionGoneWhileTheLinkWasDownIsMadeAgainWithTheEnginesOptions) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::tmux), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  ASSERT_EQ(session.persistence(), ActivePersistence::tmux);
  ASSERT_TRUE(typeAndSee(session, "QDMARK=kept$((40+2)); echo \"mark=$QDMARK\"", "mark=kept42"));

  proxy.reset();
  ASSERT_TRUE(reaches(session, LinkState::reconnecting));
  ASSERT_EQ(sshd.runAsUser(RemotePersistence::tmuxKill(session.id())).exitCode, 0);
  const QString statusOption = RemotePersistence::tmuxBaseFor(RemotePersistence::socket()) + " show-options -gv status";
  ASSERT_NE(sshd.runAsUser(statusOption).out.trimmed(), "off");  // the server went with its last session
  proxy.pass();
  ASSERT_TRUE(reaches(session, LinkState::connected, 30s));

  EXPECT_EQ(session.persistence(), ActivePersistence::tmux);
  EXPECT_EQ(session.tmuxSocket(), "quorindal");
  EXPECT_EQ(sshd.runAsUser(RemotePersistence::tmuxHasSession(session.id())).exitCode, 0);
  EXPECT_EQ(sshd.runAsUser(statusOption).out.trimmed(), "off");
  EXPECT_TRUE(typeAndSee(session, "echo \"again=${QDMARK:-none}\"", "again=none"));  // a new shell
}

// With PATH pointing nowhere, the host offers neither tmux nor screen.
TEST_F(SessionReconnect, WithoutAMultiplexerAReconnectionOpensANewShellAndSaysSo) {
  TestSshServer sshd(TestSshServer::Options{{"SetEnv PATH=/nowhere"}});
  FaultProxy proxy(sshd.host(), sshd.port());
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::auto_), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(session.persistence(), ActivePersistence::none);
  EXPECT_FALSE(session.isPersistent());
  ASSERT_TRUE(typeAndSee(session, "QDMARK=kept$((40+2)); echo \"mark=$QDMARK\"", "mark=kept42"));
  EXPECT_FALSE(shows(session, kNotice));

  proxy.dropConnections();
  ASSERT_TRUE(reaches(session, LinkState::reconnecting));
  ASSERT_TRUE(reaches(session, LinkState::connected, 30s));
  EXPECT_TRUE(eventually([&] { return shows(session, kNotice); }));
  EXPECT_TRUE(typeAndSee(session, "echo \"again=[$QDMARK]\"", "again=[]"));  // a new shell
  EXPECT_EQ(logged("connected"), QStringList{"connected: none"});
  EXPECT_EQ(logged("reconnected"), QStringList{"reconnected: none"});
}

// The path race's probe connection is the one the session logs in over: the host accepts one
// connection per attempt, first connect and reconnection alike.
TEST_F(SessionReconnect, EachAttemptLogsInOverTheConnectionItsProbeOpened) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(proxy.acceptedConnections(), 1);

  proxy.dropConnections();
  ASSERT_TRUE(reaches(session, LinkState::reconnecting));
  ASSERT_TRUE(reaches(session, LinkState::connected, 30s));
  EXPECT_EQ(proxy.acceptedConnections(), 2);
  EXPECT_TRUE(typeAndSee(session, "echo \"sum=$((40+2))\"", "sum=42"));
}

TEST_F(SessionReconnect, ABlackHoledLinkIsDeclaredDeadAtTheSecondMissedPing) {
  sessionClock = &clock;
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  proxy.blackHole();

  clock.advance(10s);  // the ping goes out and gets no answer
  waitUntil([] { return false; }, 100ms);
  clock.advance(10s);  // one miss
  EXPECT_EQ(session.state(), LinkState::connected);
  clock.advance(10s);  // two
  EXPECT_EQ(session.state(), LinkState::reconnecting);
  EXPECT_EQ(session.link().reason, "timeout");
  EXPECT_EQ(session.link().attempt, 1);
  const auto wait = untilRetry(session);
  EXPECT_GE(wait, 500ms);
  EXPECT_LE(wait, 625ms);
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: timeout"});

  proxy.pass();
  EXPECT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(logged("reconnected"), QStringList{"reconnected: none"});
}

TEST_F(SessionReconnect, AReconnectRequestOnAConnectedSessionOnlyProbesTheLink) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  SessionEnvironment env = environment();
  env.probeTimeout = 300ms;
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::none), passwordOf(sshd), env);
  ASSERT_TRUE(reaches(session, LinkState::connected));

  runTask(session.reconnectNow());  // the link answers: nothing changes
  waitUntil([] { return false; }, 700ms);
  EXPECT_EQ(session.state(), LinkState::connected);
  EXPECT_TRUE(logged("disconnected").isEmpty());

  proxy.blackHole();
  runTask(session.reconnectNow());
  ASSERT_TRUE(reaches(session, LinkState::reconnecting, 5s));
  EXPECT_EQ(session.link().reason, "timeout");
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: timeout"});
}

TEST_F(SessionReconnect, RetriesBackOffWaitForTheNetworkAndWakeUpEarly) {
  sessionClock = &clock;
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  proxy.reset();
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::none), passwordOf(sshd));
  const std::pair<std::chrono::milliseconds, std::chrono::milliseconds> ranges[] = {
      {500ms, 625ms},    {750ms, 1250ms},    {1500ms, 2500ms},  {3000ms, 5000ms},
      {6000ms, 10000ms}, {11250ms, 15000ms}, {11250ms, 15000ms}};
  int attempt = 0;
  for (const auto& [low, high] : ranges) {
    ++attempt;
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(waitUntil([&] { return session.link().attempt == attempt && session.link().nextRetryAt; }));
    EXPECT_EQ(session.state(), LinkState::connecting);  // it never connected
    EXPECT_EQ(session.link().reason, "closed_by_host") << "the proxy accepts, then resets";
    const auto wait = untilRetry(session);
    EXPECT_GE(wait, low);
    EXPECT_LE(wait, high);
    clock.advance(wait);
  }
  ASSERT_TRUE(waitUntil([&] { return session.link().attempt == 8; }));
  EXPECT_TRUE(logged("attempt_failed").first().startsWith("attempt_failed: closed_by_host · "));
  EXPECT_TRUE(logged("attempt_failed").first().contains(" s · attempt 1 · net wifi"));

  // Offline: no timer, no attempt, until the network returns.
  network.report(false);
  EXPECT_EQ(session.state(), LinkState::offline);
  EXPECT_EQ(session.link().attempt, 8);
  EXPECT_EQ(session.link().nextRetryAt, std::nullopt);
  const qsizetype failures = logged("attempt_failed").size();
  clock.advance(60s);
  waitUntil([] { return false; }, 200ms);
  EXPECT_EQ(logged("attempt_failed").size(), failures);

  network.report(true);
  ASSERT_TRUE(waitUntil([&] { return logged("attempt_failed").size() == failures + 1; }));
  EXPECT_TRUE(logged("attempt_failed").last().contains(" · attempt 1 · net wifi"));
  ASSERT_TRUE(waitUntil([&] { return session.link().attempt == 2 && session.link().nextRetryAt; }));

  // A wake-up skips the backoff wait.
  session.onNetworkChanged();
  EXPECT_TRUE(waitUntil([&] { return logged("attempt_failed").size() == failures + 2; }));

  proxy.pass();
  EXPECT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(session.link().attempt, 0);
}

TEST_F(SessionReconnect, AResumeAfterALongPauseReconnectsAtOnceAShortOneOnlyProbes) {
  sessionClock = &clock;
  TestSshServer sshd;
  SessionEnvironment env = environment();
  env.suspendThreshold = 60s;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd), env);
  ASSERT_TRUE(reaches(session, LinkState::connected));

  session.onAppPaused();
  clock.set(clock.now().addSecs(20));  // wall time moves, no timer runs: the machine slept
  session.onAppResumed();
  EXPECT_EQ(logged("resumed"), QStringList{"resumed: suspended 20 s · connected · probe · net wifi"});
  waitUntil([] { return false; }, 300ms);
  EXPECT_EQ(session.state(), LinkState::connected);

  session.onAppPaused();
  clock.set(clock.now().addSecs(600));
  session.onAppResumed();
  EXPECT_EQ(logged("resumed").last(), "resumed: suspended 600 s · connected · link assumed lost · net wifi");
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: suspended"});
  EXPECT_NE(session.state(), LinkState::connected);
  EXPECT_EQ(session.link().attempt, 1);
  EXPECT_EQ(session.link().nextRetryAt, std::nullopt);  // at once, no backoff
  EXPECT_TRUE(reaches(session, LinkState::connected));
}

}  // namespace
}  // namespace quorindal::test
