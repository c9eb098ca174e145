// The two hosts of the root chain over a real vault and a manual clock: remote access follows
// the sign-in and this device's setting; terminals another device started on this computer
// open here once, beside the session in view, each with its notice.

#include "ui/app/remote_access_host.h"
#include "desktop_harness.h"
#include "support/fake_remote_access.h"
#include "ui/app/device_settings.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"
#include "ui/app/remote_access_providers.h"
#include "ui/app/remote_mirror.h"
#include "ui/screens/account/fake_account_service.h"
#include "ui/shell/notice_texts.h"
#include "ui/widgets/widget_test_support.h"
#include "vault/vault_ids.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const AppLocalizationsEn remoteEn;
constexpr const char* kThisHost = "host-this-computer";
constexpr const char* kThisDevice = "5b0e5a52-4e0f-4a3c-9d55-000000000001";
constexpr const char* kPhone = "5b0e5a52-4e0f-4a3c-9d55-000000000002";

// A live session id (12 characters of a-z and 2-7) that reads as `name`.
QString sid(QString name) { return name.remove(QLatin1Char('-')).append(QString(12, QLatin1Char('a'))).left(12); }

// This computer published as the vault host `kThisHost`.
class SharedHere : public FakeLocalShare {
 public:
  QString localHostId() const override { return QString::fromLatin1(kThisHost); }
};

class RemoteHostsTest : public ::testing::Test {
 protected:
  RemoteHostsTest() {
    h.engine->account = &account;
    h.engine->remoteAccess = &remote;
    h.engine->localShare = &share;
    account.thisDevice = QString::fromLatin1(kThisDevice);
    account.setStatus(AccountStatus::signedIn);
    EXPECT_TRUE(QTest::qWaitFor([this] { return device().settings().loaded; }));
  }

  void mount() {
    ProviderScope::install(&window, *h.container);
    LocalizationScope::install(&window, remoteEn);
    mirrorHost = new RemoteMirrorHost(new QWidget);
    accessHost = new RemoteAccessHost(mirrorHost, &window);
    accessHost->show();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  DeviceSettingsController& device() { return *h.container->read(deviceSettingsProvider); }
  NavController& nav() { return *h.container->read(navProvider); }
  Notifications& notices() { return *h.container->read(notificationsProvider); }
  QStringList opened() const {
    QStringList calls;
    for (const QString& call : h.manager.calls) {
      if (call.startsWith(QLatin1String("openLiveSession"))) calls << call;
    }
    return calls;
  }

  struct Record {
    QString sessionId;
    QString deviceId = QString::fromLatin1(kPhone);
    QString hostId = QString::fromLatin1(kThisHost);
    qint64 secondsAgo = 5;
    SessionPersistence persistence = SessionPersistence::tmux;
    bool detached = false;
  };
  // Written into the vault as sync delivers another device's record; answers its id.
  QString put(const Record& r) {
    const Timestamp now = Timestamp::fromDateTime(h.vaults.clock.now());
    const Timestamp seen = now.addSecs(-r.secondsAgo);
    auto item = std::make_shared<const LiveSessionItem>(
        VaultIds::random(), seen,
        LiveSessionItem::Fields{.hostId = r.hostId,
                                .sessionId = sid(r.sessionId),
                                .persistence = r.persistence,
                                .deviceId = r.deviceId,
                                .deviceName = r.deviceId == QLatin1String(kPhone) ? "Ada's iPhone" : "This PC",
                                .title = "zsh",
                                .startedAt = seen,
                                .lastSeenAt = seen,
                                .detachedAt = r.detached ? std::optional(seen) : std::nullopt});
    runTask(h.vaults.vault->upsert(item));
    settle();
    return item->id();
  }

  DesktopHarness h;
  FakeAccountService account;
  FakeRemoteAccess remote;
  SharedHere share;
  TestWindow window{{600, 400}};
  RemoteAccessHost* accessHost = nullptr;
  RemoteMirrorHost* mirrorHost = nullptr;
};

TEST_F(RemoteHostsTest, RemoteAccessFollowsTheSignInAndThisDevicesSetting) {
  mount();
  EXPECT_EQ(remote.calls, QStringList{"on"}) << "applied once the first frame is drawn";

  runTask(device().setRemoteAccess(false));
  runTask(device().setRemoteAccess(true));
  account.setStatus(AccountStatus::signedOut);
  settle();
  EXPECT_EQ(remote.calls, (QStringList{"on", "off", "on", "off"}));

  // A failing switch is swallowed; the next value is still applied.
  remote.failSwitch = true;
  account.setStatus(AccountStatus::signedIn);
  settle();
  remote.failSwitch = false;
  runTask(device().setRemoteAccess(false));
  EXPECT_EQ(remote.calls, (QStringList{"on", "off", "on", "off", "on", "off"}));
}

TEST_F(RemoteHostsTest, WithoutRemoteAccessNothingIsSwitched) {
  h.engine->remoteAccess = nullptr;
  mount();
  EXPECT_FALSE(h.container->read(remoteAccessEnabledProvider)->value());
  EXPECT_TRUE(remote.calls.isEmpty());
}

TEST_F(RemoteHostsTest, OnlyFreshPersistentTerminalsOfAnotherDeviceOnThisComputerAreMirrored) {
  mount();
  struct Case {
    const char* name;
    Record record;
    bool mirrored;
  };
  const QList<Case> cases = {
      {"this device's own", {.sessionId = "own", .deviceId = kThisDevice}, false},
      {"another host", {.sessionId = "elsewhere", .hostId = "host-web-1"}, false},
      {"heartbeat 181 s old", {.sessionId = "stale", .secondsAgo = 181}, false},
      {"heartbeat 180 s old", {.sessionId = "fresh", .secondsAgo = 180}, true},
      {"plain shell", {.sessionId = "plain", .persistence = SessionPersistence::none}, false},
      {"detached", {.sessionId = "kept", .detached = true}, false},
      {"screen", {.sessionId = "screen", .persistence = SessionPersistence::screen}, true},
  };
  for (const Case& c : cases) {
    h.manager.calls.clear();
    const QString id = put(c.record);
    EXPECT_EQ(opened(), c.mirrored ? QStringList{"openLiveSession " + id} : QStringList()) << c.name;
  }
}

TEST_F(RemoteHostsTest, AMirroredTerminalOpensBesideTheOneInViewWithItsNotice) {
  mount();
  // No session in view: it becomes the shown one.
  put({.sessionId = "first"});
  EXPECT_EQ(nav().current().target, WorkspaceTarget(SessionTarget{"fakesession1"}));
  ASSERT_FALSE(notices().list().isEmpty());
  const VoNotice& notice = notices().list().front();
  EXPECT_EQ(notice.id, "remote_terminal_opened:" + sid("first"));
  EXPECT_EQ(notice.kind, VoNoticeKind::info);
  EXPECT_EQ(noticeTitle(remoteEn, notice), "Ada's iPhone opened a terminal here");

  // Two more in one scan (written while the mirror is off, found at the next vault change):
  // each beside the one in view, each with its notice.
  runTask(device().setMirrorRemote(false));
  put({.sessionId = "second"});
  put({.sessionId = "third"});
  runTask(device().setMirrorRemote(true));
  put({.sessionId = "elsewhere", .hostId = "host-web-1"});
  EXPECT_EQ(opened().size(), 3);
  EXPECT_EQ(nav().current().target, WorkspaceTarget(SessionTarget{"fakesession1"}));
  EXPECT_EQ(nav().current().secondarySessionId, "fakesession3");
  QStringList ids;
  for (const VoNotice& n : notices().list()) ids << n.id;
  EXPECT_TRUE(ids.contains("remote_terminal_opened:" + sid("second")) &&
              ids.contains("remote_terminal_opened:" + sid("third")))
      << ids.join(", ").toStdString();

  // Closed or not, a mirrored terminal is not opened again in this run.
  put({.sessionId = "first"});
  EXPECT_EQ(opened().size(), 3);
}

TEST_F(RemoteHostsTest, NothingIsMirroredWithTheSettingOffALockedVaultOrAFailedOpening) {
  mount();
  runTask(device().setMirrorRemote(false));
  put({.sessionId = "while-off", .secondsAgo = 170});
  EXPECT_TRUE(opened().isEmpty());
  h.vaults.clock.advance(std::chrono::seconds(20));  // stale by the time the mirror is back on

  runTask(device().setMirrorRemote(true));
  h.manager.failWith = QStringLiteral("unreachable");
  put({.sessionId = "failing"});
  EXPECT_EQ(opened().size(), 1) << "tried once";
  EXPECT_TRUE(notices().list().isEmpty()) << "skipped without a message";
  put({.sessionId = "next"});
  EXPECT_EQ(opened().size(), 2) << "the failed one is not tried again, the next one opens";
  EXPECT_FALSE(mirrorHost->mirror()->busy());

  h.vaults.lock();
  settle();
  EXPECT_EQ(opened().size(), 2);
}

}  // namespace
}  // namespace quorindal::test
