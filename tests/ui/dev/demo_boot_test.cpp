// Entering and leaving the demo through the application's own start, with the real engine beside
// it: the welcome's sign-in with the demo credentials, the shell over the canned data, signing
// out back to the real application, and the real vault and preferences untouched by the demo.

#include "api/account_service.h"
#include "api/google_sign_in_actions.h"
#include "core/no_local_authentication.h"
#include "core/remote_access_actions.h"
#include "ssh/links/local_share_actions.h"
#include "ssh/links/session_linker.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "ui/app/app_boot.h"
#include "ui/app/app_restart.h"
#include "ui/app/app_root.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/local_prefs.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/dev/demo_mode.h"
#include "ui/screens/account/second_factor.h"
#include "ui/screens/welcome/welcome_sign_in_screen.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/shell/shell_root.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/widget_test_support.h"
#include "vault/host_item.h"
#include "vault/vault_repository.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// The program's window as the runner keeps it: the root remounts on each new container.
struct DemoBootHarness {
  DemoBootHarness() {
    boot.setPreferenceStore(prefs);
    boot.setDemoClock(&clock);
    boot.setExtraOverrides({ProviderContainer::overrideWithValue(
        localAuthenticationProvider, std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication))});
    window = std::make_unique<TestWindow>(QSize(1100, 760));
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QObject::connect(&boot, &AppBoot::containerEnding, window.get(), [this] { delete std::exchange(root, nullptr); });
    QObject::connect(&boot, &AppBoot::containerReady, window.get(), [this] {
      if (!root) mount();
    });
  }
  ~DemoBootHarness() {
    delete std::exchange(root, nullptr);
    window.reset();
    QCoreApplication::processEvents();
  }
  void mount() {
    root = new ShellRoot(*boot.container());
    layout->addWidget(root);
    QCoreApplication::processEvents();
  }
  std::optional<RootScreen> screen() const {
    AppRoot* app = window->findChild<AppRoot*>();
    return app ? app->screen() : std::nullopt;
  }
  QStringList hostLabels() const {
    QStringList labels;
    for (const HostItemPtr& host : boot.container()->read(vaultProvider)->allOf<HostItem>()) labels << host->label();
    return labels;
  }
  void restart() { runTask((*boot.container()->read(appRestartProvider))()); }

  TempSupportDir dir;
  std::shared_ptr<FakePreferenceStore> prefs = std::make_shared<FakePreferenceStore>();
  ManualClock clock;
  AppBoot boot;
  std::unique_ptr<TestWindow> window;
  QVBoxLayout* layout = nullptr;
  QWidget* root = nullptr;
};

TEST(DemoBoot, TheWelcomeSignInEntersTheDemoAndSigningOutReturnsToTheRealApplicationAsItWas) {
  DemoBootHarness h;
  h.prefs->values.insert("vo.lastHost", "h-real");
  runTask(h.boot.boot());  // the window mounts the root on the new container
  ASSERT_FALSE(h.boot.inDemo());
  ASSERT_EQ(h.screen(), RootScreen::welcome);
  const std::shared_ptr<EngineServices> real = h.boot.container()->read(engineProvider);

  // The welcome's sign-in, with the address typed in capitals between spaces.
  auto* signIn = h.window->findChild<VoInteractive*>("welcome-sign-in");
  ASSERT_NE(signIn, nullptr);
  QTest::mouseClick(signIn, Qt::LeftButton, {}, signIn->rect().center());
  ASSERT_TRUE(waitUntil([&] { return h.screen() == RootScreen::welcomeSignIn; }));
  auto* form = h.window->findChild<WelcomeSignInScreen*>();
  ASSERT_NE(form, nullptr);
  QTest::keyClicks(form->findChild<VoTextField*>("welcome-email")->editor(),
                   "  " + demo::DemoMode::email().toUpper() + " ");
  QTest::keyClicks(form->findChild<VoTextField*>("welcome-password")->editor(), "vesk");
  QTest::keyClick(form->findChild<VoTextField*>("welcome-password")->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return h.boot.inDemo() && h.screen() == RootScreen::shell; }))
      << "in the demo: " << h.boot.inDemo() << ", screen " << int(h.screen().value_or(RootScreen(-1))) << ", flag "
      << h.prefs->values.contains("demo_mode");
  EXPECT_EQ(h.prefs->values.value("demo_mode"), QVariant(true));
  EXPECT_EQ(real->account->status().value(), AccountStatus::signedOut) << "the real account was not asked";
  const QStringList labels = h.hostLabels();
  EXPECT_EQ(labels.size(), 25);
  EXPECT_FALSE(labels.contains("legacy-fra-02"));
  EXPECT_TRUE(labels.contains("macbook"));
  ProviderContainer& demoState = *h.boot.container();
  EXPECT_NE(demoState.read(sessionLinkerProvider), nullptr);
  EXPECT_NE(demoState.read(localShareProvider), nullptr);
  EXPECT_NE(demoState.read(remoteAccessProvider), nullptr);
  EXPECT_NE(demoState.read(googleSignInProvider), nullptr);
  // The demo account has no second factor yet: the shell offers one.
  const auto bannerShown = [&] {
    for (const SecondFactorBanner* banner : h.window->findChildren<SecondFactorBanner*>()) {
      if (banner->isVisible()) return true;
    }
    return false;
  };
  EXPECT_TRUE(waitUntil([&] {
    h.clock.advance(std::chrono::milliseconds(50));
    return bannerShown();
  })) << "no second-factor banner";

  // What the demo writes stays in the demo.
  runTask(h.boot.container()->read(localPrefsProvider)->write({{"lastHost", "h-nas"}}));
  runTask(h.boot.container()->read(vaultProvider)->remove("h-nas"));
  EXPECT_EQ(h.prefs->values.value("vo.lastHost"), QVariant("h-real"));

  // Signing out leaves the demo at once.
  runTask(h.boot.container()->read(accountProvider)->signOut(true));
  ASSERT_TRUE(waitUntil([&] { return !h.boot.inDemo() && h.screen() == RootScreen::welcome; }));
  EXPECT_FALSE(h.prefs->values.contains("demo_mode"));
  EXPECT_EQ(h.prefs->values.value("vo.lastHost"), QVariant("h-real"));
  EXPECT_EQ(h.boot.container()->read(engineProvider), real);

  // A real vault open when the demo starts is locked, and the demo starts from the canned data again.
  runTask(real->vault->create("real master password 1"), std::chrono::seconds(60));
  ASSERT_EQ(real->vault->status().value(), VaultStatus::unlocked);
  ASSERT_TRUE(demo::DemoMode::setOn(*h.prefs, true));
  h.restart();
  ASSERT_TRUE(waitUntil([&] { return h.boot.inDemo() && h.screen() == RootScreen::shell; }));
  EXPECT_EQ(real->vault->status().value(), VaultStatus::locked);
  EXPECT_TRUE(h.hostLabels().contains("nas"));
}

// The rail's Account entry and the account section on the vault page read the one last sync of
// the demo account against the demo's clock, and both move on as it passes with nothing else
// happening.
TEST(DemoBoot, TheRailAndTheAccountPageGiveTheLastSyncTheSameAgeAsTimePasses) {
  DemoBootHarness h;
  ASSERT_TRUE(demo::DemoMode::setOn(*h.prefs, true));
  runTask(h.boot.boot());
  ASSERT_TRUE(waitUntil([&] { return h.boot.inDemo() && h.screen() == RootScreen::shell; }));
  h.boot.container()->read(navProvider)->openVault();
  const auto railSays = [&] {
    auto* entry = h.window->findChild<RailFixedEntry*>("rail-account");
    return entry && entry->subtitle() ? *entry->subtitle() : QString("<none>");
  };
  const auto pageSays = [&] {
    auto* text = h.window->findChild<VoText*>("account-sync-state");
    return text && text->isVisible() ? text->text() : QString("<none>");
  };
  ASSERT_TRUE(waitUntil([&] { return pageSays() == "Synced just now"; })) << pageSays().toStdString();
  EXPECT_EQ(railSays(), "Synced just now");
  for (const auto& [minutes, said] : {std::pair{1, "Synced 1 min ago"}, std::pair{8, "Synced 8 min ago"}}) {
    h.clock.advance(std::chrono::minutes(minutes == 1 ? 1 : 7));
    QCoreApplication::processEvents();
    EXPECT_EQ(pageSays(), said) << minutes;
    EXPECT_EQ(railSays(), said) << minutes;
  }
}

}  // namespace
}  // namespace quorindal::test
