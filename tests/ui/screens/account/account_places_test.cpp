// The account where it shows outside its section: the rail's Account entry, and the language
// chosen in the settings.

#include "engine/engine_services.h"
#include "fake_account_service.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/app/app_root.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/local_prefs.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/account/account_section_controller.h"
#include "ui/screens/settings/settings_choices.h"
#include "ui/screens/welcome/welcome_sign_in_screen.h"
#include "ui/shell/rail_account_entry.h"
#include "ui/util/enum_labels.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/widget_test_support.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Each row compares the whole look: title, subtitle and icon. In the first row the sync has failed
// too, yet the expired session is what shows, because signing in again has to come before anything
// else.
TEST(RailAccountEntry, SaysHowSyncStandsFirstMatchWinning) {
  const AppLocalizations& t = AppLocalizations::ofLocale(QLocale("en"));
  using Icon = RailAccountLook::Icon;
  const QString expired =
      "Session expired on this device: the server no longer recognizes it. Sign in again to resume sync. Your local "
      "data is intact.";
  struct Case {
    AccountStatus status;
    SyncStatus sync;
    std::optional<QString> code;
    // Empty means no sync has finished yet, which turns an idle state into "Never synced".
    std::optional<QDateTime> last;
    RailAccountLook look;
  };
  // A fixed time keeps the relative text independent of when the test runs: 300 seconds before it
  // gives "Synced 5 min ago".
  const Timestamp now = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
  const QDateTime fiveMinutesAgo = now.addSecs(-300).toDateTime();
  for (const Case& c : {
           Case{AccountStatus::sessionExpired, SyncStatus::error, {}, {}, {"Sign in again", expired, Icon::off}},
           Case{AccountStatus::signedIn,
                SyncStatus::error,
                QString("quota_exceeded"),
                {},
                {"Sync error", syncErrorLabel(t, QString("quota_exceeded")), Icon::plain}},
           Case{AccountStatus::signedOut, SyncStatus::disabled, {}, {}, {"Sync disabled", "Sync disabled", Icon::off}},
           Case{AccountStatus::signedIn, SyncStatus::idle, {}, {}, {"Never synced", "Never synced", Icon::done}},
           Case{AccountStatus::signedIn,
                SyncStatus::idle,
                {},
                fiveMinutesAgo,
                {"Synced 5 min ago", "Synced 5 min ago", Icon::done}},
           Case{AccountStatus::signedIn, SyncStatus::syncing, {}, {}, {"Syncing", "Syncing", Icon::syncing}},
           Case{AccountStatus::signedIn,
                SyncStatus::offline,
                {},
                {},
                {"Offline, sync pending", "Offline, sync pending", Icon::off}},
       }) {
    EXPECT_EQ(railAccountLook(t, c.status, c.sync, c.code, c.last, now), c.look) << c.look.subtitle.toStdString();
  }
}

class LanguageToTheAccountTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so whatever they queued on the event loop is
  // delivered before the test starts.
  LanguageToTheAccountTest() { QCoreApplication::processEvents(); }
  // The order of these members matters: prefs is built on the store, and settings on the vault,
  // its clock and prefs, so each must come after what it uses.
  VaultHarness vault;
  FakePreferenceStore store;
  LocalPrefs prefs{store};
  SettingsController settings{*vault.vault, prefs, vault.clock};
  FakeAccountService account;
};

TEST_F(LanguageToTheAccountTest, AChosenLanguageGoesToTheAccountOnlyWhileSignedIn) {
  runTask(chooseLanguage(settings, "fr", &account));
  EXPECT_FALSE(account.calls.contains("updateLocale(fr)")) << "signed out";
  account.setStatus(AccountStatus::signedIn);
  // The next updateLocale call fails with this error. The call is still recorded, which is how the
  // checks below can see that it was tried.
  account.failWith["updateLocale"] = {"network"};
  runTask(chooseLanguage(settings, "en", &account));
  QCoreApplication::processEvents();
  EXPECT_TRUE(account.calls.contains("updateLocale(en)"));
  EXPECT_EQ(settings.settings().localeCode, "en") << "the account's refusal changes nothing here";
  runTask(chooseLanguage(settings, "system", &account));
  // Of the three choices only "en" was sent: "fr" was chosen while signed out, and "system" names
  // no language and clears the stored code.
  EXPECT_EQ(account.calls.filter("updateLocale").size(), 1) << "the system's language is not sent";
  EXPECT_FALSE(settings.settings().localeCode);
}

// The application root and the welcome's sign-in over an unlocked or empty vault, in a window.
class AccountRootTest : public ::testing::Test {
 protected:
  // Hands raw pointers to the vault and the account to the services, so a test that replaces the
  // vault or presets the account must do so before calling this. Both scopes are installed on the
  // window before AppRoot is made inside it, so that they are in place when it is built.
  void mount() {
    services->vault = vault.vault.get();
    services->account = &account;
    services->vaultLoadFailure = &vault.vault->loadFailure();
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider, services),
        ProviderContainer::overrideWithValue(preferenceStoreProvider,
                                             std::shared_ptr<PreferenceStore>(&store, [](auto*) {})),
        ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(&vault.clock, [](auto*) {})),
    });
    window = std::make_unique<TestWindow>(QSize(700, 700));
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale("en")));
    auto* layout = new QVBoxLayout(window.get());
    root = new AppRoot([](QWidget* parent) { return new QWidget(parent); }, window.get());
    layout->addWidget(root);
    QCoreApplication::processEvents();
  }
  // Usable only after mount(), which creates the container.
  std::shared_ptr<SettingsController> settings() { return container->read(settingsProvider); }

  // Members are destroyed in reverse order: the window goes first and takes the root widget with
  // it, then the container, and only later the services, account, store and vault they use. This
  // folder goes last, after a vault that may keep its files in it.
  TempSupportDir emptyDir;
  VaultHarness vault;
  FakePreferenceStore store;
  FakeAccountService account;
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  // Owned by the window as its child widget, so it is not deleted here.
  AppRoot* root = nullptr;
};

// The account's language is taken at a sign-in, not from the state this device kept, whether
// that state was read before the root was made or after (a desktop's keychain answers late).
struct KeptStateCase {
  const char* what;
  // When true, the account is not loaded and reads as signed out while the root is made; the kept
  // state arrives later through finishLoading().
  bool readAfterTheStart;
  // Must be signedIn when the state is read before the start, because the test sets that status
  // itself and uses this value only afterwards.
  AccountStatus kept;
};

class AccountRootLanguageTest : public AccountRootTest, public ::testing::WithParamInterface<KeptStateCase> {};

TEST_P(AccountRootLanguageTest, TheAccountsLanguageIsTakenAtSignInNotFromTheKeptState) {
  const KeptStateCase& c = GetParam();
  account.locale = QString("fr");
  account.setStatus(AccountStatus::signedIn);
  if (c.readAfterTheStart) {
    account.loadedState = false;
    account.setStatus(AccountStatus::signedOut);
  }
  mount();
  ASSERT_TRUE(waitUntil([&] { return root->screen() == RootScreen::shell; }));
  // Delivered once the shell is showing, so that a kept signed-in state arrives as a change of
  // status the running application can see. It must still not count as a sign-in.
  if (c.readAfterTheStart) account.finishLoading(c.kept);
  QCoreApplication::processEvents();
  EXPECT_FALSE(settings()->settings().localeCode) << c.what << ": nothing changes at start";
  // A sign-in is a change to signedIn. From a state that is already signedIn the next line would
  // change nothing, so the session expires first; a signed-out one can go there directly.
  if (c.kept == AccountStatus::signedIn) account.setStatus(AccountStatus::sessionExpired);
  account.setStatus(AccountStatus::signedIn);
  // Waits because the language may be stored some turns of the event loop after the status change.
  EXPECT_TRUE(waitUntil([&] { return settings()->settings().localeCode == QString("fr"); })) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    KeptStates, AccountRootLanguageTest,
    ::testing::Values(KeptStateCase{"signed in, read before the start", false, AccountStatus::signedIn},
                      KeptStateCase{"signed in, read after the start", true, AccountStatus::signedIn},
                      KeptStateCase{"signed out, read after the start", true, AccountStatus::signedOut}));

TEST_F(AccountRootTest, TheWelcomesSignInAsksForTheCodeAndTellsAPasswordThatDoesNotOpenTheVault) {
  // A device without a vault yet.
  vault.vault.reset();
  // The new vault is built on this store, so the store has to be replaced first. An empty folder
  // holds no vault, which is what brings up the welcome screen, and init() finishes before mount()
  // so that the root starts from a vault that has been read.
  vault.store = std::make_unique<FileVaultStore>(emptyDir.path());
  vault.vault = std::make_unique<LocalVault>("test-pc", vault.quickUnlock, "Unlock", *vault.store, vault.clock);
  runTask(vault.vault->init());
  mount();
  ASSERT_EQ(root->screen(), RootScreen::welcome);
  auto* signIn = window->findChild<VoInteractive*>("welcome-sign-in");
  ASSERT_NE(signIn, nullptr);
  QTest::mouseClick(signIn, Qt::LeftButton, {}, signIn->rect().center());
  ASSERT_TRUE(waitUntil([&] { return root->screen() == RootScreen::welcomeSignIn; }));
  auto* screen = window->findChild<WelcomeSignInScreen*>();
  ASSERT_NE(screen, nullptr);
  const auto field = [&](const char* name) { return screen->findChild<VoTextField*>(name); };
  // One error for each call, used in order. The first attempt is asked for a code; the second,
  // sent with the code, meets a password that does not open the vault.
  account.failWith["signIn"] = {"totp_required", "vault:wrong_password"};
  // The spaces around the address are typed on purpose: the recorded calls below must show it
  // without them.
  QTest::keyClicks(field("welcome-email")->editor(), " ada@example.com ");
  QTest::keyClicks(field("welcome-password")->editor(), "pw");
  QTest::keyClick(field("welcome-password")->editor(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return field("welcome-code")->isVisible(); }));
  QTest::keyClicks(field("welcome-code")->editor(), "123456");
  QTest::keyClick(field("welcome-code")->editor(), Qt::Key_Return);
  // Counts every call on the account, not just sign-ins, so the full comparison that follows also
  // shows that nothing else was asked of it.
  ASSERT_TRUE(waitUntil([&] { return account.calls.size() == 2; }));
  EXPECT_EQ(account.calls, (QStringList{"signIn(ada@example.com,pw,<none>)", "signIn(ada@example.com,pw,123456)"}));
  // A call is recorded before its outcome reaches the screen, so the message is looked for only
  // once the controller is no longer busy.
  ASSERT_TRUE(waitUntil([&] { return !screen->controller()->current().busy; }));
  bool told = false;
  // Searches only inside the code field, since the error must appear there; one matching text
  // among its children is enough.
  for (VoText* text : field("welcome-code")->findChildren<VoText*>()) told |= text->text() == "Wrong password.";
  EXPECT_TRUE(told);

  auto* back = screen->findChild<VoInteractive*>("welcome-back");
  // Going back must still work after a failed attempt and lead to the first welcome screen.
  QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
  ASSERT_TRUE(waitUntil([&] { return root->screen() == RootScreen::welcome; }));
}

}  // namespace
}  // namespace quorindal::test
