// The command texts run on the real tmux and screen, through /bin/sh on the sshd fixture,
// the way the engine sends them to a host.
#include "ssh/editor/git_clone.h"
#include "ssh/manager/remote_script.h"
#include "ssh/session/remote_persistence.h"

#include "support/run_task.h"
#include "support/test_ssh_server.h"

#include <QDateTime>

#include <chrono>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;
using test::SshRunResult;
using test::TestSshServer;

class Host {
 public:
  SshRunResult run(const QString& command) const {
    return sshd_.runAsUser("TERM=xterm-256color; export TERM; exec /bin/sh -c " + GitClone::quote(command));
  }
  int status(const QString& command) const { return run(command).exitCode; }
  QString output(const QString& command) const {
    const SshRunResult result = run(command);
    EXPECT_EQ(result.exitCode, 0) << command.toStdString() << "\n" << result.err.toStdString();
    return QString::fromUtf8(result.out);
  }

  // Starts `command` as a client on a pseudo-terminal of its own that outlives this ssh
  // call; its input never ends, so it stays attached until its session goes.
  void startClient(const QString& command) const {
    const SshRunResult result =
        run("(sleep 60 | setsid script -qec " + GitClone::quote(command) + " /dev/null) </dev/null >/dev/null 2>&1 &");
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  }

  bool eventually(const std::function<bool()>& condition) const { return test::waitUntil(condition, 15s); }

  QList<RemoteSessionInfo> tmuxSessions(const QString& socket = RP::socket()) const {
    return RP::parseTmuxList(output(RP::tmuxListSessions(socket)));
  }
  QList<RemoteSessionInfo> screenSessions() const { return RP::parseScreenList(output(RP::screenList())); }

  TestSshServer& sshd() { return sshd_; }

 private:
  TestSshServer sshd_;
};

int clientsOf(const QList<RemoteSessionInfo>& sessions, const QString& id) {
  for (const RemoteSessionInfo& s : sessions) {
    if (s.sessionId == id) return s.attachedClients;
  }
  return -1;
}

TEST(RemotePersistenceOnTmux, CreatesListsCapturesAndKillsWithTheEnginesOwnOptions) {
  Host host;
  // The user's own configuration must stay out of the engine's server.
  host.sshd().writeHomeFile(".tmux.conf", "set -g history-limit 7\nset -g status on\n");
  const QString id = RP::newSessionId();
  const QString base = RP::tmuxBaseFor(RP::socket());
  const QString target = "'=" + RP::sessionName(id) + "'";

  EXPECT_EQ(RP::parseDetect(host.output(*RP::probeScript(SessionPersistence::auto_))), ActivePersistence::tmux);
  EXPECT_EQ(RP::parseDetect(host.output(*RP::probeScript(SessionPersistence::tmux))), ActivePersistence::tmux);
  EXPECT_TRUE(host.tmuxSessions().isEmpty());  // no server yet: the listing still succeeds
  EXPECT_EQ(host.status(RP::tmuxHasSession(id)), 1);

  const SshRunResult created = host.run(RP::tmuxCreate(id, 100, 30));
  ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
  EXPECT_EQ(host.status(RP::tmuxHasSession(id)), 0);
  EXPECT_EQ(
      host.output(base + " show -gv status \\; show -gv mouse \\; show -gv history-limit \\; show -gv escape-time"),
      "off\non\n50000\n0\n");
  EXPECT_EQ(host.output(base + " list-windows -t " + target + " -F '#{window_width}x#{window_height}'"), "100x30\n");

  const QDateTime before = QDateTime::currentDateTimeUtc();
  QList<RemoteSessionInfo> sessions = host.tmuxSessions();
  ASSERT_EQ(sessions.size(), 1);
  EXPECT_EQ(sessions[0].sessionId, id);
  EXPECT_EQ(sessions[0].attachedClients, 0);
  EXPECT_EQ(sessions[0].title, std::nullopt);  // the login shell's name says nothing
  ASSERT_TRUE(sessions[0].createdAt.has_value());
  EXPECT_LE(std::abs(sessions[0].createdAt->toDateTime().secsTo(before)), 120);

  host.output(base + " rename-window -t " + target + " deploy-logs");
  EXPECT_EQ(host.tmuxSessions().value(0).title, "deploy-logs");

  host.output(base + " send-keys -t '=" + RP::sessionName(id) + ":' 'echo quorindal-mark-$((6*7))' Enter");
  QString captured;
  EXPECT_TRUE(host.eventually([&] {
    captured = host.output(RP::tmuxCapturePane(id, RP::socket()));
    return captured.contains("\nquorindal-mark-42");
  })) << captured.toStdString();
  EXPECT_TRUE(RP::scrollbackToTerminal(captured).contains("\r\nquorindal-mark-42\r\n"));
  EXPECT_TRUE(RP::scrollbackToTerminal(captured).endsWith("\r\n"));

  EXPECT_EQ(host.status(RP::tmuxSetWindowSizeLatest(RP::socket())), 0);
  EXPECT_EQ(host.output(base + " show -gv window-size"), "latest\n");

  EXPECT_EQ(host.status(RP::tmuxKill(id)), 0);
  EXPECT_EQ(host.status(RP::tmuxHasSession(id)), 1);
  EXPECT_TRUE(host.tmuxSessions().isEmpty());
  EXPECT_NE(host.status(RP::tmuxKill(id)), 0);
}

TEST(RemotePersistenceOnTmux, AttachCreatesWhenMissingAndDetachesOthersOnlyWhenAsked) {
  Host host;
  const QString id = RP::newSessionId();

  host.startClient(RP::tmuxAttach(id, false));
  ASSERT_TRUE(host.eventually([&] { return clientsOf(host.tmuxSessions(), id) == 1; }));
  EXPECT_EQ(host.output(RP::tmuxListClients(id)).count('\n'), 1);

  host.startClient(RP::tmuxAttach(id, false));
  EXPECT_TRUE(host.eventually([&] { return clientsOf(host.tmuxSessions(), id) == 2; }));
  EXPECT_EQ(host.output(RP::tmuxListClients(id)).count('\n'), 2);

  host.startClient(RP::tmuxAttach(id, true));
  EXPECT_TRUE(host.eventually([&] { return host.output(RP::tmuxListClients(id)).count('\n') == 1; }));
  EXPECT_EQ(host.tmuxSessions().size(), 1);  // attached, never a second session

  EXPECT_EQ(host.status(RP::tmuxKill(id)), 0);
  EXPECT_TRUE(host.eventually([&] { return host.tmuxSessions().isEmpty(); }));
}

// The re-attach that runs before the host confirmed the session: never a session of its own,
// only the exact name (not a longer one it prefixes), the marker line only for a session that is
// there, and the other clients detached.
TEST(RemotePersistenceOnTmux, AttachExistingNeverCreatesAndDetachesOthers) {
  Host host;
  const QString id = RP::newSessionId();
  const QString marker = QString::fromLatin1(RP::tmuxFoundMarker(id));
  // As the engine runs it: through sh -c, on a pseudo-terminal.
  const QString attach = remoteShellCommand(RP::tmuxAttachExisting(id, RP::socket()));
  const QString onTerminal = "script -qec " + GitClone::quote(attach) + " /dev/null </dev/null";
  SshRunResult absent = host.run(onTerminal);
  EXPECT_NE(absent.exitCode, 0);
  EXPECT_FALSE(QString::fromUtf8(absent.out).contains(marker));
  EXPECT_TRUE(host.tmuxSessions().isEmpty());
  // A session whose name merely starts with the session's.
  ASSERT_EQ(host.status(RP::tmuxBaseFor(RP::socket()) + " new-session -d -s " + RP::sessionName(id) + "x"), 0);
  absent = host.run(onTerminal);
  EXPECT_NE(absent.exitCode, 0);
  EXPECT_FALSE(QString::fromUtf8(absent.out).contains(marker));
  EXPECT_TRUE(host.tmuxSessions().isEmpty());  // the listing shows the engine's names only

  host.startClient(RP::tmuxAttach(id, false));
  ASSERT_TRUE(host.eventually([&] { return clientsOf(host.tmuxSessions(), id) == 1; }));
  host.startClient(RP::tmuxAttach(id, false));
  ASSERT_TRUE(host.eventually([&] { return clientsOf(host.tmuxSessions(), id) == 2; }));
  host.startClient(attach);
  EXPECT_TRUE(host.eventually([&] { return host.output(RP::tmuxListClients(id)).count('\n') == 1; }));
  EXPECT_EQ(host.tmuxSessions().size(), 1);
  // Found: the marker on a line of its own, then tmux.
  EXPECT_TRUE(QString::fromUtf8(host.run("timeout 5 " + onTerminal).out).contains(marker + "\r\n"));

  EXPECT_EQ(host.status(RP::tmuxKill(id)), 0);
}

TEST(RemotePersistenceOnTmux, SessionsOnEarlierSocketsAreFoundAndAttachedThere) {
  Host host;
  const QString id = RP::newSessionId();
  // As an earlier version of the program left it.
  ASSERT_EQ(host.status(RP::tmuxBaseFor("mirabelt") + " new-session -d -s " + RP::sessionName(id)), 0);

  EXPECT_EQ(host.status(RP::tmuxHasSession(id)), 1);
  EXPECT_EQ(host.status(RP::tmuxHasSession(id, "pellacor")), 1);
  EXPECT_EQ(host.status(RP::tmuxHasSession(id, "mirabelt")), 0);
  EXPECT_EQ(clientsOf(host.tmuxSessions("mirabelt"), id), 0);

  host.startClient(RP::tmuxAttach(id, true, "mirabelt"));
  EXPECT_TRUE(host.eventually([&] { return clientsOf(host.tmuxSessions("mirabelt"), id) == 1; }));
  EXPECT_TRUE(host.tmuxSessions().isEmpty());  // nothing created on the current socket
  EXPECT_EQ(host.status(RP::tmuxKill(id, "mirabelt")), 0);
}

TEST(RemotePersistenceOnTmux, ProbeFindsAMultiplexerOnlyInTheExtendedSearchPath) {
  Host host;
  host.output(
      "mkdir -p ~/.local/opt/quorindal/bundle/bin && ln -s \"$(command -v tmux)\" ~/.local/opt/quorindal/bundle/bin/");
  const QString bareShell = "PATH=/nowhere; ";
  EXPECT_EQ(RP::parseDetect(host.output(bareShell + *RP::probeScript(SessionPersistence::auto_))),
            ActivePersistence::tmux);
  EXPECT_EQ(RP::parseDetect(host.output(bareShell + *RP::probeScript(SessionPersistence::screen))),
            ActivePersistence::none);
}

TEST(RemotePersistenceOnScreen, AttachCreatesListsSharesAndKills) {
  Host host;
  const QString id = RP::newSessionId();
  const QString other = RP::newSessionId();
  EXPECT_EQ(RP::parseDetect(host.output(*RP::probeScript(SessionPersistence::screen))), ActivePersistence::screen);
  EXPECT_TRUE(host.screenSessions().isEmpty());
  EXPECT_EQ(host.status(RP::screenHasSession(id)), 1);

  host.startClient(RP::screenAttach(id));
  ASSERT_TRUE(host.eventually([&] { return host.status(RP::screenHasSession(id)) == 0; }));
  EXPECT_TRUE(host.eventually([&] { return clientsOf(host.screenSessions(), id) == 1; }));
  EXPECT_EQ(host.status(RP::screenHasSession(other)), 1);
  EXPECT_EQ(host.status(RP::screenHasOtherClients(id)), 1);

  // screen marks a session "Multi" once it is shared between users' clients.
  ASSERT_EQ(host.status("screen -S " + RP::sessionName(id) + " -X multiuser on"), 0);
  EXPECT_TRUE(host.eventually([&] { return host.status(RP::screenHasOtherClients(id)) == 0; }));
  host.startClient(RP::screenAttachShared(id));
  EXPECT_TRUE(host.eventually([&] { return host.output("screen -ls").contains("Multi, attached"); }));
  EXPECT_EQ(clientsOf(host.screenSessions(), id), 1);

  // A session nobody is attached to.
  ASSERT_EQ(host.status("screen -dmS " + RP::sessionName(other)), 0);
  EXPECT_TRUE(host.eventually([&] { return clientsOf(host.screenSessions(), other) == 0; }));
  EXPECT_EQ(host.screenSessions().size(), 2);

  EXPECT_EQ(host.status(RP::screenKill(id)), 0);
  EXPECT_EQ(host.status(RP::screenKill(other)), 0);
  EXPECT_TRUE(host.eventually([&] { return host.screenSessions().isEmpty(); }));
  EXPECT_EQ(host.status(RP::screenHasSession(id)), 1);
}

}  // namespace
}  // namespace quorindal
