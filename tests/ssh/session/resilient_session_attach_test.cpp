// What a session sets up with its shell: the tmux socket it finds, the live record other
// devices see, the host's saved forwards.
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include "ssh/links/session_link.h"
#include "ssh/session/remote_persistence.h"
#include "support/fault_proxy.h"
#include "vault/live_session_item.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;

quint16 freeAttachPort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// The first bytes a TCP connection to `port` receives ("" when none came).
QByteArray greetingAt(quint16 port) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), port);
  if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState || socket.error() != -1; }, 5s))
    return {};
  waitUntil([&] { return socket.bytesAvailable() >= 8 || socket.state() != QAbstractSocket::ConnectedState; }, 5s);
  return socket.readAll();
}

using SessionAttach = ResilientSessionTest;

TEST_F(SessionAttach, AHandOffFindsItsTmuxSessionOnAnEarlierSocketAndStaysThere) {
  TestSshServer sshd;
  const QString id = RP::newSessionId();
  // As an earlier version of the program left it.
  ASSERT_EQ(hostStatus(sshd, RP::tmuxBaseFor("mirabelt") + " new-session -d -s " + RP::sessionName(id) +
                                 " 'QDMARK=old$((1+1)); export QDMARK; exec sh'"),
            0);

  ResilientSession& fresh = open(specFor(sshd, SessionPersistence::tmux), passwordOf(sshd), {.sessionId = id});
  ASSERT_TRUE(reaches(fresh, LinkState::connected));
  EXPECT_EQ(fresh.tmuxSocket(), "quorindal");  // a first connection never searches earlier sockets
  runTask(fresh.terminate());
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(id, "mirabelt")), 0);

  ResilientSession& handoff =
      open(specFor(sshd, SessionPersistence::tmux), passwordOf(sshd), {.handoff = true, .sessionId = id});
  ASSERT_TRUE(reaches(handoff, LinkState::connected));
  EXPECT_EQ(handoff.tmuxSocket(), "mirabelt");
  EXPECT_TRUE(typeAndSee(handoff, "echo \"was=$QDMARK\"", "was=old2"));
  runTask(handoff.terminate());
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(id, "mirabelt")), 1);  // the kill went to that socket
}

// The account's login shell is tcsh, which reads none of our POSIX scripts: they run under sh
// all the same, so the probe finds tmux, the shell lives in it and terminating ends it.
TEST_F(SessionAttach, ATcshLoginShellStillGetsTheSessionInTmux) {
  TestSshServer sshd(TestSshServer::Options{.tcshAccount = true});
  const QString id = RP::newSessionId();
  ResilientSession& session = open(specFor(sshd, SessionPersistence::auto_), passwordOf(sshd), {.sessionId = id});
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(session.persistence(), ActivePersistence::tmux);
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(id, RP::socket())), 0);
  EXPECT_TRUE(typeAndSee(session, "echo $shell", "tcsh"));  // the login shell, inside tmux
  runTask(session.terminate());
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(id, RP::socket())), 1);
}

// The connection drops while the session asks the host for its tmux or screen: that says
// nothing about the host, so the next attempt asks again and keeps the shell in tmux.
TEST_F(SessionAttach, AConnectionLostDuringThePersistenceProbeLeavesItToTheNextAttempt) {
  TestSshServer sshd;
  // sshd runs ~/.ssh/rc before each channel's command; once, it takes the connection's own
  // sshd process (the parent of the first sshd above it) down with it.
  sshd.writeHomeFile(".cut-once", "");
  sshd.writeHomeFile(
      ".ssh/rc",
      "[ -e .cut-once ] || exit 0\n"
      "rm -f .cut-once\n"
      "p=$PPID\n"
      "while [ \"$p\" -gt 1 ] && [ \"$(cat /proc/$p/comm)\" != sshd ]; do p=$(cut -d' ' -f4 /proc/$p/stat); done\n"
      "kill -9 \"$(cut -d' ' -f4 /proc/$p/stat)\"\n");
  ResilientSession& session = open(specFor(sshd, SessionPersistence::auto_), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(sshd.homeFileMode(".cut-once"), -1);  // the first attempt was cut
  EXPECT_EQ(session.persistence(), ActivePersistence::tmux);
  EXPECT_EQ(hostStatus(sshd, RP::tmuxHasSession(session.id())), 0);
  runTask(session.terminate());
}

TEST_F(SessionAttach, ASignedInDevicePublishesItsTmuxSessionUntilItEnds) {
  TestSshServer sshd;
  signedIn.set(true);
  deviceId = QStringLiteral("device-this");
  ResilientSession& session = open(specFor(sshd, SessionPersistence::tmux), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  settle();
  const auto records = vault->allOf<LiveSessionItem>();
  ASSERT_EQ(records.size(), 1);
  EXPECT_EQ(records[0]->sessionId(), session.id());
  EXPECT_EQ(records[0]->hostId(), "host-1");
  EXPECT_EQ(records[0]->deviceId(), "device-this");
  EXPECT_EQ(records[0]->persistence(), SessionPersistence::tmux);
  EXPECT_EQ(records[0]->title(), "web");
  EXPECT_FALSE(records[0]->detachedAt().has_value());

  runTask(session.terminate());
  settle();
  EXPECT_TRUE(vault->allOf<LiveSessionItem>().isEmpty());
}

TEST_F(SessionAttach, TheHostsForwardsOpenWithEachConnectionAndCloseWithIt) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  const quint16 bindPort = freeAttachPort();
  // Through the host back to its own SSH server, whose greeting shows the forward works.
  forwards = {std::make_shared<const PortForwardItem>("fwd-1", Timestamp::now(),
                                                      PortForwardItem::Fields{.label = "ssh",
                                                                              .hostId = "host-1",
                                                                              .kind = PortForwardKind::local,
                                                                              .bindAddress = "",
                                                                              .bindPort = bindPort,
                                                                              .destinationAddress = "127.0.0.1",
                                                                              .destinationPort = sshd.port()})};
  ResilientSession& session =
      open(specFor(proxy.host(), proxy.port(), sshd.user(), SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_TRUE(eventually([&] { return greetingAt(bindPort).startsWith("SSH-2.0-"); }));

  proxy.reset();
  ASSERT_TRUE(reaches(session, LinkState::reconnecting));
  EXPECT_TRUE(eventually([&] { return greetingAt(bindPort).isEmpty(); }));
  proxy.pass();
  ASSERT_TRUE(reaches(session, LinkState::connected, 30s));
  EXPECT_TRUE(eventually([&] { return greetingAt(bindPort).startsWith("SSH-2.0-"); }));
}

TEST_F(SessionAttach, AShellThatExitsWithAnActiveLinkRevokesItFirst) {
  TestSshServer sshd;
  ResilientSession& session = open(specFor(sshd, SessionPersistence::none), passwordOf(sshd));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  auto link = std::make_shared<SessionLink>();
  link->state = SessionLinkState::active;
  link->targets = {SessionLinkTarget{.alias = "db", .state = SessionLinkState::active}};
  session.setLinks({link});
  session.sendText("exit\n");
  ASSERT_TRUE(reaches(session, LinkState::closed));
  EXPECT_EQ(revokeCalls, 1);
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: shell_exited (0)"});
}

}  // namespace
}  // namespace quorindal::test
