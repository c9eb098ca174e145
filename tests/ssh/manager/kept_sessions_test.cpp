// Reconciling live-session records with what runs on a host, and the housekeeping of this
// device's own records, over a real vault.
#include "ssh/manager/kept_sessions.h"
#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/slow_deleting_live_session_store.h"
#include "ssh/session/vault_live_session_store.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const QString kKeptThisDevice = QStringLiteral("device-this");

// The store reads the sign-in state and device id from the members below, so a test can change
// either one halfway and the next call sees it.
class KeptSessionsTest : public SessionVaultTest {
 protected:
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // Writes a record last seen the given number of seconds ago. A kept record also gets a detached
  // time of the same age; a live one has none.
  LiveSessionItemPtr record(const QString& sessionId, const QString& deviceId, qint64 secondsAgo, bool kept = false,
                            const QString& hostId = QStringLiteral("host-1")) {
    auto item = std::make_shared<const LiveSessionItem>(
        VaultIds::random(), now(),
        LiveSessionItem::Fields{.hostId = hostId,
                                .sessionId = sessionId,
                                .deviceId = deviceId,
                                .deviceName = "Desk",
                                .title = "web",
                                .startedAt = now().addSecs(-7200),
                                .lastSeenAt = now().addSecs(-secondsAgo),
                                .detachedAt = kept ? std::optional(now().addSecs(-secondsAgo)) : std::nullopt});
    put(item);
    return item;
  }

  // The session ids of the records left, sorted.
  QStringList left() const {
    QStringList ids;
    for (const LiveSessionItemPtr& item : vault->allOf<LiveSessionItem>()) ids << item->sessionId();
    ids.sort();
    return ids;
  }

  // Returns the first match, or null if there is none, so callers assert on it before reading
  // fields.
  LiveSessionItemPtr recordOf(const QString& sessionId) const {
    for (const LiveSessionItemPtr& item : vault->allOf<LiveSessionItem>()) {
      if (item->sessionId() == sessionId) return item;
    }
    return nullptr;
  }

  Notifier<bool> signedIn{true};
  std::optional<QString> deviceId = kKeptThisDevice;
  VaultLiveSessionStore store{signedIn, [this] { return deviceId; }, QStringLiteral("Laptop"), *vault};
  KeptSessions kept{*vault, store, *log, clock};
};

TEST_F(KeptSessionsTest, FoundSessionsThatNothingKnowsBecomeKeptRecords) {
  deviceId.reset();  // no account: kept records still carry a device id of their own
  record("knownaaaaaaa", "device-other", 10);
  const Timestamp created = now().addSecs(-600);
  // Of the four sessions two become records. "knownaaaaaaa" already has one, even if from another
  // device, and "openaaaaaaaa" is in the set of sessions open here. The two new ones differ in
  // having a start time and title or having neither.
  kept.reconcileFound({{"titledaaaaaa", created, 0, QStringLiteral("vim")},
                       {"plainaaaaaaa", std::nullopt, 1, std::nullopt},
                       {"knownaaaaaaa", std::nullopt, 1, std::nullopt},
                       {"openaaaaaaaa", std::nullopt, 1, std::nullopt}},
                      "host-1", "web", {"openaaaaaaaa"}, SessionPersistence::screen);
  // reconcileFound hands back nothing to wait for, so pending writes are given time to finish
  // before the vault is read.
  settle();

  EXPECT_EQ(left(), QStringList({"knownaaaaaaa", "plainaaaaaaa", "titledaaaaaa"}));
  const LiveSessionItemPtr titled = recordOf("titledaaaaaa");
  ASSERT_TRUE(titled);
  EXPECT_TRUE(VaultIds::isUuid(titled->id()));
  EXPECT_EQ(titled->hostId(), "host-1");
  EXPECT_EQ(titled->title(), "web · vim");
  EXPECT_EQ(titled->persistence(), SessionPersistence::screen);
  // With no account to name the device, "local" is used as its id.
  EXPECT_EQ(titled->deviceId(), "local");
  EXPECT_EQ(titled->deviceName(), "Laptop");
  EXPECT_EQ(titled->startedAt(), created);
  EXPECT_EQ(titled->lastSeenAt(), now());
  EXPECT_EQ(titled->detachedAt(), now());
  EXPECT_TRUE(titled->links().isEmpty());
  EXPECT_EQ(titled->address(), std::nullopt);
  const LiveSessionItemPtr plain = recordOf("plainaaaaaaa");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->title(), "web");
  // The listing gave no start time, so the moment of the discovery is used.
  EXPECT_EQ(plain->startedAt(), now());
  // The record that was there keeps its device; being found again does not make it this device's
  // own.
  EXPECT_EQ(recordOf("knownaaaaaaa")->deviceId(), "device-other");
}

TEST_F(KeptSessionsTest, RecordsOfTheHostWhoseSessionIsGoneAreDeleted) {
  // A kept record goes as soon as its session is not found, however recently it was seen.
  record("endedkeptaaa", "device-other", 5, /*kept=*/true);
  // A live record gets some grace, as its session may be too new for the listing: at 120 s of
  // silence it goes, at 119 s it stays.
  record("silentlongaa", "device-other", 120);
  record("silentshorta", "device-other", 119);
  record("openlocalaaa", kKeptThisDevice, 500);  // not found, but a tab here shows it
  record("foundaaaaaaa", "device-other", 900, /*kept=*/true);
  // Old and not found either, but the listing was made on host-1 and says nothing about host-2.
  record("otherhostaaa", "device-other", 900, /*kept=*/true, "host-2");

  kept.reconcileFound({{"foundaaaaaaa", std::nullopt, 0, std::nullopt}}, "host-1", "web", {"openlocalaaa"},
                      SessionPersistence::tmux);
  settle();
  EXPECT_EQ(left(), QStringList({"foundaaaaaaa", "openlocalaaa", "otherhostaaa", "silentshorta"}));
}

TEST_F(KeptSessionsTest, ASessionEndedWhileTheHostWasListedGetsNoRecordBack) {
  put(std::make_shared<const HostItem>("host-1", now(), HostItem::Fields{.label = "web", .address = "web.example"}));
  put(std::make_shared<const HostItem>("host-2", now(), HostItem::Fields{.label = "db", .address = "db.example"}));
  // The listing names the session; it is ended and forgotten before the answer arrives.
  const RemoteExec exec = [this](QString command, std::chrono::milliseconds) -> QCoro::Task<SshExecResult> {
    // Forgetting inside the exec function puts it exactly between the request and the answer, the
    // moment at which a late listing could bring the record back.
    QCoro::Task<void> forgetting = kept.forget("host-1", "endedaaaaaaa");
    co_await std::move(forgetting);
    SshExecResult listed;
    // Just the command that lists sessions gets a line; other commands succeed with empty output.
    if (command.contains("list-sessions")) listed.stdout = "vo-endedaaaaaaa\t1700000000\t0\n";
    listed.exitCode = 0;
    co_return listed;
  };
  runTask(kept.discoverOnHost("host-1", false, exec, [] { return QSet<QString>(); }));

  // A listing that nothing overtakes records its session (records are written in order; another
  // host, as a listing also deletes its host's records of sessions it no longer names).
  const RemoteExec plain = [](QString command, std::chrono::milliseconds) -> QCoro::Task<SshExecResult> {
    SshExecResult listed;
    if (command.contains("list-sessions")) listed.stdout = "vo-keptaaaaaaaa\t1700000000\t0\n";
    listed.exitCode = 0;
    co_return listed;
  };
  runTask(kept.discoverOnHost("host-2", false, plain, [] { return QSet<QString>(); }));
  EXPECT_TRUE(waitUntil([&] { return recordOf("keptaaaaaaaa") != nullptr; }, 5s));
  settle();
  // The later record has arrived by now, so a missing one here means it was refused and not merely
  // still on its way.
  EXPECT_EQ(recordOf("endedaaaaaaa"), nullptr);
}

TEST_F(KeptSessionsTest, HousekeepingDeletesOwnRecordsNoSessionOwnsAndLongSilentForeignOnes) {
  struct Case {
    const char* name;
    bool signedIn;
    QStringList left;
  };
  const QList<Case> cases = {
      {"signed in", true, {"foreignfresh", "foreignkeptt", "ownkeptaaaaa", "ownopenaaaaa"}},
      // Signed out, this device publishes nothing: its live records go, foreign ones wait.
      {"signed out", false, {"foreignfresh", "foreignkeptt", "foreignstale", "ownkeptaaaaa"}},
  };
  for (const Case& c : cases) {
    // Both rows use the same session ids, so what the previous row left is removed first.
    for (const auto& item : vault->allOf<LiveSessionItem>()) runTask(vault->remove(item->id()));
    record("ownopenaaaaa", kKeptThisDevice, 10);
    record("ownclosedaaa", kKeptThisDevice, 10);
    record("ownkeptaaaaa", kKeptThisDevice, 10, /*kept=*/true);
    // The limit for live records of other devices lies between 29 and 31 minutes. The kept one
    // below stays after five hours, because silence is normal for a detached session.
    record("foreignstale", "device-other", 31 * 60);
    record("foreignfresh", "device-other", 29 * 60);
    record("foreignkeptt", "device-other", 5 * 3600, /*kept=*/true);
    signedIn.set(c.signedIn);

    // "foreignstale" is named as open here and still goes when signed in: the list protects just
    // this device's own records. Signed out, it does not protect "ownopenaaaaa" either.
    kept.reconcileOwn({"ownopenaaaaa", "foreignstale"});
    settle();
    EXPECT_EQ(left(), c.left) << c.name;
  }
}

TEST_F(KeptSessionsTest, NothingIsTouchedWithoutADeviceIdOrWithALockedVault) {
  record("ownclosedaaa", kKeptThisDevice, 10);
  // Without an id there is no way to tell which records are this device's own, so a record that
  // would otherwise go has to stay.
  deviceId.reset();
  kept.reconcileOwn({});
  settle();
  EXPECT_EQ(left(), QStringList{"ownclosedaaa"});

  // The id is back, so the lock is the one thing that can hold back the next two calls.
  deviceId = kKeptThisDevice;
  lockVault();
  kept.reconcileOwn({});
  kept.reconcileFound({{"newaaaaaaaaa", std::nullopt, 0, std::nullopt}}, "host-1", "web", {}, SessionPersistence::tmux);
  // Unlocked before waiting, so that work which was merely postponed by the lock would show up in
  // the check.
  unlockVault();
  settle();
  EXPECT_EQ(left(), QStringList{"ownclosedaaa"});
}

TEST_F(KeptSessionsTest, AForgetWhoseOwnerWentStopsAtItsNextRecord) {
  // Two records of one session, so there is a second one left to spare when the owner goes.
  record("endedaaaaaaa", "device-other", 5, /*kept=*/true);
  record("endedaaaaaaa", "device-other", 5, /*kept=*/true);
  // Its delete takes a while, which leaves forget waiting in the middle of its work when the owner
  // is destroyed.
  SlowDeletingLiveSessionStore slow{store};
  auto owner = std::make_unique<KeptSessions>(*vault, slow, *log, clock);
  QCoro::Task<void> forgetting = owner->forget("host-1", "endedaaaaaaa");
  owner.reset();  // the manager goes while the first record is being deleted

  // The task has to finish normally even though its owner is gone; an exception or a hang would
  // show here.
  runTask(std::move(forgetting));
  settle();
  // One of the two is left: the delete already under way completes, and the next is not started.
  EXPECT_EQ(left(), QStringList{"endedaaaaaaa"});
}

}  // namespace
}  // namespace quorindal::test
