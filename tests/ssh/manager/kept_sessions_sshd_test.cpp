// Kept sessions on a real host: listing the engine's tmux and screen sessions across sockets,
// and ending a kept session there with each outcome.
#include "ssh/manager/sshd_vault_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include "ssh/manager/kept_sessions.h"
#include "ssh/session/remote_persistence.h"
#include "ssh/session/vault_live_session_store.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// The ids sort in the order in which they are declared, and the listing test expects them in that
// order.
const QString kAlpha = QStringLiteral("alphaaaaaaaa");
const QString kBravo = QStringLiteral("bravoaaaaaaa");
const QString kCharlie = QStringLiteral("charlieaaaaa");

class KeptSessionsSshdTest : public SshdVaultTest {
 protected:
  // Starts a detached session with a direct command on the server, so the setup does not depend on
  // the code under test. The assertion returns from this helper alone; the calling test goes on.
  void tmuxOn(const QString& socket, const QString& id) {
    const QString command =
        RemotePersistence::tmuxBaseFor(socket) + " new-session -d -s " + RemotePersistence::sessionName(id);
    ASSERT_EQ(sshd.runAsUser(command).exitCode, 0) << command.toStdString();
  }
  // Asks the server itself and goes by the exit code, so the checks do not rely on what
  // KeptSessions reports.
  bool tmuxHas(const QString& socket, const QString& id) const {
    return sshd.runAsUser(RemotePersistence::tmuxHasSession(id, socket)).exitCode == 0;
  }
  bool screenHas(const QString& id) const {
    return sshd.runAsUser(RemotePersistence::screenHasSession(id)).exitCode == 0;
  }

  // The returned function holds a reference to the transport, which has to outlive it and any task
  // it started.
  RemoteExec execOn(SshTransport& transport) {
    return [&transport](QString command, std::chrono::milliseconds limit) {
      return transport.exec(std::move(command), std::nullopt, limit);
    };
  }

  // Each call makes a new item id, so one session can have several records. The detached time is
  // what marks a record as kept.
  LiveSessionItemPtr keptRecord(const QString& sessionId, SessionPersistence persistence) {
    const Timestamp now = Timestamp::fromDateTime(clock.now());
    auto item = std::make_shared<const LiveSessionItem>(VaultIds::random(), now,
                                                        LiveSessionItem::Fields{.hostId = "host-1",
                                                                                .sessionId = sessionId,
                                                                                .persistence = persistence,
                                                                                .deviceId = "local",
                                                                                .deviceName = "Laptop",
                                                                                .title = "web",
                                                                                .startedAt = now,
                                                                                .lastSeenAt = now,
                                                                                .detachedAt = now});
    put(item);
    return item;
  }

  // The outer limit of 30 s is well above the 5 s given to the call, so a slow host shows up as an
  // outcome and not as a test that ran out of time.
  KeptTerminateOutcome terminate(LiveSessionItemPtr record) {
    return runTask(kept.terminateOnHost(record, target(), password(), connector, pins, 5s), 30s);
  }

  int records() const { return int(vault->allOf<LiveSessionItem>().size()); }

  Notifier<bool> signedIn{false};
  // The store has no device id and is signed out, so ending a kept session has to work without an
  // account.
  VaultLiveSessionStore store{signedIn, [] { return std::nullopt; }, QStringLiteral("Laptop"), *vault};
  KeptSessions kept{*vault, store, *log, clock};
  SshClientConnector connector{nullptr};
};

TEST_F(KeptSessionsSshdTest, ListsEachEngineSessionOnceAcrossTheTmuxSockets) {
  // Five sessions under three ids: alpha and bravo each run on two sockets and must still be
  // listed once.
  tmuxOn("quorindal", kAlpha);
  tmuxOn("mirabelt", kBravo);
  tmuxOn("mirabelt", kAlpha);
  tmuxOn("pellacor", kBravo);
  tmuxOn("pellacor", kCharlie);
  // A session of the user's own. Its name does not have the engine's form, so it must stay out of
  // the list.
  ASSERT_EQ(sshd.runAsUser(RemotePersistence::tmuxBaseFor("quorindal") + " new-session -d -s work").exitCode, 0);

  const auto transport = connectTo(sshd, passwordOf(sshd));
  const auto found = runTask(KeptSessions::listOnHost(execOn(*transport), /*screen=*/false), 30s);
  // The result can be empty, so it is checked before it is read.
  ASSERT_TRUE(found);
  QStringList ids;
  for (const RemoteSessionInfo& session : *found) ids << session.sessionId;
  EXPECT_EQ(ids, QStringList({kAlpha, kBravo, kCharlie}));

  // Bravo also runs under tmux on two sockets, yet the screen listing has to return it once, since
  // it looks at screen alone.
  ASSERT_EQ(sshd.runAsUser("screen -dmS " + RemotePersistence::sessionName(kBravo)).exitCode, 0);
  const auto screens = runTask(KeptSessions::listOnHost(execOn(*transport), /*screen=*/true), 30s);
  ASSERT_TRUE(screens);
  ASSERT_EQ(screens->size(), 1);
  EXPECT_EQ(screens->first().sessionId, kBravo);
}

TEST_F(KeptSessionsSshdTest, TerminatingEndsTheSessionOnItsHostAndForgetsItsRecords) {
  pinServerKey();
  struct Case {
    const char* name;
    SessionPersistence persistence;
    std::function<void()> setUp;
    std::function<bool()> stillRuns;
  };
  // The second row puts the session on another socket than the first, so ending it must search the
  // sockets and not just the one that the first row uses.
  const QList<Case> cases = {
      {"tmux", SessionPersistence::tmux, [&] { tmuxOn("quorindal", kAlpha); },
       [&] { return tmuxHas("quorindal", kAlpha); }},
      {"tmux on an earlier socket", SessionPersistence::tmux, [&] { tmuxOn("pellacor", kAlpha); },
       [&] { return tmuxHas("pellacor", kAlpha); }},
      {"screen", SessionPersistence::screen,
       [&] { ASSERT_EQ(sshd.runAsUser("screen -dmS " + RemotePersistence::sessionName(kAlpha)).exitCode, 0); },
       [&] { return screenHas(kAlpha); }},
  };
  // Each row can use alpha again because the row before it has ended that session.
  for (const Case& c : cases) {
    // The log is compared as a whole list below, so entries of the previous row have to go first.
    runTask(log->clear());
    c.setUp();
    const LiveSessionItemPtr record = keptRecord(kAlpha, c.persistence);
    keptRecord(kAlpha, c.persistence);  // a second record of the same session goes too

    EXPECT_EQ(terminate(record), KeptTerminateOutcome::killed) << c.name;
    // The session may take a moment to disappear after the command that ends it, so this waits and
    // does not check once.
    EXPECT_TRUE(waitUntil([&] { return !c.stillRuns(); }, 5s)) << c.name;
    EXPECT_EQ(records(), 0) << c.name;
    // Two records were removed, but one session was ended, so there is a single entry.
    EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: terminate_kept: killed"}) << c.name;

    // Ending it again finds nothing and says so.
    EXPECT_EQ(terminate(keptRecord(kAlpha, c.persistence)), KeptTerminateOutcome::gone) << c.name;
    // A session that is already gone takes its record with it as well; otherwise the record would
    // stay listed with nothing behind it.
    EXPECT_EQ(records(), 0) << c.name;
  }
}

TEST_F(KeptSessionsSshdTest, ASessionAnotherClientUsesIsLeftRunningWithItsRecord) {
  pinServerKey();
  tmuxOn("quorindal", kAlpha);
  const auto transport = connectTo(sshd, passwordOf(sshd));
  // Held until the end of the test so that a client stays attached to the session.
  const auto client = runTask(transport->openShell(80, 24, RemotePersistence::tmuxAttach(kAlpha, false)), 30s);
  // Opening the shell does not mean that tmux has registered the client yet. Without this wait the
  // session could look unused and be ended.
  ASSERT_TRUE(waitUntil(
      [&] { return !sshd.runAsUser(RemotePersistence::tmuxListClients(kAlpha)).out.trimmed().isEmpty(); }, 10s));

  EXPECT_EQ(terminate(keptRecord(kAlpha, SessionPersistence::tmux)), KeptTerminateOutcome::attachedElsewhere);
  EXPECT_TRUE(tmuxHas("quorindal", kAlpha));
  EXPECT_EQ(records(), 1);
  EXPECT_EQ(logged("disconnected"), QStringList{"disconnected: terminate_kept: attachedElsewhere"});
}

TEST_F(KeptSessionsSshdTest, AHostWithoutAPinnedKeyIsUnreachableAndLogged) {
  // No key is pinned in this test, so the connection is refused before any command can reach the
  // session.
  tmuxOn("quorindal", kAlpha);
  EXPECT_EQ(terminate(keptRecord(kAlpha, SessionPersistence::tmux)), KeptTerminateOutcome::unreachable);
  EXPECT_TRUE(tmuxHas("quorindal", kAlpha));
  EXPECT_EQ(records(), 1);
  // The outcome just says unreachable; the exact reason is found in the log.
  EXPECT_EQ(logged("failed"), QStringList{"failed: terminate_kept: hostKeyRejected"});
  EXPECT_EQ(log->recent().first().endpoint, target().endpoint.toString());
}

TEST_F(KeptSessionsSshdTest, AnOwnerGoneWhileConnectingIsNeverTouchedAndTheSessionStays) {
  struct Case {
    const char* name;
    bool pinned;  // the connection succeeds and would go on to end the session, or fails and would log
  };
  // The refused row has to come first: once the key is pinned it stays pinned for the rows that
  // follow.
  const QList<Case> cases = {{"refused", false}, {"connected", true}};
  tmuxOn("quorindal", kAlpha);
  for (const Case& c : cases) {
    if (c.pinned) pinServerKey();
    const LiveSessionItemPtr record = keptRecord(kAlpha, SessionPersistence::tmux);
    // A second instance over the same vault and store, so it can be destroyed while the fixture's
    // own stays in place.
    auto owner = std::make_unique<KeptSessions>(*vault, store, *log, clock);
    // A QCoro task starts running when it is called, so the connection is already under way when
    // the owner is destroyed.
    QCoro::Task<KeptTerminateOutcome> terminating =
        owner->terminateOnHost(record, target(), password(), connector, pins, 5s);
    owner.reset();  // the manager goes (engine reset, shutdown) while the connection is made

    // Both rows expect the same outcome, even the one whose connection succeeds: without its owner
    // the task has to stop before it ends the session.
    EXPECT_EQ(runTask(std::move(terminating), 30s), KeptTerminateOutcome::unreachable) << c.name;
    // Gives leftover work a chance to run, because the checks below are about things that must not
    // happen.
    settle();
    EXPECT_TRUE(tmuxHas("quorindal", kAlpha)) << c.name;
    EXPECT_EQ(records(), 1) << c.name;
    EXPECT_TRUE(logged("disconnected").isEmpty()) << c.name;
    EXPECT_TRUE(logged("failed").isEmpty()) << c.name;
    // Removes the row's record, so that the next row again expects a count of one.
    for (const auto& item : vault->allOf<LiveSessionItem>()) runTask(vault->remove(item->id()));
  }
}

}  // namespace
}  // namespace quorindal::test
