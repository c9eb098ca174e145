#include "ui/app/app_lock.h"
#include "app_lock_gate_window.h"
#include "desktop_harness.h"
#include "support/fake_local_auth.h"
#include "ui/app/auto_lock.h"
#include "ui/app/device_settings.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/settings_controller.h"
#include "ui/app/window_lifecycle.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/widget_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

const AppLocalizationsEn lockEn;
const AppLocalizationsFr lockFr;

// The app lock over an unlocked vault, with the test's local authentication and windows.
class AppLockTest : public ::testing::Test {
 protected:
  explicit AppLockTest(bool withAuthentication = true) {
    if (withAuthentication) auth.setKind(QuickUnlockKind::touchId);
    auth.holdPrompts(true);
  }
  // A prompt still open is answered, and its answer arrives, before the window and the fake go.
  ~AppLockTest() override {
    if (window && auth.openPrompts() > 0) {
      auth.releasePrompts(false);
      EXPECT_TRUE(waitUntil([&] { return auth.openPrompts() == 0; }));
    }
    window.reset();
  }

  // The gate in a shown window; the vault was unlocked without proof (as an automatic unlock).
  void showGate() {
    window = std::make_unique<TestWindow>(QSize(900, 600));
    gate = showAppLockGate(*window, *h.container, lockEn);
    ASSERT_TRUE(waitUntil([&] { return device().settings().loaded; }));
  }
  AppLockController& lock() { return *h.container->read(appLockProvider); }
  DeviceSettingsController& device() { return *h.container->read(deviceSettingsProvider); }
  WindowLifecycle& windows() { return *h.container->read(windowLifecycleProvider); }
  VoButton* button(const char* name) { return gate->cover()->findChild<VoButton*>(name); }

  FakeLocalAuth auth;
  DesktopHarness h{
      nullptr,
      {ProviderContainer::overrideWithValue(localAuthenticationProvider,
                                            std::shared_ptr<LocalAuthentication>(&auth, [](auto*) {})),
       ProviderContainer::overrideWithValue(windowLifecycleProvider, std::make_shared<WindowLifecycle>())}};
  std::unique_ptr<TestWindow> window;
  AppLockGate* gate = nullptr;
};

TEST_F(AppLockTest, AnAutomaticUnlockIsCoveredAndAskedAfterTheFirstFrame) {
  showGate();
  ASSERT_TRUE(waitUntil([&] { return auth.openPrompts() == 1; }));
  EXPECT_EQ(auth.reasons(), QStringList{"Unlock Quorindal"});
  EXPECT_TRUE(auth.options().first().stickyAuth);
  EXPECT_FALSE(auth.options().first().biometricOnly) << "the device password is accepted";
  EXPECT_TRUE(gate->coverShown());
  EXPECT_EQ(gate->cover()->findChild<VoText*>("app-lock-title")->text(), "Quorindal is locked");
  EXPECT_EQ(button("app-lock-unlock")->label(), "Unlock with Touch ID");
  EXPECT_FALSE(button("app-lock-unlock")->isEnabled()) << "disabled while the prompt is open";
  if (const QString shot = qEnvironmentVariable("QUORINDAL_SHOTS"); !shot.isEmpty()) {
    window->grab().save(shot + "/app-lock.png");
  }
  // Two quick returns while the prompt is open do not open a second one.
  Q_EMIT windows().resumed();
  Q_EMIT windows().resumed();
  QTest::qWait(20);
  EXPECT_EQ(auth.promptCount(), 1);

  auth.releasePrompts(false);
  ASSERT_TRUE(waitUntil([&] { return !lock().state().value().prompting; }));
  EXPECT_TRUE(gate->coverShown()) << "a refused prompt keeps the cover";
  EXPECT_TRUE(button("app-lock-unlock")->isEnabled());
  QTest::mouseClick(button("app-lock-unlock"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return auth.openPrompts() == 1; }));
  auth.releasePrompts(true);
  EXPECT_TRUE(waitUntil([&] { return !gate->coverShown(); }));
}

TEST_F(AppLockTest, AReturnLocksAfterTheDelayMeasuredFromTheFirstPause) {
  showGate();
  ASSERT_TRUE(waitUntil([&] { return auth.openPrompts() == 1; }));
  auth.releasePrompts(true);
  ASSERT_TRUE(waitUntil([&] { return !gate->coverShown(); }));
  runTask(device().setAppLockMinutes(1));

  Q_EMIT windows().paused();
  h.vaults.clock.advance(59s);
  Q_EMIT windows().resumed();
  QTest::qWait(20);
  EXPECT_FALSE(gate->coverShown()) << "shorter than the delay";

  Q_EMIT windows().paused();
  h.vaults.clock.advance(40s);
  Q_EMIT windows().paused();  // a later pause does not restart the count
  h.vaults.clock.advance(20s);
  Q_EMIT windows().resumed();
  EXPECT_TRUE(waitUntil([&] { return gate->coverShown() && auth.openPrompts() == 1; }));

  // "Use the master password" locks the vault instead, and the cover goes with the app lock.
  auth.releasePrompts(false);
  ASSERT_TRUE(waitUntil([&] { return button("app-lock-master")->isEnabled(); }));
  QTest::mouseClick(button("app-lock-master"), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return h.vaults.vault->status().value() == VaultStatus::locked; }));
  EXPECT_FALSE(gate->coverShown());
  EXPECT_TRUE(h.container->read(lockedByUserProvider)->value()) << "no automatic unlock meanwhile";
  // Unlocking the vault again asks nothing more.
  h.vaults.unlock();
  QTest::qWait(20);
  EXPECT_FALSE(gate->coverShown());
  EXPECT_EQ(auth.promptCount(), 2);
}

TEST_F(AppLockTest, AtEveryReturnOrNever) {
  showGate();
  ASSERT_TRUE(waitUntil([&] { return auth.openPrompts() == 1; }));
  auth.releasePrompts(true);
  ASSERT_TRUE(waitUntil([&] { return !gate->coverShown(); }));
  runTask(device().setAppLockMinutes(0));
  Q_EMIT windows().paused();
  Q_EMIT windows().resumed();
  EXPECT_TRUE(waitUntil([&] { return gate->coverShown(); })) << "any return, however short";
  ASSERT_TRUE(waitUntil([&] { return auth.openPrompts() == 1; }));
  EXPECT_EQ(auth.promptCount(), 2);
  auth.releasePrompts(false);
  ASSERT_TRUE(waitUntil([&] { return auth.openPrompts() == 0 && !lock().state().value().prompting; }));
  EXPECT_TRUE(gate->coverShown()) << "refused";
  runTask(device().setAppLockMinutes(-1));
  EXPECT_TRUE(waitUntil([&] { return !gate->coverShown(); })) << "never: lifted once the settings say so";
}

class NoLocalAuthTest : public AppLockTest {
 protected:
  NoLocalAuthTest() : AppLockTest(false) {}
};

TEST_F(NoLocalAuthTest, WithoutLocalAuthenticationThereIsNeverACover) {
  showGate();
  ASSERT_TRUE(waitUntil([&] { return lock().resolved(); }));
  EXPECT_FALSE(lock().state().value().locked);
  EXPECT_EQ(lock().minutes(), -1);
  Q_EMIT windows().paused();
  h.vaults.clock.advance(1h);
  Q_EMIT windows().resumed();
  QTest::qWait(20);
  EXPECT_FALSE(gate->coverShown());
  EXPECT_EQ(auth.promptCount(), 0);
}

TEST(LocalAuthGate, KindsErrorsAndLabels) {
  FakeLocalAuth auth;
  auth.setQueriesFail(true);
  LocalAuthenticationGate failing(auth);
  EXPECT_EQ(runTask(failing.kind()), QuickUnlockKind::none) << "an error counts as none, and is kept";
  auth.setQueriesFail(false);
  auth.setKind(QuickUnlockKind::touchId);
  EXPECT_EQ(runTask(failing.kind()), QuickUnlockKind::none);
  EXPECT_FALSE(runTask(failing.authenticate("Unlock Quorindal")));
  EXPECT_EQ(auth.promptCount(), 0) << "not asked without local authentication";

  LocalAuthenticationGate gate(auth);
  auth.setOutcome(FakeLocalAuth::Outcome::error, "locked_out", "too many\nattempts");
  EXPECT_FALSE(runTask(gate.authenticate("Unlock Quorindal")));
  ASSERT_TRUE(gate.lastError());
  EXPECT_FALSE(gate.lastError()->contains('\n'));
  EXPECT_TRUE(gate.lastError()->contains("locked_out: too many attempts")) << gate.lastError()->toStdString();

  EXPECT_EQ(quickUnlockKindLabel(lockEn, QuickUnlockKind::touchId), "Touch ID");
  EXPECT_EQ(quickUnlockKindLabel(lockFr, QuickUnlockKind::fingerprint), "l'empreinte");
  EXPECT_EQ(quickUnlockKindLabel(lockFr, QuickUnlockKind::none), "le code de l'appareil");
  EXPECT_EQ(quickUnlockKindLabel(lockEn, QuickUnlockKind::deviceCredential), "the device code");
}

TEST(AutoLock, LocksOnReturnAfterTheSyncedMinutes) {
  DesktopHarness h;
  FakeLocalShare share;
  h.engine->localShare = &share;
  const std::shared_ptr<SettingsController> settings = h.container->read(settingsProvider);
  AutoLockObserver observer(*h.container);

  // 0: never.
  observer.onPaused();
  h.vaults.clock.advance(1h);
  observer.onResumed();
  EXPECT_EQ(h.vaults.vault->status().value(), VaultStatus::unlocked);
  EXPECT_EQ(share.presenceBeats, 1);

  runTask(settings->setAutoLock(5));
  observer.onPaused();
  h.vaults.clock.advance(4min);
  observer.onResumed();
  EXPECT_EQ(h.vaults.vault->status().value(), VaultStatus::unlocked);
  observer.onPaused();
  h.vaults.clock.advance(3min);
  observer.onPaused();
  h.vaults.clock.advance(2min);
  observer.onResumed();
  EXPECT_TRUE(waitUntil([&] { return h.vaults.vault->status().value() == VaultStatus::locked; }));
  EXPECT_EQ(share.presenceBeats, 3);
}

}  // namespace
