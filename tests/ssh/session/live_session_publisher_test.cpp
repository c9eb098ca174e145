/*
 * Tests how a running session is recorded in the vault so that other devices can show it. The
 * fixture feeds a publisher through callbacks that read a changeable state, and through a store
 * built on a test vault, a sign-in flag and a device id. Publishing writes or refreshes one
 * record, the heartbeat renews its last-seen time, and closing either removes the record or leaves
 * it marked as detached. Time comes from a manual clock, so a test advances it and then reads the
 * records back. The last test takes the store away while the publisher still lives.
 */
#include "ssh/session/live_session_publisher.h"
#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/vault_live_session_store.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const QString kThisDevice = QStringLiteral("device-this");
const QString kSessionId = QStringLiteral("abcdefgh2345");

// The session as the publisher reads it; the test changes it at will.
struct FakeSessionState {
  bool closed = false;
  bool connected = true;
  ActivePersistence persistence = ActivePersistence::tmux;
  std::optional<QString> customName;
  QStringList links;
  bool multiPath = false;
  std::optional<HostPath> lastPath;
};

class LiveSessionPublisherTest : public SessionVaultTest {
 protected:
  // The callbacks capture the fixture and read state at the moment they are called, so a test can
  // change a field after the publisher exists. Without a host id the session counts as a direct
  // address.
  LiveSessionPublisher::Session session(std::optional<QString> hostId = QStringLiteral("host-1"),
                                        bool deviceHost = false) {
    return {.hostId = hostId,
            .sessionId = kSessionId,
            .label = QStringLiteral("web"),
            .deviceHost = deviceHost,
            .isClosed = [this] { return state.closed; },
            .isConnected = [this] { return state.connected; },
            .persistence = [this] { return state.persistence; },
            .title = [this] { return state.customName.value_or(QStringLiteral("web")); },
            .customName = [this] { return state.customName; },
            .linkAliases = [this] { return state.links; },
            .isMultiPath = [this] { return state.multiPath; },
            .lastConnectedPath = [this] { return state.lastPath; }};
  }

  std::unique_ptr<LiveSessionPublisher> publisher(std::optional<QString> liveItemId = std::nullopt) {
    return std::make_unique<LiveSessionPublisher>(store, clock, session(), liveItemId);
  }

  QList<LiveSessionItemPtr> records() const { return vault->allOf<LiveSessionItem>(); }

  // The size check does not stop the test; the null return keeps first() from being called on an
  // empty list.
  LiveSessionItemPtr onlyRecord() const {
    const auto all = records();
    EXPECT_EQ(all.size(), 1);
    return all.isEmpty() ? nullptr : all.first();
  }

  // Another device's record of the same session.
  LiveSessionItemPtr elsewhere(const QString& deviceId, const QString& name, qint64 secondsAgo, bool kept = false,
                               const QString& sessionId = kSessionId) {
    // One reading of the clock serves every timestamp, so the ages are exact relative to each
    // other. A kept record gets the same time for last seen and detached: 190 seconds ago gives
    // both as now - 190.
    const Timestamp now = Timestamp::fromDateTime(clock.now());
    auto item = std::make_shared<const LiveSessionItem>(
        VaultIds::random(), now,
        LiveSessionItem::Fields{.hostId = "host-1",
                                .sessionId = sessionId,
                                .deviceId = deviceId,
                                .deviceName = name,
                                .title = "web",
                                .startedAt = now.addSecs(-3600),
                                .lastSeenAt = now.addSecs(-secondsAgo),
                                .detachedAt = kept ? std::optional(now.addSecs(-secondsAgo)) : std::nullopt});
    put(item);
    return item;
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // The sign-in flag and device id come before the store because the store is built from the flag
  // and calls back for the id; members are destroyed in reverse, so the store goes first.
  Notifier<bool> signedIn{true};
  std::optional<QString> deviceId = kThisDevice;
  VaultLiveSessionStore store{signedIn, [this] { return deviceId; }, QStringLiteral("MacBook"), *vault};
  FakeSessionState state;
};

TEST_F(LiveSessionPublisherTest, StoreIsAvailableOnlyWithAnUnlockedVaultASignedInAccountAndADeviceId) {
  // Four changes are expected below: two sign-in flips, the stored record and the lock. Resetting
  // deviceId is a plain assignment that notifies nobody.
  QSignalSpy changes(&store, &LiveSessionStore::changed);
  EXPECT_TRUE(store.available());
  EXPECT_TRUE(store.canRecordKept());
  EXPECT_EQ(store.keptDeviceId(), kThisDevice);

  signedIn.set(false);
  EXPECT_FALSE(store.available());
  // Writing a kept record needs the unlocked vault but no account, so signing out does not take it
  // away.
  EXPECT_TRUE(store.canRecordKept());
  signedIn.set(true);

  deviceId.reset();
  EXPECT_FALSE(store.available());
  EXPECT_EQ(store.deviceId(), "");
  // Kept records still need an owner when there is no device id, and local takes that place.
  EXPECT_EQ(store.keptDeviceId(), "local");
  deviceId = kThisDevice;

  const LiveSessionItemPtr record = elsewhere("device-other", "Desk", 10);
  EXPECT_EQ(store.all().size(), 1);
  lockVault();
  EXPECT_FALSE(store.available());
  EXPECT_FALSE(store.canRecordKept());
  EXPECT_TRUE(store.all().isEmpty());
  EXPECT_THROW(runTask(store.upsert(record)), VaultException);

  // Account, vault revision and vault status changes were all told.
  EXPECT_GE(changes.size(), 4);
}

TEST_F(LiveSessionPublisherTest, PublishesTheRunningSessionWithEveryField) {
  state.customName = "prod web";
  state.links = {"db", "cache"};
  clock.advance(3s);
  const auto live = publisher();
  live->publish();

  const LiveSessionItemPtr record = onlyRecord();
  ASSERT_TRUE(record);
  EXPECT_EQ(live->recordId(), record->id());
  EXPECT_TRUE(live->published());
  EXPECT_EQ(record->hostId(), "host-1");
  EXPECT_EQ(record->sessionId(), kSessionId);
  EXPECT_EQ(record->persistence(), SessionPersistence::tmux);
  EXPECT_EQ(record->deviceId(), kThisDevice);
  EXPECT_EQ(record->deviceName(), "MacBook");
  EXPECT_EQ(record->title(), "prod web");
  EXPECT_EQ(record->startedAt(), now());
  EXPECT_EQ(record->lastSeenAt(), now());
  EXPECT_EQ(record->links(), (QStringList{"db", "cache"}));
  EXPECT_EQ(record->address(), std::nullopt);  // a single-path host
  EXPECT_EQ(record->detachedAt(), std::nullopt);

  // Later publishes refresh the same record and keep its start.
  const Timestamp started = now();
  clock.advance(20s);
  // An address is written for a host with several paths, as host and port of the path last
  // connected.
  state.multiPath = true;
  state.lastPath = HostPath("home", "nas.local", 2222);
  live->publish();
  const LiveSessionItemPtr again = onlyRecord();
  EXPECT_EQ(again->id(), record->id());
  EXPECT_EQ(again->startedAt(), started);
  EXPECT_EQ(again->lastSeenAt(), now());
  EXPECT_EQ(again->address(), "nas.local:2222");
}

TEST_F(LiveSessionPublisherTest, OnlySessionsWorthOfferingArePublished) {
  struct Case {
    const char* name;
    std::optional<QString> hostId;
    ActivePersistence persistence;
    bool deviceHost;
    bool signedIn;
    std::optional<SessionPersistence> published;
  };
  // A saved host with tmux or screen is enough; without a multiplexer the host must be an own
  // computer. Unknown persistence is held back even there, and a missing host id or account rules
  // out a session that would otherwise qualify.
  const Case cases[] = {
      {"tmux", "host-1", ActivePersistence::tmux, false, true, SessionPersistence::tmux},
      {"screen", "host-1", ActivePersistence::screen, false, true, SessionPersistence::screen},
      {"no multiplexer", "host-1", ActivePersistence::none, false, true, std::nullopt},
      {"no multiplexer on an own computer", "host-1", ActivePersistence::none, true, true, SessionPersistence::none},
      {"not detected yet", "host-1", ActivePersistence::unknown, true, true, std::nullopt},
      {"direct address", std::nullopt, ActivePersistence::tmux, false, true, std::nullopt},
      {"signed out", "host-1", ActivePersistence::tmux, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row counts records from nothing, so the row before is cleared first; records() returns
    // its own list, which the removals do not disturb.
    for (const LiveSessionItemPtr& item : records()) runTask(vault->remove(item->id()));
    state.persistence = c.persistence;
    signedIn.set(c.signedIn);
    LiveSessionPublisher live(store, clock, session(c.hostId, c.deviceHost));
    live.publish();
    EXPECT_EQ(live.published(), c.published.has_value());
    const auto all = records();
    ASSERT_EQ(all.size(), c.published ? 1 : 0);
    if (c.published) {
      EXPECT_EQ(all[0]->persistence(), *c.published);
    }
  }
}

TEST_F(LiveSessionPublisherTest, HeartbeatRefreshesEveryMinuteFromTheFirstAttachOn) {
  const auto live = publisher();
  live->publish();
  const Timestamp started = now();
  live->startHeartbeat();
  clock.advance(30s);
  live->startHeartbeat();  // a reconnection: the running heartbeat goes on
  // 30 + 30 seconds completes the first minute. Had the second start reset the interval, the beat
  // would come at 90 and last seen would still be the start.
  clock.advance(30s);
  EXPECT_EQ(onlyRecord()->lastSeenAt(), started.addSecs(60));
  // 59 seconds stop one short of the second beat: 119 leaves the record at 60, 120 moves it.
  clock.advance(59s);
  EXPECT_EQ(onlyRecord()->lastSeenAt(), started.addSecs(60));
  clock.advance(1s);
  EXPECT_EQ(onlyRecord()->lastSeenAt(), started.addSecs(120));

  // It goes on while the session reconnects, and stops with the record.
  state.connected = false;
  clock.advance(60s);
  EXPECT_EQ(onlyRecord()->lastSeenAt(), started.addSecs(180));
  // Removing also ends the heartbeat; otherwise a later beat could write the record back, and the
  // five minutes below leave room for five of them.
  live->remove();
  settle();
  EXPECT_TRUE(records().isEmpty());
  EXPECT_FALSE(live->heartbeatRunning());
  clock.advance(5min);
  EXPECT_TRUE(records().isEmpty());
}

TEST_F(LiveSessionPublisherTest, AlsoOpenOnListsOtherDevicesSeenWithinThreeMinutesOrKeptThere) {
  // The limit is 180 seconds: 170 counts, 190 counts only when the session was kept there. The two
  // Laptops that qualify collapse into one name, this device and the other session id are left
  // out, and the names come sorted.
  elsewhere("device-a", "Studio", 170);
  elsewhere("device-b", "Laptop", 190);
  elsewhere("device-c", "Laptop", 190, /*kept=*/true);
  elsewhere("device-d", "Laptop", 5);  // a second device of the same name
  elsewhere(kThisDevice, "MacBook", 5);
  elsewhere("device-e", "Phone", 5, false, "zzzzzzzz2222");  // another session
  const auto live = publisher();
  EXPECT_EQ(live->alsoOpenOn().value(), (QStringList{"Laptop", "Studio"}));

  // Ages move on with the clock, seen at the next store change.
  clock.advance(11s);
  // Studio is now 181 seconds old and drops out, while Laptop stays through its kept record and
  // the one 16 seconds old. Storing the Attic record is what triggers the recount.
  elsewhere("device-f", "Attic", 0);
  EXPECT_EQ(live->alsoOpenOn().value(), (QStringList{"Attic", "Laptop"}));

  // Signed out: nobody is shown.
  signedIn.set(false);
  EXPECT_TRUE(live->alsoOpenOn().value().isEmpty());
}

TEST_F(LiveSessionPublisherTest, ComingBackToAnAvailableStorePublishesAConnectedSessionAtOnce) {
  signedIn.set(false);
  const auto live = publisher();
  live->publish();
  EXPECT_TRUE(records().isEmpty());

  signedIn.set(true);  // the user signs in
  // No publish() comes in between: the store's change makes the publisher write by itself because
  // the session is connected.
  ASSERT_EQ(records().size(), 1);
  const QString id = onlyRecord()->id();
  EXPECT_TRUE(live->published());

  signedIn.set(false);
  // The published flag falls with the sign-out, but the publisher remembers the record id, so the
  // next sign-in refreshes that record rather than adding another.
  EXPECT_FALSE(live->published());
  signedIn.set(true);
  EXPECT_EQ(onlyRecord()->id(), id);

  // A session that is not connected waits for its next status.
  signedIn.set(false);
  state.connected = false;
  signedIn.set(true);
  EXPECT_FALSE(live->published());
}

TEST_F(LiveSessionPublisherTest, RepublishesAfterARenameOrLinkChangeOnlyWhenPublishedAndConnected) {
  const auto live = publisher();
  live->republish();
  EXPECT_TRUE(records().isEmpty());

  live->publish();
  state.links = {"db"};
  live->republish();
  EXPECT_EQ(onlyRecord()->links(), QStringList{"db"});

  state.connected = false;
  state.links = {};
  // The emptied links are not written while disconnected, so the record still says db.
  live->republish();
  EXPECT_EQ(onlyRecord()->links(), QStringList{"db"});
}

TEST_F(LiveSessionPublisherTest, KeepingWritesADetachedRecordUnlessAnotherDeviceStillShowsTheSession) {
  const auto live = publisher();
  clock.advance(1s);
  live->publish();
  const LiveSessionItemPtr open = onlyRecord();
  state.multiPath = true;
  state.lastPath = HostPath("office", "203.0.113.7", 22);
  live->publish();
  // No heartbeat was started, so last seen stays at the publish time and the 90 seconds tell it
  // apart from the detach time.
  clock.advance(90s);
  state.customName = "build box";
  live->keep();

  const LiveSessionItemPtr kept = onlyRecord();
  EXPECT_EQ(kept->id(), open->id());
  EXPECT_EQ(kept->detachedAt(), now());
  EXPECT_EQ(kept->startedAt(), open->startedAt());
  EXPECT_EQ(kept->lastSeenAt(), open->lastSeenAt());  // the last heartbeat, not the close
  EXPECT_EQ(kept->address(), "203.0.113.7:22");
  EXPECT_EQ(kept->title(), "build box");
  EXPECT_EQ(kept->deviceId(), kThisDevice);
  EXPECT_TRUE(kept->links().isEmpty());
  EXPECT_FALSE(live->published());
  EXPECT_FALSE(live->recordId());

  // The kept record is this session's no more: store changes publish nothing.
  signedIn.set(false);
  signedIn.set(true);
  // The clock has not moved, so the sign is detachedAt itself: a publish would have written the
  // record without it.
  EXPECT_EQ(onlyRecord()->detachedAt(), now());
}

TEST_F(LiveSessionPublisherTest, KeepingWhileAnotherDeviceHasTheSessionOpenDeletesThisDevicesRecord) {
  // 30 seconds ago is within the three minutes, so Studio counts as still showing the session, and
  // keep() removes this device's record instead of marking it.
  const LiveSessionItemPtr other = elsewhere("device-a", "Studio", 30);
  const auto live = publisher();
  live->publish();
  ASSERT_EQ(records().size(), 2);
  live->keep();
  settle();
  ASSERT_EQ(records().size(), 1);
  EXPECT_EQ(records()[0]->id(), other->id());
}

TEST_F(LiveSessionPublisherTest, KeepingWithoutAnAccountMarksTheRecordAsThisDevicesLocalOne) {
  signedIn.set(false);
  deviceId.reset();
  state.persistence = ActivePersistence::screen;
  const auto live = publisher();
  // Without an account the store is not available and publishing writes nothing; keep() then has
  // to build the whole record itself, start time included.
  live->publish();
  EXPECT_TRUE(records().isEmpty());
  live->keep();

  const LiveSessionItemPtr kept = onlyRecord();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->deviceId(), "local");
  EXPECT_EQ(kept->persistence(), SessionPersistence::screen);
  EXPECT_EQ(kept->title(), "web");
  EXPECT_EQ(kept->startedAt(), now());
  EXPECT_EQ(kept->detachedAt(), now());
  EXPECT_EQ(kept->address(), std::nullopt);
}

TEST_F(LiveSessionPublisherTest, KeepingNeedsAHostAMultiplexerAndAnUnlockedVault) {
  {
    LiveSessionPublisher direct(store, clock, session(std::nullopt));
    direct.keep();
  }
  state.persistence = ActivePersistence::none;
  {
    LiveSessionPublisher plain(store, clock, session("host-1", /*deviceHost=*/true));
    plain.publish();
    ASSERT_EQ(records().size(), 1);
    plain.keep();  // nothing to keep on the host: the record goes
  }
  settle();
  EXPECT_TRUE(records().isEmpty());

  // A vault locked at close: nothing can be written, and the failed delete is no error.
  state.persistence = ActivePersistence::tmux;
  const auto live = publisher();
  live->publish();
  // The record must be in the vault before the lock, or the last check would find none.
  settle();
  lockVault();
  live->keep();
  unlockVault();
  ASSERT_EQ(records().size(), 1);
  EXPECT_EQ(records()[0]->detachedAt(), std::nullopt);
}

TEST_F(LiveSessionPublisherTest, ATakenOverKeptRecordIsReplacedNotDuplicated) {
  // Last seen 4000 seconds ago and detached, under this device's id. Passing the record's id to
  // the publisher makes the first publish overwrite it, which clears detachedAt.
  const LiveSessionItemPtr keptBefore = elsewhere(kThisDevice, "MacBook", 4000, /*kept=*/true);
  const auto live = publisher(keptBefore->id());
  live->publish();
  const LiveSessionItemPtr record = onlyRecord();
  EXPECT_EQ(record->id(), keptBefore->id());
  EXPECT_EQ(record->detachedAt(), std::nullopt);
  EXPECT_EQ(record->lastSeenAt(), now());

  // Its shell exits: the record goes.
  live->remove();
  settle();
  EXPECT_TRUE(records().isEmpty());
}

TEST_F(LiveSessionPublisherTest, AStoreThatWentIsNeitherReadNorWritten) {
  // The session manager, and its store with it, went while the session was still closing.
  struct Case {
    const char* name;
    std::function<void(LiveSessionPublisher&)> act;
  };
  // Each entry acts on the publisher after its store is gone; heartbeat ignores its argument and
  // moves the clock by one interval so that the running timer comes due.
  const QList<Case> cases = {
      {"keep", [](LiveSessionPublisher& live) { live.keep(); }},
      {"remove", [](LiveSessionPublisher& live) { live.remove(); }},
      {"publish", [](LiveSessionPublisher& live) { live.publish(); }},
      {"republish", [](LiveSessionPublisher& live) { live.republish(); }},
      {"also open on", [](LiveSessionPublisher& live) { live.refreshAlsoOpenOn(); }},
      {"heartbeat", [this](LiveSessionPublisher&) { clock.advance(LiveSessionPublisher::kHeartbeatInterval); }},
  };
  for (const Case& c : cases) {
    // A store per case, apart from the fixture's, so that it can be destroyed while the publisher
    // built on it lives on.
    auto going = std::make_unique<VaultLiveSessionStore>(
        signedIn, [this] { return deviceId; }, "MacBook", *vault);
    LiveSessionPublisher live(*going, clock, session());
    live.publish();
    live.startHeartbeat();
    settle();
    const LiveSessionItemPtr published = onlyRecord();
    ASSERT_TRUE(published) << c.name;
    going.reset();
    // One second on, so that a write by mistake would show as a later last-seen time.
    clock.advance(1s);

    c.act(live);
    settle();
    const LiveSessionItemPtr left = onlyRecord();
    ASSERT_TRUE(left) << c.name;
    EXPECT_EQ(left->lastSeenAt(), published->lastSeenAt()) << c.name;
    EXPECT_EQ(left->detachedAt(), std::nullopt) << c.name;
    EXPECT_TRUE(live.alsoOpenOn().value().isEmpty()) << c.name;
    runTask(vault->remove(left->id()));
  }
}

}  // namespace
}  // namespace quorindal::test
