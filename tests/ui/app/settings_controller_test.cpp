/*
 * Exercises SettingsController over a harness vault and a fake preference store, the two places
 * its values live in. Values set through the controller go to the vault record while the vault is
 * unlocked, and a few of them are mirrored in the local preferences so that they apply while it is
 * locked. The tests lock, unlock and restart the vault around one or more controllers to show
 * which source wins, when a record is written and when listeners are told.
 */
#include "ui/app/settings_controller.h"
#include "app_state_fixture.h"
#include "support/failing_writes.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

namespace quorindal::test {
namespace {

class SettingsControllerTest : public ::testing::Test {
 protected:
  // Each call builds a fresh controller on the same vault and preferences, which is how the tests
  // imitate the next start of the application.
  std::unique_ptr<SettingsController> makeController() {
    auto controller = std::make_unique<SettingsController>(*vault.vault, prefs, vault.clock);
    // Lets work queued during construction run, so that the first checks see a settled controller.
    QCoreApplication::processEvents();
    return controller;
  }
  // Null while the vault is locked or holds no settings record; tests that dereference it rely on
  // an unlocked vault with a record.
  SettingsItemPtr record() const { return vault.vault->settings(); }

  // The vault and preferences must outlive each controller, which is given references to them;
  // controllers are locals of the tests and end first.
  VaultHarness vault;
  FakePreferenceStore store;
  LocalPrefs prefs{store};
};

// With neither source available the whole struct equals a default one; the fixed record id is
// known even so.
TEST_F(SettingsControllerTest, LockedVaultWithoutPreferencesShowsExactlyTheDefaults) {
  vault.lock();
  auto controller = makeController();
  EXPECT_EQ(controller->settings(), AppSettings{});
  EXPECT_EQ(controller->settings().appThemeId, "system");
  EXPECT_EQ(controller->settings().terminalFontSize, 13.0);
  EXPECT_FALSE(controller->settings().localeCode.has_value());
  EXPECT_EQ(controller->settingsId(), VaultIds::kSettingsId);
}

TEST_F(SettingsControllerTest, MirroredValuesApplyWhileLockedAndTheVaultRecordWinsAtUnlock) {
  auto first = makeController();
  runTask(first->setTheme("nord"));  // unlocked: stored in the vault too
  vault.lock();
  runTask(first->setTheme("dracula"));  // locked: local only
  runTask(first->setLocale(QStringLiteral("fr")));
  EXPECT_EQ(record(), nullptr);  // locked vault answers nothing

  auto second = makeController();  // as at the next start, vault still locked
  EXPECT_EQ(second->settings().appThemeId, "dracula");
  EXPECT_EQ(second->settings().localeCode, QStringLiteral("fr"));

  vault.unlock();
  EXPECT_TRUE(second->loadedFromVault());
  // Both local changes give way to the record: the theme returns from dracula to nord, and the
  // language, which the record never had, is cleared.
  EXPECT_EQ(second->settings().appThemeId, "nord");
  EXPECT_FALSE(second->settings().localeCode.has_value());
  EXPECT_EQ(record()->appThemeId(), "nord");  // the local value was not pushed into the vault
}

TEST_F(SettingsControllerTest, SettingsSurviveLockUnlockAndARestartOfTheVault) {
  auto controller = makeController();
  const QList<EditorFavorite> favorites{{"h1", "/srv"}, {"h2", "/etc"}};
  // An uneven size shows that the value comes back exactly, without being rounded to a whole or
  // half point.
  runTask(controller->setFontSize(12.74));
  runTask(controller->setCloseKeepsSession(false));
  runTask(controller->setEditorFavorites(favorites));
  runTask(controller->setAutoLock(15));

  vault.lock();
  vault.unlock();
  EXPECT_EQ(controller->settings().terminalFontSize, 12.74);
  EXPECT_FALSE(controller->settings().closeKeepsSession);

  // The controller refers to the vault object, so it is dropped before the harness replaces that
  // vault.
  controller.reset();
  vault.restartVault();
  vault.unlock();
  auto restarted = makeController();
  EXPECT_EQ(restarted->settings().terminalFontSize, 12.74);
  EXPECT_FALSE(restarted->settings().closeKeepsSession);
  EXPECT_EQ(restarted->settings().editorFavorites, favorites);
  EXPECT_EQ(restarted->settings().autoLockMinutes, 15);
  EXPECT_EQ(record()->id(), VaultIds::kSettingsId);
}

TEST_F(SettingsControllerTest, FirstVaultLoadStoresTheCurrentStateUnlessQuiet) {
  // The preference has to be there before the controller is built, because the locked vault leaves
  // it as the only source of the theme.
  store.values.insert("vo.appThemeId", QStringLiteral("nord"));
  vault.lock();
  auto controller = makeController();
  EXPECT_EQ(controller->settings().appThemeId, "nord");

  vault.unlock();
  // The write follows the unlock on its own, without a setter being called, so the test waits for
  // the record to appear.
  ASSERT_TRUE(waitUntil([&] { return record() != nullptr; }));
  EXPECT_EQ(record()->id(), VaultIds::kSettingsId);
  EXPECT_EQ(record()->appThemeId(), "nord");
}

TEST_F(SettingsControllerTest, ARecordWithANonUuidIdIsReadAndLaterWritesGoToTheFixedId) {
  SettingsItem::Fields fields;
  fields.appThemeId = "solarized";
  // The record is placed under another id before the controller exists, so its first load has to
  // find it by type and not by the fixed id.
  runTask(vault.vault->putAll({std::make_shared<const SettingsItem>("old-settings", Timestamp::epoch(), fields)}));
  auto controller = makeController();
  EXPECT_EQ(controller->settings().appThemeId, "solarized");
  EXPECT_EQ(controller->settingsId(), VaultIds::kSettingsId);

  runTask(controller->setPalette("dracula"));
  const auto fixed = vault.vault->byId<SettingsItem>(VaultIds::kSettingsId);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->terminalPaletteId(), "dracula");
  // Only the palette was set here. The theme shows that the write under the fixed id carries over
  // the values read from the old record.
  EXPECT_EQ(fixed->appThemeId(), "solarized");
}

TEST_F(SettingsControllerTest, ARevisionThatLeavesTheRecordUnchangedDoesNotNotify) {
  auto controller = makeController();
  runTask(controller->setTheme("nord"));
  // The spy starts after setTheme, so that the notification of that change is not counted.
  QSignalSpy spy(&controller->state(), &NotifierSignals::changed);

  // Adding a host changes the vault but not the settings record, which must not reach the
  // listeners.
  runTask(vault.vault->upsert(std::make_shared<const HostItem>(
      vault.vault->newId(), Timestamp::epoch(), HostItem::Fields{.label = "web", .address = "10.0.0.1"})));
  EXPECT_EQ(spy.count(), 0);

  runTask(vault.vault->upsert(
      controller->settings()
          .copyWith({.uiFontFamily = "Inter"})
          .toItem(VaultIds::kSettingsId, Timestamp::epoch())));  // as when a sync brings another device's change
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(controller->settings().uiFontFamily, "Inter");
}

TEST_F(SettingsControllerTest, UpdateMirrorsThreeValuesAndAClearedLanguageKeepsTheStoredCode) {
  auto controller = makeController();
  runTask(controller->setLocale(QStringLiteral("fr")));
  runTask(controller->setUiFont("Inter"));
  runTask(controller->setLocale(std::nullopt));
  EXPECT_FALSE(controller->settings().localeCode.has_value());
  EXPECT_FALSE(record()->localeCode().has_value());
  // The whole map is compared, so a fourth mirrored key would fail as well. Clearing the language
  // empties it in the state and in the vault record, while the preference keeps "fr".
  EXPECT_EQ(store.values, (QMap<QString, QVariant>{{"vo.appThemeId", QStringLiteral("system")},
                                                   {"vo.uiFontFamily", QStringLiteral("Inter")},
                                                   {"vo.localeCode", QStringLiteral("fr")}}));
}

TEST_F(SettingsControllerTest, AFailingVaultWriteReachesTheCallerAndTheStateStays) {
  auto controller = makeController();
  {
    // The failure is limited to this block, so writes work again before the harness is torn down.
    FailingWrites failing(vault.store->directory(), FailingWrites::Step::rename);  // the save cannot end
    EXPECT_ANY_THROW(runTask(controller->setTheme("nord")));
  }
  // The new theme stays in the state although its save threw; the controller does not go back to
  // the earlier value.
  EXPECT_EQ(controller->settings().appThemeId, "nord");
}

}  // namespace
}  // namespace quorindal::test

namespace quorindal::test {
namespace {

// The mode is checked in four places: the call's result, the controller's state, the vault record
// and the quick-unlock fake, whose key exists only while the mode is on.
TEST_F(SettingsControllerTest, QuickUnlockModeGoesThroughTheVaultAndOnlyWhileItIsUnlocked) {
  auto controller = makeController();
  QSignalSpy changes(&controller->state(), &NotifierSignals::changed);

  EXPECT_TRUE(runTask(controller->setQuickUnlockMode(QuickUnlockMode::automatic)));
  EXPECT_EQ(controller->settings().quickUnlockMode, QuickUnlockMode::automatic);
  EXPECT_EQ(record()->quickUnlockMode(), QuickUnlockMode::automatic);
  EXPECT_EQ(vault.quickUnlock.mode, QuickUnlockMode::automatic);
  EXPECT_TRUE(vault.quickUnlock.key.has_value());
  // A lower bound, since the state and the record may each cause a notification.
  EXPECT_GE(changes.count(), 1);

  EXPECT_TRUE(runTask(controller->setQuickUnlockMode(QuickUnlockMode::off)));
  EXPECT_EQ(controller->settings().quickUnlockMode, QuickUnlockMode::off);
  EXPECT_FALSE(vault.quickUnlock.key.has_value());

  vault.lock();
  changes.clear();
  // On a locked vault the call answers false instead of throwing, and leaves the state, the key
  // and the listeners untouched.
  EXPECT_FALSE(runTask(controller->setQuickUnlockMode(QuickUnlockMode::automatic)));
  EXPECT_EQ(controller->settings().quickUnlockMode, QuickUnlockMode::off);
  EXPECT_FALSE(vault.quickUnlock.key.has_value());
  EXPECT_EQ(changes.count(), 0);
}

}  // namespace
}  // namespace quorindal::test
