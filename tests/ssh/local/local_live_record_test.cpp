/*
 * Drives the record that tells other devices a terminal of this computer is open or kept, and
 * reads the result back from the fixture's vault. The record sees the terminal through callbacks
 * over one TerminalState, and the account through the store built on signedIn and deviceId, so a
 * test changes these and then calls the record. Writes land later, which is why items are read
 * through records(), which settles first. The manual clock drives both the heartbeat and the age
 * of the items. The last two tests destroy the store before the record to show that the record
 * then leaves the vault alone.
 */
#include "ssh/local/local_live_record.h"
#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/slow_deleting_live_session_store.h"
#include "ssh/session/vault_live_session_store.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const QString kLocalThisDevice = QStringLiteral("device-this");
const QString kLocalSessionId = QStringLiteral("abcdefgh2345");
const QString kLocalHost = QStringLiteral("local-host-id");

// The terminal as the record reads it; the test changes it at will.
struct TerminalState {
  // Copied when record() is called, unlike the fields below, which are read through callbacks at
  // the time of use. A test must set it before it makes the record.
  ActivePersistence multiplexer = ActivePersistence::tmux;
  std::optional<QString> hostId = kLocalHost;
  bool closed = false;
  bool connected = true;
  QString title = QStringLiteral("This device");
};

class LocalLiveRecordTest : public SessionVaultTest {
 protected:
  // The callbacks point into this fixture, so the record sees later changes of state without being
  // told. A null store stands for a computer that isn't shared.
  std::unique_ptr<LocalLiveRecord> record(LiveSessionStore* store) {
    return std::make_unique<LocalLiveRecord>(
        store, clock,
        LocalLiveRecord::Terminal{.sessionId = kLocalSessionId,
                                  .multiplexer = state.multiplexer,
                                  .publishedHostId = [this] { return state.hostId; },
                                  .isClosed = [this] { return state.closed; },
                                  .isConnected = [this] { return state.connected; },
                                  .title = [this] { return state.title; }});
  }
  std::unique_ptr<LocalLiveRecord> record() { return record(&liveSessions); }

  // Every write started so far has landed.
  QList<LiveSessionItemPtr> records() {
    settle();
    return vault->allOf<LiveSessionItem>();
  }
  // Gives null when the vault holds no record, since a failed EXPECT doesn't end the test.
  LiveSessionItemPtr onlyRecord() {
    const auto all = records();
    EXPECT_EQ(all.size(), 1);
    return all.isEmpty() ? nullptr : all.first();
  }
  void clearRecords() {
    for (const LiveSessionItemPtr& item : records()) runTask(vault->remove(item->id()));
  }

  // A record of this session (or another one) made by some device.
  LiveSessionItemPtr recordOf(const QString& deviceId, const QString& name, qint64 secondsAgo, bool kept = false,
                              const QString& sessionId = kLocalSessionId) {
    // With 600 s the item was last seen ten minutes ago and started an hour before that. A kept
    // one was detached at the moment it was last seen.
    const Timestamp at = now().addSecs(-secondsAgo);
    auto item = std::make_shared<const LiveSessionItem>(
        VaultIds::random(), at,
        LiveSessionItem::Fields{.hostId = kLocalHost,
                                .sessionId = sessionId,
                                .deviceId = deviceId,
                                .deviceName = name,
                                .title = "old title",
                                .startedAt = at.addSecs(-3600),
                                .lastSeenAt = at,
                                .detachedAt = kept ? std::optional(at) : std::nullopt});
    put(item);
    return item;
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  Notifier<bool> signedIn{true};
  std::optional<QString> deviceId = kLocalThisDevice;
  // Built from signedIn and the vault, so it has to be declared after signedIn. The device id is
  // read through a function and may change later.
  VaultLiveSessionStore liveSessions{signedIn, [this] { return deviceId; }, QStringLiteral("Laptop"), *vault};
  TerminalState state;
};

TEST_F(LocalLiveRecordTest, PublishesOnlyASharedMultiplexedOpenTerminalWithAnAccount) {
  struct Case {
    const char* name;
    ActivePersistence multiplexer;
    std::optional<QString> hostId;
    bool signedIn;
    bool closed;
    std::optional<SessionPersistence> published;
  };
  // Each row that publishes nothing differs from the tmux row in one condition only, so a failing
  // row names the condition that was missed.
  const Case cases[] = {
      {"tmux", ActivePersistence::tmux, kLocalHost, true, false, SessionPersistence::tmux},
      {"screen", ActivePersistence::screen, kLocalHost, true, false, SessionPersistence::screen},
      {"no multiplexer", ActivePersistence::none, kLocalHost, true, false, std::nullopt},
      {"computer not published", ActivePersistence::tmux, std::nullopt, true, false, std::nullopt},
      {"signed out", ActivePersistence::tmux, kLocalHost, false, false, std::nullopt},
      {"closed", ActivePersistence::tmux, kLocalHost, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A record left by the row before would be counted in this one.
    clearRecords();
    state.multiplexer = c.multiplexer;
    state.hostId = c.hostId;
    state.closed = c.closed;
    signedIn.set(c.signedIn);
    const auto live = record();
    live->publish();
    // Checked before records() settles: published() changes within publish() itself and doesn't
    // wait for the write.
    EXPECT_EQ(live->published(), c.published.has_value());
    ASSERT_EQ(records().size(), c.published ? 1 : 0);
    if (!c.published) continue;
    const LiveSessionItemPtr item = records().first();
    EXPECT_EQ(item->persistence(), *c.published);
    EXPECT_EQ(item->hostId(), kLocalHost);
    EXPECT_EQ(item->sessionId(), kLocalSessionId);
    EXPECT_EQ(item->deviceId(), kLocalThisDevice);
    EXPECT_EQ(item->deviceName(), "Laptop");
    EXPECT_EQ(item->title(), "This device");
    EXPECT_EQ(item->startedAt(), now());
    EXPECT_EQ(item->lastSeenAt(), now());
    EXPECT_EQ(item->detachedAt(), std::nullopt);
  }

  // Nothing at all without a store: this computer is not shared.
  clearRecords();
  // The last row left the terminal closed, which alone would prevent a record. After the reset the
  // missing store is the only reason left.
  state = TerminalState{};
  const auto unshared = record(nullptr);
  unshared->publish();
  unshared->startHeartbeat();
  EXPECT_FALSE(unshared->heartbeatRunning());
  unshared->keep();
  EXPECT_TRUE(records().isEmpty());
}

TEST_F(LocalLiveRecordTest, HeartbeatRefreshesEveryMinuteAndAReopenedSessionTakesOverItsKeptRecord) {
  const LiveSessionItemPtr kept = recordOf(kLocalThisDevice, "Laptop", 600, true);
  recordOf("device-other", "Desk", 600, true);  // another device's kept record of it stays apart
  const auto live = record();
  live->publish();
  // The start is that of the new opening. The record taken over keeps its id, but its old start
  // time is replaced.
  const Timestamp started = now();
  live->startHeartbeat();

  clock.advance(59s);
  // The kept record is already taken over before the first heartbeat, which is due at 60 s.
  EXPECT_EQ(live->recordId(), kept->id());
  clock.advance(1s);
  // The steps add up to 59 + 1 + 60 = 120 s, so the second heartbeat is the last one to set the
  // time.
  clock.advance(60s);
  settle();
  const LiveSessionItemPtr mine = vault->byId<LiveSessionItem>(kept->id());
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->lastSeenAt(), started.addSecs(120));
  EXPECT_EQ(mine->startedAt(), started);
  EXPECT_EQ(mine->detachedAt(), std::nullopt);  // open again, no longer kept
  EXPECT_EQ(records().size(), 2);

  live->remove();
  EXPECT_FALSE(live->heartbeatRunning());
}

TEST_F(LocalLiveRecordTest, KeptRecordOfADeviceWithoutAnAccountIsMarkedLocal) {
  struct Case {
    const char* name;
    std::optional<QString> deviceId;
    QString keptBy;
    // True when the kept record is written again under its own id; otherwise a second record
    // appears beside it.
    bool takenOver;
  };
  // A kept record is found by its device id. Without an account both "local" and an empty id count
  // as this device; with one, a record marked "local" is left alone.
  const Case cases[] = {
      {"own device id", kLocalThisDevice, kLocalThisDevice, true},
      {"no account, kept as local", std::nullopt, "local", true},
      {"no account, kept by an older version", std::nullopt, "", true},
      {"kept as local before signing in", kLocalThisDevice, "local", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecords();
    deviceId = c.deviceId;
    const LiveSessionItemPtr earlier = recordOf(c.keptBy, "Laptop", 600, true);
    const auto live = record();
    state.closed = true;  // as the terminal is when it keeps
    live->keep();         // never published: the kept record found is written again
    state.closed = false;
    const QList<LiveSessionItemPtr> all = records();
    ASSERT_EQ(all.size(), c.takenOver ? 1 : 2);
    // With two records their order isn't relied on: the one that isn't the earlier record is the
    // new one. With one record it is the first.
    const LiveSessionItemPtr written = all[0]->id() == earlier->id() && !c.takenOver ? all[1] : all[0];
    EXPECT_EQ(written->id() == earlier->id(), c.takenOver);
    EXPECT_EQ(written->deviceId(), c.deviceId.value_or("local"));
    EXPECT_EQ(written->detachedAt(), now());
  }
}

TEST_F(LocalLiveRecordTest, KeepWritesADetachedRecordUnlessAnotherDeviceHasTheSessionOpen) {
  clock.advance(5s);
  auto live = record();
  live->publish();
  const Timestamp started = now();
  // No heartbeat was started, so these 30 s separate the time last seen from the time of
  // detaching.
  clock.advance(30s);
  state.title = "build box";
  // The title was changed after publishing, and keep() must write the new one although the
  // terminal is already closed.
  state.closed = true;
  live->keep();
  LiveSessionItemPtr kept = onlyRecord();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->detachedAt(), now());
  EXPECT_EQ(kept->startedAt(), started);
  EXPECT_EQ(kept->lastSeenAt(), started);  // the last heartbeat, not the close
  EXPECT_EQ(kept->title(), "build box");
  EXPECT_EQ(kept->deviceId(), kLocalThisDevice);
  EXPECT_FALSE(live->published());

  // Another device shows it: this device's record goes and nothing is kept.
  live.reset();
  clearRecords();
  state.closed = false;
  // Seen 30 s ago and not detached, so the session counts as open on that device.
  recordOf("device-other", "Desk", 30);
  live = record();
  live->publish();
  // The list is filled by publish(); nothing here asks for a refresh.
  ASSERT_EQ(live->alsoOpenOn().value(), QStringList{"Desk"});
  state.closed = true;
  live->keep();
  ASSERT_EQ(records().size(), 1);
  EXPECT_EQ(records().first()->deviceId(), "device-other");
}

TEST_F(LocalLiveRecordTest, EndingRemovesEveryRecordOfTheSession) {
  const LiveSessionItemPtr otherDevice = recordOf("device-other", "Desk", 30);
  const LiveSessionItemPtr keptHere = recordOf(kLocalThisDevice, "Laptop", 900, true);
  const LiveSessionItemPtr otherSession = recordOf(kLocalThisDevice, "Laptop", 30, false, "zzzzzzzzzzzz");
  const auto live = record();
  // Publishing takes over the record kept here, so the one from the other device can only go if
  // removal looks for the session id and not just for its own record.
  live->publish();
  state.closed = true;
  live->remove();
  ASSERT_EQ(records().size(), 1);
  EXPECT_EQ(records().first()->id(), otherSession->id());
  EXPECT_FALSE(live->published());
  Q_UNUSED(otherDevice);
  Q_UNUSED(keptHere);
}

TEST_F(LocalLiveRecordTest, AlsoOpenOnListsOtherDevicesSeenInTheLastThreeMinutes) {
  // The limit is 180 s: 170 s is still listed, the 190 s below is not.
  recordOf("device-a", "Studio", 170);
  recordOf("device-b", "Studio", 20);       // the same name once
  recordOf("device-c", "Old", 190);         // stale
  recordOf("device-d", "Kept", 10, true);   // kept, not open
  recordOf(kLocalThisDevice, "Laptop", 5);  // this device
  recordOf("device-e", "Elsewhere", 5, false, "zzzzzzzzzzzz");
  recordOf("device-f", "Attic", 100);
  const auto live = record();
  live->refreshAlsoOpenOn();
  // The names are in alphabetical order: Attic was added last and stands first.
  EXPECT_EQ(live->alsoOpenOn().value(), (QStringList{"Attic", "Studio"}));

  signedIn.set(false);  // a store change: without an account nobody is listed
  EXPECT_TRUE(live->alsoOpenOn().value().isEmpty());
}

TEST_F(LocalLiveRecordTest, FollowsTheAccountAndTheSharing) {
  signedIn.set(false);
  const auto live = record();
  // Signed out, this writes nothing, but the record keeps following the account and needs no
  // second call after signing in.
  live->publish();
  live->startHeartbeat();
  EXPECT_TRUE(records().isEmpty());

  signedIn.set(true);  // signing in publishes at once
  EXPECT_TRUE(live->published());
  EXPECT_EQ(records().size(), 1);

  // Sharing withdrawn: the records go and the heartbeat stops.
  state.hostId.reset();
  // The host id is a plain value that announces nothing, so the record has to be told to read it
  // again.
  live->onShareChanged();
  EXPECT_TRUE(records().isEmpty());
  EXPECT_FALSE(live->heartbeatRunning());

  // Shared again: published again with a heartbeat.
  state.hostId = kLocalHost;
  live->onShareChanged();
  EXPECT_EQ(records().size(), 1);
  // The heartbeat was started again by onShareChanged(), as the test hasn't called
  // startHeartbeat() since it stopped.
  clock.advance(60s);
  EXPECT_EQ(onlyRecord()->lastSeenAt(), now());

  signedIn.set(false);
  EXPECT_FALSE(live->published());
  // Disposing ends both the timer and the listening to the account, so the sign-in below must have
  // no effect.
  live->dispose();
  EXPECT_FALSE(live->heartbeatRunning());
  signedIn.set(true);
  EXPECT_FALSE(live->published());  // no longer listening
}

TEST_F(LocalLiveRecordTest, AStoreThatWentIsNeitherReadNorWritten) {
  // The session manager, and its store with it, went while the terminal was still ending.
  struct Case {
    const char* name;
    std::function<void(LocalLiveRecord&)> act;
  };
  const QList<Case> cases = {
      {"keep", [](LocalLiveRecord& live) { live.keep(); }},
      {"remove", [](LocalLiveRecord& live) { live.remove(); }},
      {"publish", [](LocalLiveRecord& live) { live.publish(); }},
      {"also open on", [](LocalLiveRecord& live) { live.refreshAlsoOpenOn(); }},
      {"sharing withdrawn",
       [this](LocalLiveRecord& live) {
         state.hostId.reset();
         live.onShareChanged();
       }},
      {"heartbeat", [this](LocalLiveRecord&) { clock.advance(LocalLiveRecord::kHeartbeatInterval); }},
      {"dispose", [](LocalLiveRecord& live) { live.dispose(); }},
  };
  for (const Case& c : cases) {
    // The row that withdraws sharing leaves the host id empty, and the rows after it could not
    // publish.
    state.hostId = kLocalHost;
    auto going = std::make_unique<VaultLiveSessionStore>(
        signedIn, [this] { return deviceId; }, "Laptop", *vault);
    const auto live = record(going.get());
    live->publish();
    live->startHeartbeat();
    const LiveSessionItemPtr published = onlyRecord();
    ASSERT_TRUE(published) << c.name;
    // The record still exists and was given this store, so it has to notice by itself that the
    // store is gone.
    going.reset();
    // One second later a wrong write would show as a newer time last seen.
    clock.advance(1s);

    c.act(*live);
    // Exactly one record must be left, which also shows that remove() deleted nothing.
    const LiveSessionItemPtr left = onlyRecord();
    ASSERT_TRUE(left) << c.name;
    EXPECT_EQ(left->lastSeenAt(), published->lastSeenAt()) << c.name;
    EXPECT_EQ(left->detachedAt(), std::nullopt) << c.name;
    clearRecords();
  }
}

TEST_F(LocalLiveRecordTest, RemovingStopsAtTheNextRecordOnceTheStoreWent) {
  recordOf("device-other", "Desk", 30);
  // Deletions through this store take time, which leaves a moment to destroy it between the first
  // and the second.
  auto going = std::make_unique<SlowDeletingLiveSessionStore>(liveSessions);
  const auto live = record(going.get());
  live->publish();
  ASSERT_EQ(records().size(), 2);
  state.closed = true;
  live->remove();  // the first deletion waits for the disk
  going.reset();
  EXPECT_TRUE(waitUntil([&] { return records().size() == 1; }, 10s));   // the first deletion lands
  // Nothing signals that a deletion won't come, so the test watches for 200 ms and expects the
  // wait to run out.
  EXPECT_FALSE(waitUntil([&] { return records().isEmpty(); }, 200ms));  // and no other follows
}

}  // namespace
}  // namespace quorindal::test
