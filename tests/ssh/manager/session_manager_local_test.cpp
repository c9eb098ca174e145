// Local terminals through the session manager: real pseudo-terminals, this computer's real tmux
// on a private socket folder, and a local-share publisher that publishes what the test says.
#include "ssh/manager/session_manager_fixture.h"

#include "ssh/session/remote_persistence.h"
#include "support/fake_local_host_publisher.h"
#include "support/private_multiplexer.h"
#include "support/test_pty_spawner.h"
#include "vault/vault_ids.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;
using RP = RemotePersistence;

class SessionManagerLocalTest : public SessionManagerTest {
 protected:
  SessionManagerLocalTest() {
    put(std::make_shared<const HostItem>(kLocalHost, Timestamp::fromDateTime(clock.now()),
                                         HostItem::Fields{.label = "Studio", .address = "127.0.0.1"}));
    pty = &spawner;
    rebuild([this](SessionManagerImpl::Services& services) { services.localShare = &publisher; });
  }

  // A tmux session of the engine on this computer that no terminal shows.
  void leaveLocalSession(const QString& id) {
    ASSERT_EQ(QProcess::execute("/bin/sh", {"-c", RP::tmuxCreate(id, 80, 24)}), 0);
  }
  // The clients tmux reports for a session; -1 when it does not run.
  int clientsOf(const QString& sessionId) {
    for (const RemoteSessionInfo& info : runTask(publisher.listLocalSessions())) {
      if (info.sessionId == sessionId) return info.attachedClients;
    }
    return -1;
  }
  LiveSessionItemPtr recordOf(const QString& sessionId) const {
    for (const LiveSessionItemPtr& record : vault->allOf<LiveSessionItem>()) {
      if (record->sessionId() == sessionId) return record;
    }
    return nullptr;
  }
  std::shared_ptr<LocalTerminalSession> openLocal(std::optional<QString> sessionId = std::nullopt) {
    const auto session = runTask(manager->openLocalTerminal(sessionId), 20s);
    EXPECT_TRUE(waitUntil([&] { return session->state() == LinkState::connected; }, 10s));
    return session;
  }

  const QString kLocalHost = "5d0c1a8e-0f5e-5b37-9d0a-3c1f8e2b7a64";
  PrivateMultiplexer privateSockets;
  QTemporaryDir home;
  TestPtySpawner spawner{testUserShell(home.path())};
  FakeLocalHostPublisher publisher{spawner, nullptr, kLocalHost};
};

TEST_F(SessionManagerLocalTest, ALocalTerminalWaitsForTheMultiplexerAndIsListedUntilItCloses) {
  EXPECT_TRUE(manager->localTerminalSupported());
  EXPECT_FALSE(publisher.multiplexerResolved());
  const auto session = openLocal();
  EXPECT_EQ(publisher.refreshRuns(), 1);
  EXPECT_TRUE(publisher.multiplexerResolved());
  EXPECT_TRUE(session->shareable());
  EXPECT_EQ(manager->sessions().value(), TerminalSessions{session});
  EXPECT_TRUE(waitUntil([&] { return clientsOf(session->sessionId()) == 1; }, 10s));

  runTask(session->terminate(), 20s);
  EXPECT_TRUE(manager->sessions().value().isEmpty());
  EXPECT_TRUE(waitUntil([&] { return clientsOf(session->sessionId()) == -1; }, 10s));
}

TEST_F(SessionManagerLocalTest, KeptLocalSessionsAreFoundReopenedAndEnded) {
  runTask(publisher.refresh());
  publisher.setPublishedHostId(kLocalHost);
  const QString leftOver = QStringLiteral("leftoveraaaa");
  leaveLocalSession(leftOver);

  // Starting a terminal looks for sessions of this computer that no terminal shows.
  const auto first = openLocal();
  EXPECT_TRUE(waitUntil([&] { return recordOf(leftOver) != nullptr; }, 10s));
  ASSERT_TRUE(recordOf(leftOver));
  EXPECT_EQ(recordOf(leftOver)->hostId(), kLocalHost);
  EXPECT_EQ(recordOf(leftOver)->deviceId(), "local");
  EXPECT_EQ(recordOf(leftOver)->title(), "Studio");
  EXPECT_EQ(recordOf(first->sessionId()), nullptr);

  // Reopening a kept record gives a local terminal on that session, titled as the record.
  const auto reopened = runTask(manager->openLiveSession(recordOf(leftOver)->id()), 20s);
  EXPECT_EQ(reopened->id(), "local-" + leftOver);
  EXPECT_EQ(reopened->title(), "Studio");
  EXPECT_TRUE(waitUntil([&] { return clientsOf(leftOver) == 1; }, 10s));
  EXPECT_EQ(runTask(manager->openLiveSession(recordOf(leftOver)->id())), reopened);

  // Ending the record of an open terminal terminates the terminal.
  EXPECT_EQ(runTask(manager->terminateKeptSession(recordOf(leftOver)->id()), 20s), KeptTerminateOutcome::killed);
  EXPECT_EQ(reopened->state(), LinkState::closed);
  EXPECT_TRUE(waitUntil([&] { return clientsOf(leftOver) == -1; }, 10s));
  settle();
  EXPECT_EQ(recordOf(leftOver), nullptr);

  // A kept session another terminal of this computer uses stays; alone, it is killed.
  const QString id = first->sessionId();
  runTask(first->close(), 20s);
  settle();
  ASSERT_TRUE(recordOf(id));
  const QString keptId = recordOf(id)->id();
  const std::shared_ptr<PtyProcess> other =
      runTask(spawner.spawn(80, publisher.localMultiplexer()->attachCommand(id, 80, 24, spawner.shell()), 24));
  ASSERT_TRUE(waitUntil([&] { return clientsOf(id) == 1; }, 10s));
  EXPECT_EQ(runTask(manager->terminateKeptSession(keptId), 20s), KeptTerminateOutcome::attachedElsewhere);
  EXPECT_TRUE(recordOf(id));
  other->kill(SIGHUP);
  ASSERT_TRUE(waitUntil([&] { return clientsOf(id) == 0; }, 10s));
  EXPECT_EQ(runTask(manager->terminateKeptSession(keptId), 20s), KeptTerminateOutcome::killed);
  EXPECT_EQ(clientsOf(id), -1);
  settle();
  EXPECT_EQ(recordOf(id), nullptr);
}

TEST_F(SessionManagerLocalTest, EndingAKeptLocalSessionWhileTheManagerGoesTouchesNothingOfIt) {
  struct Case {
    const char* name;
    bool shown;  // a terminal of this device shows the session
    KeptTerminateOutcome outcome;
    int clients;  // of the session afterwards: -1 when it no longer runs
  };
  // Shown: the terminal ends. Not shown: the manager went before anything was ended.
  const QList<Case> cases = {{"shown", true, KeptTerminateOutcome::killed, -1},
                             {"kept", false, KeptTerminateOutcome::unreachable, 0}};
  runTask(publisher.refresh());
  for (const Case& c : cases) {
    if (!manager) rebuild([this](SessionManagerImpl::Services& services) { services.localShare = &publisher; });
    const QString id = c.shown ? QStringLiteral("goingshownaa") : QStringLiteral("goingkeptaaa");
    leaveLocalSession(id);
    const QString record = VaultIds::random();
    put(std::make_shared<const LiveSessionItem>(
        record, Timestamp::fromDateTime(clock.now()),
        LiveSessionItem::Fields{.hostId = kLocalHost,
                                .sessionId = id,
                                .deviceId = "local",
                                .startedAt = Timestamp::fromDateTime(clock.now()),
                                .lastSeenAt = Timestamp::fromDateTime(clock.now()),
                                .detachedAt = Timestamp::fromDateTime(clock.now())}));
    std::shared_ptr<LocalTerminalSession> terminal;
    if (c.shown) {
      terminal = std::dynamic_pointer_cast<LocalTerminalSession>(runTask(manager->openLiveSession(record), 20s));
      ASSERT_TRUE(terminal) << c.name;
      ASSERT_TRUE(waitUntil([&] { return clientsOf(id) == 1; }, 10s)) << c.name;
    }
    QCoro::Task<KeptTerminateOutcome> ending = manager->terminateKeptSession(record);
    manager.reset();  // the engine resets or shuts down while the session ends

    EXPECT_EQ(runTask(std::move(ending), 20s), c.outcome) << c.name;
    if (terminal) {
      EXPECT_EQ(terminal->state(), LinkState::closed) << c.name;
    }
    EXPECT_TRUE(waitUntil([&] { return clientsOf(id) == c.clients; }, 10s)) << c.name;
    settle();
    EXPECT_TRUE(recordOf(id)) << c.name;
    runTask(vault->remove(record));
  }
}

}  // namespace
}  // namespace quorindal::test
