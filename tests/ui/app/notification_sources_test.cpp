/*
 * Runs NotificationSources against test sessions, a test vault, a fake account and release data,
 * and checks the notices it adds to Notifications. A notice's id decides whether an event merges
 * into an existing entry and raises its count or makes a new one. Tests prepare the vault if they
 * need to, call start(), feed in events and read the list. Session failures, vault changes and
 * account status show up at once, while sync errors are checked later from the event loop.
 */
#include "app_state_fixture.h"

#include "support/link_only_session.h"
#include "ui/app/notification_sources.h"
#include "vault/device_key_item.h"

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// Sources are created by start() and not by the fixture itself, so that a test can fill or lock
// the vault before anything watches it.
class NotificationSourcesTest : public ::testing::Test {
 protected:
  // The result points into the notice list, so look a notice up again after any step that may
  // change the list.
  const VoNotice* find(const QString& id) const {
    for (const VoNotice& n : notes.list()) {
      if (n.id == id) return &n;
    }
    return nullptr;
  }

  // Each call stores a new vault item with a fresh id. Two calls with the same deviceId therefore
  // give two items for one device, which is how the tests imitate a repeated key.
  void putDeviceKey(const QString& deviceId, const QString& name) {
    runTask(vaults.vault->upsert(
        std::make_shared<const DeviceKeyItem>(vaults.vault->newId(), Timestamp::epoch(),
                                              DeviceKeyItem::Fields{.deviceId = deviceId,
                                                                    .deviceName = name,
                                                                    .publicKey = "ssh-ed25519 AAAA",
                                                                    .fingerprintSha256 = "SHA256:x"})));
  }

  VaultHarness vaults;  // created and unlocked
  FakePreferenceStore store;
  // Members are built in declaration order: prefs needs the store, and notes needs both prefs and
  // the vault's clock.
  LocalPrefs prefs{store};
  Notifications notes{prefs, vaults.clock};
  // Read through a callback each time it is asked for, and matched against device ids so that this
  // device's own key is not announced.
  std::optional<QString> thisDevice = QString("me");
  QList<std::pair<QString, QString>> reported;
  // Declared last so that it is destroyed first, while the notices, the vault and the values its
  // callbacks capture still exist.
  std::unique_ptr<NotificationSources> sources;

  void start() {
    sources = std::make_unique<NotificationSources>(notes, vaults.clock, *vaults.vault, [this] { return thisDevice; });
    sources->setTrustedDeviceReporter([this](const QString& id, const QString& name) { reported.append({id, name}); });
  }
};

}  // namespace

TEST_F(NotificationSourcesTest, RepeatedFailuresOfOneHostMakeOneCountedNotice) {
  start();
  LinkOnlySession db("s1", QString("host-db"), "db", "root@db.example:22");
  LinkOnlySession web("s2", QString("host-web"), "web", "root@web.example:22");
  sources->syncSessions({&db, &web});

  // Marking everything read after each failure makes the final unread check meaningful: only the
  // fourth failure, after the loop, can have made the notice unread again. Three failures here and
  // that one give the count of 4; the reconnecting states add nothing.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    db.setLink({.state = LinkState::reconnecting, .attempt = attempt});
    db.fail("auth_failed", attempt, HostPath("VPN", "10.8.0.2"));
    runTask(notes.markAllRead());
  }
  db.fail("auth_failed", 3, HostPath("VPN", "10.8.0.2"));
  web.fail("unreachable");

  ASSERT_EQ(notes.list().size(), 2);
  const VoNotice* failed = find("host_failed:host-db");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->count, 4);
  EXPECT_TRUE(failed->unread()) << "unread again after each failure";
  EXPECT_EQ(failed->kind, VoNoticeKind::error);
  EXPECT_EQ(failed->code, "host_failed");
  EXPECT_EQ(failed->args, (NoticeArgs{{"host", "db"}, {"reason", "auth_failed"}, {"hostId", "host-db"}}));
  // The detail joins address, network path, reason and attempt. Parts that were not given are left
  // out, as the web host's shorter text shows.
  EXPECT_EQ(failed->detail, "root@db.example:22 · 10.8.0.2 · auth_failed · attempt 3");
  EXPECT_EQ(failed->action, VoNoticeAction::openHost);
  EXPECT_EQ(find("host_failed:host-web")->detail, "root@web.example:22 · unreachable");
}

TEST_F(NotificationSourcesTest, OnlyFailuresCountAndAChangedKeyIsAWarning) {
  start();
  // Without a host id the notice is keyed by session id, carries no hostId argument and offers no
  // action, as there is no saved host to open.
  LinkOnlySession direct("s9", std::nullopt, "10.0.0.5", "me@10.0.0.5:22");
  sources->syncSessions({&direct});
  // A reconnect that carries a reason is still not a failure, so the list has to stay empty.
  direct.setLink({.state = LinkState::reconnecting, .attempt = 2, .reason = QString("timeout")});
  direct.setLink({.state = LinkState::connected});
  EXPECT_TRUE(notes.list().isEmpty());

  direct.fail("host_key_changed");
  ASSERT_EQ(notes.list().size(), 1);
  const VoNotice& changed = notes.list().first();
  EXPECT_EQ(changed.id, "host_key_changed:s9") << "a direct connection is known by its session id";
  EXPECT_EQ(changed.kind, VoNoticeKind::warning);
  EXPECT_EQ(changed.args, (NoticeArgs{{"host", "10.0.0.5"}, {"reason", "host_key_changed"}}));
  EXPECT_EQ(changed.action, std::nullopt);
}

TEST_F(NotificationSourcesTest, ClosedSessionsAreNoLongerWatched) {
  start();
  // Held by pointer so that the test can destroy this session partway through.
  auto gone = std::make_unique<LinkOnlySession>("s1", QString("h1"), "a", "a:22");
  LinkOnlySession kept("s2", QString("h2"), "b", "b:22");
  sources->syncSessions({gone.get(), &kept});
  // Leaving a session out of the list stops the watching, even though the object is still alive
  // and can still fail.
  sources->syncSessions({&kept});
  gone->fail("auth_failed");
  EXPECT_TRUE(notes.list().isEmpty());

  // A second listener on the same session would count the single failure below twice.
  sources->syncSessions({&kept});  // listed again: still one listener
  kept.fail("auth_failed");
  EXPECT_EQ(notes.list().first().count, 1);

  gone.reset();  // a session destroyed before the next sync is harmless
  sources->syncSessions({});
  kept.fail("auth_failed");
  EXPECT_EQ(notes.list().first().count, 1);
}

TEST_F(NotificationSourcesTest, AnnouncesDevicesTrustedAfterTheFirstLook) {
  putDeviceKey("laptop", "Laptop");
  putDeviceKey("me", "This computer");
  // Locked before start() so that the devices already stored can first be read at the unlock,
  // which takes them as known.
  vaults.lock();

  start();  // a fresh start with a locked vault: the first unlock only takes the baseline
  vaults.unlock();
  EXPECT_TRUE(notes.list().isEmpty()) << "the first unlock announces nothing";

  // Of the three writes only the first is news: the second repeats a known device id and the third
  // is this device. The lock and unlock that follow must not announce the phone again either.
  putDeviceKey("phone", "Phone");
  putDeviceKey("phone", "Phone");  // the same device again
  putDeviceKey("me", "This computer, renamed");
  vaults.lock();
  vaults.unlock();
  ASSERT_EQ(notes.list().size(), 1);
  const VoNotice& added = notes.list().first();
  EXPECT_EQ(added.id, "trusted_device_added:phone");
  EXPECT_EQ(added.kind, VoNoticeKind::warning);
  EXPECT_EQ(added.args, (NoticeArgs{{"device", "Phone"}}));
  EXPECT_EQ(added.action, VoNoticeAction::openAccount);
  EXPECT_EQ(added.count, 1);
  EXPECT_EQ(reported, (QList<std::pair<QString, QString>>{{"phone", "Phone"}}));
}

TEST_F(NotificationSourcesTest, WithoutTheSharingCapabilityNothingIsReported) {
  start();
  // An empty function replaces the reporter that start() installed. The notice still appears, so
  // it does not depend on the reporter.
  sources->setTrustedDeviceReporter({});
  putDeviceKey("phone", "Phone");
  EXPECT_EQ(notes.list().size(), 1);
  EXPECT_TRUE(reported.isEmpty());
}

namespace {

// Setting a field sends no signal. Tests emit statusChanged or syncChanged themselves, which lets
// them control when a change is noticed.
class FakeAccountNoticeInput : public AccountNoticeInput {
 public:
  bool sessionExpired() const override { return expired; }
  bool syncFailed() const override { return failed; }
  std::optional<QString> syncErrorCode() const override { return code; }
  std::optional<QString> syncErrorDetail() const override { return detail; }

  bool expired = false;
  bool failed = false;
  std::optional<QString> code;
  std::optional<QString> detail;
};

}  // namespace

TEST_F(NotificationSourcesTest, SyncErrorsAreCheckedOnceAfterTheChangeAndMergedByCode) {
  start();
  FakeAccountNoticeInput account;
  sources->attachAccount(account);

  account.failed = true;
  account.code = QString("server_error");
  account.detail = QString("HTTP 500");
  Q_EMIT account.syncChanged();  // status and code change together: one check
  Q_EMIT account.syncChanged();
  EXPECT_TRUE(notes.list().isEmpty()) << "the check runs after the current event";
  ASSERT_TRUE(waitUntil([&] { return !notes.list().isEmpty(); }));
  // Gives a second queued check the chance to run, so that a count of 1 proves both signals were
  // merged.
  QCoreApplication::processEvents();
  const VoNotice* first = find("sync_error:server_error");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->count, 1);
  EXPECT_EQ(first->args, (NoticeArgs{{"code", "server_error"}}));
  EXPECT_EQ(first->detail, "HTTP 500");
  EXPECT_EQ(first->action, VoNoticeAction::retrySync);

  Q_EMIT account.syncChanged();
  ASSERT_TRUE(waitUntil([&] { return find("sync_error:server_error")->count == 2; }));

  // A failure without a code is filed under "unexpected" and has no code argument.
  account.code.reset();
  Q_EMIT account.syncChanged();
  ASSERT_TRUE(waitUntil([&] { return find("sync_error:unexpected") != nullptr; }));
  EXPECT_TRUE(find("sync_error:unexpected")->args.isEmpty());

  account.failed = false;
  account.code = QString("other");
  Q_EMIT account.syncChanged();
  // Lets the queued check run first; otherwise the missing notice would prove nothing.
  QCoreApplication::processEvents();
  EXPECT_EQ(find("sync_error:other"), nullptr) << "no notice unless the sync status is error";
}

TEST_F(NotificationSourcesTest, AnExpiredAccountSessionIsAnnouncedOnce) {
  start();
  FakeAccountNoticeInput account;
  sources->attachAccount(account);
  Q_EMIT account.statusChanged();
  EXPECT_TRUE(notes.list().isEmpty());
  // The notice comes with the first signal after expiry. The second signal finds the session still
  // expired and does not raise the count.
  account.expired = true;
  Q_EMIT account.statusChanged();
  Q_EMIT account.statusChanged();
  ASSERT_EQ(notes.list().size(), 1);
  EXPECT_EQ(notes.list().first().id, "session_expired");
  EXPECT_EQ(notes.list().first().count, 1);
  EXPECT_EQ(notes.list().first().action, VoNoticeAction::openAccount);
}

TEST_F(NotificationSourcesTest, ANewReleaseReplacesTheOlderAnnouncement) {
  start();
  // The French notes are trimmed before being cut to 2000 characters; cutting first would leave
  // 1998 after the two leading spaces go. The empty English notes produce no argument.
  const ReleaseNoticeInput v2{.updateAvailable = true,
                              .version = "2.0.0",
                              .notesFr = "  " + QString(5000, QChar('n')) + " ",
                              .notesEn = "",
                              .url = QString("https://example.com/q-2.0.0.tar.gz")};
  sources->releaseChecked(v2, "direct");
  ASSERT_EQ(notes.list().size(), 1);
  const VoNotice& announced = notes.list().first();
  EXPECT_EQ(announced.id, "update_available:2.0.0");
  EXPECT_EQ(announced.args, (NoticeArgs{{"version", "2.0.0"},
                                        {"notes_fr", QString(2000, QChar('n'))},
                                        {"url", "https://example.com/q-2.0.0.tar.gz"},
                                        {"channel", "direct"}}));
  EXPECT_EQ(announced.action, VoNoticeAction::downloadUpdate);

  runTask(notes.markRead("update_available:2.0.0"));
  sources->releaseChecked(v2, "direct");
  EXPECT_FALSE(notes.list().first().unread()) << "the same release again changes nothing";

  // Neither a missing result nor one without an update may remove the 2.0.0 notice.
  sources->releaseChecked(std::nullopt, "direct");
  sources->releaseChecked(ReleaseNoticeInput{.updateAvailable = false, .version = "2.1.0"}, "direct");
  EXPECT_EQ(notes.list().size(), 1);

  // The version is part of the id, so 2.1.0 makes a new notice, and the one for 2.0.0 is removed
  // to keep a single announcement.
  sources->releaseChecked(ReleaseNoticeInput{.updateAvailable = true, .version = "2.1.0"}, "direct");
  ASSERT_EQ(notes.list().size(), 1);
  EXPECT_EQ(notes.list().first().id, "update_available:2.1.0");
  EXPECT_EQ(notes.list().first().action, std::nullopt) << "no download address, no button";
}
