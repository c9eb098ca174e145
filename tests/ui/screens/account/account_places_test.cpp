// The account where it shows outside its section: the rail's Account entry, and the language
// chosen in the settings.

#include "fake_account_service.h"
#include "l10n/app_localizations.h"
#include "support/run_task.h"
#include "ui/app/app_state_fixture.h"
#include "ui/app/local_prefs.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/settings/settings_choices.h"
#include "ui/shell/rail_account_entry.h"
#include "ui/util/enum_labels.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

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
    std::optional<QDateTime> last;
    RailAccountLook look;
  };
  const QDateTime fiveMinutesAgo = QDateTime::currentDateTimeUtc().addSecs(-300);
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
    EXPECT_EQ(railAccountLook(t, c.status, c.sync, c.code, c.last), c.look) << c.look.subtitle.toStdString();
  }
}

class LanguageToTheAccountTest : public ::testing::Test {
 protected:
  LanguageToTheAccountTest() { QCoreApplication::processEvents(); }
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
  account.failWith["updateLocale"] = {"network"};
  runTask(chooseLanguage(settings, "en", &account));
  QCoreApplication::processEvents();
  EXPECT_TRUE(account.calls.contains("updateLocale(en)"));
  EXPECT_EQ(settings.settings().localeCode, "en") << "the account's refusal changes nothing here";
  runTask(chooseLanguage(settings, "system", &account));
  EXPECT_EQ(account.calls.filter("updateLocale").size(), 1) << "the system's language is not sent";
  EXPECT_FALSE(settings.settings().localeCode);
}

}  // namespace
}  // namespace quorindal::test
