// Hosts with several access paths: the race of their probes, its timing, and the user's
// choice of a path.
#include "ssh/session/resilient_session_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include "core/invalid_argument_error.h"
#include "support/fault_proxy.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

std::optional<PathProbeState> probeState(const ResilientSession& session, const QString& label) {
  for (const PathProbe& probe : session.connectProgress().probes) {
    if (probe.path.label() == label) return probe.state;
  }
  return std::nullopt;
}

using SessionRace = ResilientSessionTest;

TEST_F(SessionRace, WithOneDeadPathTheLiveOneWinsAndEveryStatusNamesItsPath) {
  TestSshServer sshd;
  const HostPath dead(QStringLiteral("office"), QStringLiteral("127.0.0.1"), closedPort());
  const HostPath live(QStringLiteral("home"), sshd.host(), sshd.port());
  SessionSpec spec = specFor(sshd, SessionPersistence::none);
  spec.paths = {dead, live};
  SessionEnvironment env = environment();
  env.directStagger = 10s;  // the live path starts because the dead one failed, not on the timer
  sessions.push_back(std::make_unique<ResilientSession>(fixedCredentials(passwordOf(sshd)), env, spec));
  ResilientSession& session = *sessions.back();
  StatusRecorder statuses(session);
  session.start();
  ASSERT_TRUE(reaches(session, LinkState::connected));

  for (const LinkStatus& status : statuses.all()) EXPECT_TRUE(status.forcedPath.has_value());
  EXPECT_EQ(statuses.all().first().forcedPath, dead);  // the current path until the race picks another
  EXPECT_EQ(session.link().forcedPath, live);
  EXPECT_EQ(session.endpoint(), sshd.user() + "@" + live.key());
  const QList<PathProbe> probes = session.connectProgress().probes;
  ASSERT_EQ(probes.size(), 2);
  EXPECT_EQ(probes[0].state, PathProbeState::failed);
  EXPECT_EQ(probes[0].reason, "unreachable");
  EXPECT_EQ(probes[1].state, PathProbeState::reached);
  EXPECT_EQ(session.connectProgress().path, live);
  EXPECT_EQ(touched, QStringList{"host-1 " + live.key()});
}

TEST_F(SessionRace, DirectProbesStartEveryQuarterSecondAndRelaysAfterTheirHeadStart) {
  sessionClock = &clock;
  TestSshServer sshd;
  dialer->setTarget(sshd.host(), sshd.port());
  SilentPort silent;
  const HostPath quiet(QStringLiteral("quiet"), QStringLiteral("127.0.0.1"), silent.port());
  const HostPath live(QStringLiteral("live"), sshd.host(), sshd.port());
  const HostPath relay(QStringLiteral("relay"), QStringLiteral("relay:desk-7"));
  SessionEnvironment env = environment();
  env.multiPathProbeTimeout = 20s;  // the quiet path stays in its probe throughout
  env.connectTimeout = 20s;

  // Two direct paths: the second starts 250 ms after the first.
  SessionSpec spec = specFor(sshd, SessionPersistence::none);
  spec.paths = {quiet, live};
  ResilientSession& direct = open(spec, passwordOf(sshd), env);
  waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(probeState(direct, "quiet"), PathProbeState::trying);
  EXPECT_EQ(probeState(direct, "live"), PathProbeState::waiting);
  clock.advance(249ms);
  waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(probeState(direct, "live"), PathProbeState::waiting);
  clock.advance(1ms);
  ASSERT_TRUE(reaches(direct, LinkState::connected));
  EXPECT_EQ(direct.link().forcedPath, live);
  closeAll();

  // A direct path and a relay: the relay waits 300 ms, then answers at once.
  spec.paths = {quiet, relay};
  ResilientSession& relayed = open(spec, passwordOf(sshd), env);
  clock.advance(299ms);
  waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(probeState(relayed, "relay"), PathProbeState::waiting);
  clock.advance(1ms);
  ASSERT_TRUE(reaches(relayed, LinkState::connected));
  EXPECT_EQ(relayed.link().forcedPath, relay);
  EXPECT_EQ(dialer->dialled, std::vector<QString>{"desk-7"});
  closeAll();

  // Within a minute of a failed relay connection, relays wait for the probe time limit.
  dialer->failWith = SshConnectException(SshConnectFailure::unreachable, QStringLiteral("relay network"));
  ResilientSession& failing = open(spec, passwordOf(sshd), env);
  clock.advance(300ms);
  ASSERT_TRUE(waitUntil([&] { return failing.link().reason == "relay_network"; }));
  clock.advance(untilRetry(failing));
  waitUntil([] { return false; }, 100ms);
  clock.advance(300ms);
  waitUntil([] { return false; }, 100ms);
  EXPECT_EQ(probeState(failing, "relay"), PathProbeState::waiting);
  clock.advance(env.multiPathProbeTimeout - 300ms);
  EXPECT_TRUE(waitUntil([&] { return dialer->dialled.size() == 3; }));
}

TEST_F(SessionRace, OnAMobileOnlyNetworkLocalPathsAreSkippedWhileARelayCouldServe) {
  TestSshServer sshd;
  const HostPath home(QStringLiteral("home"), QStringLiteral("192.168.77.77"));
  const HostPath office(QStringLiteral("office"), sshd.host(), sshd.port());
  const HostPath relay(QStringLiteral("relay"), QStringLiteral("relay:desk-7"));
  SessionSpec spec = specFor(sshd, SessionPersistence::none);
  spec.paths = {home, office, relay};

  network.report(true, QStringLiteral("mobile"));
  ResilientSession& mobile = open(spec, passwordOf(sshd));
  ASSERT_TRUE(reaches(mobile, LinkState::connected));
  EXPECT_EQ(mobile.link().forcedPath, office);
  EXPECT_EQ(probeState(mobile, "home"), PathProbeState::skipped);
  EXPECT_EQ(mobile.connectProgress().probes[0].reason, "not_on_lan");
  EXPECT_EQ(probeState(mobile, "relay"), PathProbeState::waiting);  // the office answered first
  closeAll();

  // With a VPN beside the cellular network, a local address may well be reachable.
  network.report(true, QStringLiteral("mobile+vpn"));
  ResilientSession& tunnelled = open(spec, passwordOf(sshd));
  EXPECT_TRUE(eventually([&] { return probeState(tunnelled, "home") != PathProbeState::waiting; }));
  EXPECT_NE(probeState(tunnelled, "home"), PathProbeState::skipped);
}

TEST_F(SessionRace, AForcedPathIsTheOnlyOneTriedAndSwitchingPathsReconnectsAtOnce) {
  TestSshServer sshd;
  FaultProxy proxy(sshd.host(), sshd.port());
  const HostPath dead(QStringLiteral("office"), QStringLiteral("127.0.0.1"), closedPort());
  const HostPath direct(QStringLiteral(""), sshd.host(), sshd.port());
  const HostPath proxied(QStringLiteral("vpn"), proxy.host(), proxy.port());
  SessionSpec spec = specFor(sshd, SessionPersistence::none);
  spec.paths = {direct, proxied, dead};
  spec.viaPath = HostPath(QStringLiteral("any label"), dead.address(), dead.port());
  ResilientSession& session = open(spec, passwordOf(sshd));
  EXPECT_EQ(session.forcedPath(), dead);
  ASSERT_TRUE(eventually([&] { return session.link().waiting; }));
  ASSERT_EQ(session.connectProgress().probes.size(), 1);
  EXPECT_EQ(session.connectProgress().probes[0].path, dead);
  ASSERT_EQ(logged("waiting_network").size(), 1);
  EXPECT_TRUE(
      logged("waiting_network")[0].startsWith("waiting_network: unreachable · net wifi · paths: office unreachable "));

  EXPECT_THROW(runTask(session.usePath(HostPath("", "198.51.100.1"))), InvalidArgumentError);
  runTask(session.usePath(direct));
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(session.link().forcedPath, direct);
  EXPECT_EQ(logged("path_forced"), QStringList{"path_forced: " + direct.key()});

  runTask(session.usePath(direct));  // already in use: nothing happens
  EXPECT_EQ(logged("path_forced").size(), 1);
  EXPECT_TRUE(logged("disconnected").isEmpty());

  runTask(session.usePath(proxied));
  EXPECT_EQ(logged("path_forced").last(), "path_forced: vpn · " + proxied.key());
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: path_switch"});
  EXPECT_EQ(session.link().attempt, 1);
  EXPECT_EQ(session.link().nextRetryAt, std::nullopt);
  ASSERT_TRUE(reaches(session, LinkState::connected));
  EXPECT_EQ(session.link().forcedPath, proxied);
  EXPECT_EQ(proxy.openConnections(), 1);

  runTask(session.usePath(std::nullopt));  // automatic choice again; the connection stays
  EXPECT_EQ(session.forcedPath(), std::nullopt);
  EXPECT_EQ(session.state(), LinkState::connected);
  EXPECT_EQ(logged("disconnected").size(), 1);
}

TEST_F(SessionRace, APathThatNeverAnswersWaitsForTheNetworkThenFailsTheAttempt) {
  sessionClock = &clock;
  const SilentPort silent;
  SessionEnvironment env = environment();
  env.singlePathProbeTimeout = 200ms;  // real time: the connector's own probe limit
  ResilientSession& session =
      open(specFor("127.0.0.1", silent.port(), "nobody", SessionPersistence::none), SshCredentials{}, env);
  ASSERT_TRUE(waitUntil([&] { return session.link().waiting; }));
  EXPECT_EQ(session.state(), LinkState::connecting);
  EXPECT_EQ(session.link().reason, "timeout");
  EXPECT_EQ(session.link().forcedPath, std::nullopt);  // one path: never named
  const Timestamp now = Timestamp::fromDateTime(clock.now());
  EXPECT_EQ(session.link().nextRetryAt, now.addMillis(1500));
  EXPECT_EQ(logged("waiting_network"), QStringList{"waiting_network: timeout · net wifi"});

  for (int step = 1; step < 20; ++step) {
    clock.advance(1500ms);
    const Timestamp next = Timestamp::fromDateTime(clock.now()).addMillis(1500);
    ASSERT_TRUE(waitUntil([&] { return session.link().nextRetryAt == next; })) << step;
  }
  clock.advance(1500ms);  // 30 s: the window has closed
  ASSERT_TRUE(waitUntil([&] { return !logged("attempt_failed").isEmpty(); }, 10s));
  EXPECT_EQ(logged("waiting_network").size(), 1);
  EXPECT_TRUE(logged("attempt_failed").first().startsWith("attempt_failed: timeout · "));
  EXPECT_TRUE(logged("attempt_failed").first().endsWith(" · preflight window"));
  EXPECT_EQ(session.link().attempt, 1);
  EXPECT_FALSE(session.link().waiting);
}

// A session that goes while its path is being probed takes the probe's socket with it at once.
TEST_F(SessionRace, ASessionThatGoesMidProbeLetsGoOfTheProbesSocketAtOnce) {
  const SilentPort silent;
  const int before = openSockets();
  SessionEnvironment env = environment();
  env.singlePathProbeTimeout = 1h;
  ResilientSession& session =
      open(specFor("127.0.0.1", silent.port(), "nobody", SessionPersistence::none), SshCredentials{}, env);
  ASSERT_TRUE(waitUntil([&] { return openSockets() == before + 1; }, 5s));
  ASSERT_EQ(session.connectProgress().probes.size(), 1);
  EXPECT_EQ(session.connectProgress().probes[0].state, PathProbeState::trying);
  sessions.clear();
  EXPECT_TRUE(waitUntil([&] { return openSockets() == before; }, 1s)) << openSockets() - before << " left";
}

}  // namespace
}  // namespace quorindal::test
