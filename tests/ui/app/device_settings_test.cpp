/*
 * Checks how device settings travel between the preference store and the controller, and how the
 * effective font size and the keymap follow from them. A test seeds the fake store, builds a
 * controller over it, runs setters and compares both the settings in memory and the text stored.
 * Seeding comes before building, and a second controller over the same store plays the part of a
 * restart. The last tests cover the font size text and the desktop's own two preferences.
 */
#include "app_state_fixture.h"
#include "ui/app/desktop_settings.h"
#include "ui/app/keymap_state.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <gmock/gmock.h>

namespace quorindal::test {
namespace {

class DeviceSettingsTest : public ::testing::Test {
 protected:
  // The callback captures the fixture and counts its calls in taps, so the controller must not
  // outlive the test.
  std::unique_ptr<DeviceSettingsController> makeController() {
    return std::make_unique<DeviceSettingsController>(prefs, keyBar, appSettings, [this] { ++taps; });
  }
  // A name that is not stored gives an invalid QVariant, which equals no text.
  QVariant stored(const char* name) const { return store.values.value(LocalPrefs::keyOf(name)); }

  // The preferences are built over the store, so the store has to be declared before them.
  FakePreferenceStore store;
  LocalPrefs prefs{store};
  FakeKeyBarCodec keyBar;
  Notifier<AppSettings> appSettings;
  int taps = 0;
};

TEST_F(DeviceSettingsTest, FontSizeIsSnappedClampedAndZoomTapsAtTheLimits) {
  struct Case {
    double start;  // 0: no override, the synced 13.0 applies
    const char* op;
    double requested;
    double stored;
    // What setFontSize returns: whether the requested size lay beyond the limits. The zoom cases
    // do not check it.
    bool outside;
    // How often the callback ran: once for a zoom that is already at its limit, not for one that
    // just reaches it, as 27.5 to 28.
    int taps;
  };
  // Sizes move in halves between 8 and 28. 12.74 doubled is 25.48, rounded to 25, hence 12.5;
  // 12.75 doubled is 25.5, rounded up to 26, hence 13. Zooming without an override starts from the
  // synced 13.0 and gives 13.5 or 12.5.
  const Case cases[] = {
      {0, "set", 30, 28.0, true, 0},   {0, "set", 12.74, 12.5, false, 0}, {0, "set", 12.75, 13.0, false, 0},
      {0, "set", 7, 8.0, true, 0},     {28, "in", 0, 28.0, false, 1},     {8, "out", 0, 8.0, false, 1},
      {27.5, "in", 0, 28.0, false, 0}, {0, "in", 0, 13.5, false, 0},      {0, "out", 0, 12.5, false, 0},
  };
  for (const Case& c : cases) {
    // Each case gets an empty store and a new controller, so no override leaks in from the case
    // before.
    store.values.clear();
    if (c.start > 0) store.values.insert("vo.terminalFontSizeLocal", QString::number(c.start, 'f', 1));
    taps = 0;
    auto controller = makeController();
    const std::string name = std::string(c.op) + " from " + std::to_string(c.start);
    if (QString::fromLatin1(c.op) == "set") {
      EXPECT_EQ(runTask(controller->setFontSize(c.requested)), c.outside) << name;
    } else if (QString::fromLatin1(c.op) == "in") {
      runTask(controller->zoomIn());
    } else {
      runTask(controller->zoomOut());
    }
    EXPECT_EQ(controller->settings().terminalFontSize, c.stored) << name;
    EXPECT_EQ(controller->terminalFontSize().value(), c.stored) << name;
    EXPECT_EQ(stored("terminalFontSizeLocal"), QString::number(c.stored, 'f', 1)) << name;
    EXPECT_EQ(taps, c.taps) << name;
  }
}

TEST_F(DeviceSettingsTest, StoredValuesLoadLeniently) {
  // The 9.3 snaps to 9.5, since 18.6 halves round to 19. The empty piece between g1 and g2 is
  // dropped. Of the shortcuts, "=primary+q" has no action and "split" no equals sign, so both are
  // skipped, while "palette=" is kept with an empty combination.
  store.values = {{"vo.terminalFontSizeLocal", QStringLiteral("9.3")},
                  {"vo.terminalInputMode", QStringLiteral("direct")},
                  {"vo.keyBarKeys", QStringLiteral("esc,tab,enter,ctrl,alt,left,up,down,right,pipe,slash,tilde,minus")},
                  {"vo.remoteAccess", QStringLiteral("off")},
                  {"vo.answerClaude", QStringLiteral("no")},
                  {"vo.appLockMinutes", QStringLiteral("ten")},
                  {"vo.mcpAutoRunGrants", QStringLiteral("g1,,g2")},
                  {"vo.shortcuts", QStringLiteral("palette=;=primary+q;split;zoom_in=primary+shift+k2b")}};
  auto controller = makeController();
  const DeviceSettings& s = controller->settings();
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.terminalFontSize, 9.5);
  EXPECT_EQ(s.inputMode, TerminalInputMode::direct);
  EXPECT_FALSE(s.keyBarKeyIds.has_value());  // the defaults are no override
  EXPECT_FALSE(s.remoteAccess);
  EXPECT_TRUE(s.answerClaude);  // only "off" turns it off
  EXPECT_TRUE(s.mirrorRemote);
  EXPECT_FALSE(s.appLockMinutes.has_value());
  EXPECT_EQ(s.autoRunGrantIds, (QStringList{"g1", "g2"}));
  EXPECT_EQ(s.shortcutOverrides, (ShortcutOverrides{{"palette", ""}, {"zoom_in", "primary+shift+k2b"}}));

  store.values.insert("vo.keyBarKeys", true);  // not a text: the whole store reads as defaults
  EXPECT_EQ(makeController()->settings(), DeviceSettings{.loaded = true});
}

TEST_F(DeviceSettingsTest, FlagsThatDefaultToOnAreStoredOnlyWhenOff) {
  auto controller = makeController();
  runTask(controller->setRemoteAccess(false));
  EXPECT_EQ(stored("remoteAccess"), QStringLiteral("off"));
  runTask(controller->setRemoteAccess(true));
  EXPECT_FALSE(store.values.contains("vo.remoteAccess"));
  EXPECT_TRUE(store.values.isEmpty());  // all defaults: every name removed

  // The grants are edited as a list: g1, then g1 and g2, then g2 alone, which is the text stored.
  // An empty shortcut is an override in its own right and is written as "palette=".
  runTask(controller->setAppLockMinutes(10));
  runTask(controller->setInputMode(TerminalInputMode::composition));
  runTask(controller->setGrantAutoRun("g1", true));
  runTask(controller->setGrantAutoRun("g2", true));
  runTask(controller->setGrantAutoRun("g1", false));
  runTask(controller->setShortcut("palette", QString()));
  runTask(controller->setShortcut("split", QStringLiteral("primary+shift+k3b")));
  EXPECT_EQ(store.values,
            (QMap<QString, QVariant>{{"vo.appLockMinutes", QStringLiteral("10")},
                                     {"vo.terminalInputMode", QStringLiteral("composition")},
                                     {"vo.mcpAutoRunGrants", QStringLiteral("g2")},
                                     {"vo.shortcuts", QStringLiteral("palette=;split=primary+shift+k3b")}}));

  auto reloaded = makeController();
  EXPECT_EQ(reloaded->settings(), controller->settings());
  // The empty override leaves palette without a combination instead of bringing its default back.
  // In "k3b" the digits are hexadecimal: 0x3b is the code of the semicolon.
  const Keymap keymap = Keymap::from(toMap(reloaded->settings().shortcutOverrides));
  EXPECT_FALSE(keymap.comboOf(AppAction::palette).has_value());
  EXPECT_EQ(keymap.comboOf(AppAction::split)->key(), LogicalKey(';'));
}

TEST_F(DeviceSettingsTest, KeyBarOverrideIsClearedWhenItEqualsTheDefaults) {
  auto controller = makeController();
  // Swapping two keys is enough to differ from the defaults, as the order counts. The unknown
  // "nope" and the second "esc" are both dropped, so what remains is exactly the reordered list.
  QStringList reordered = defaultKeyBarIds();
  std::swap(reordered[0], reordered[1]);
  runTask(controller->setKeyBarKeys(reordered + QStringList{"nope", "esc"}));
  EXPECT_EQ(controller->settings().keyBarKeyIds, reordered);
  EXPECT_EQ(stored("keyBarKeys"), reordered.join(','));

  runTask(controller->setKeyBarKeys(defaultKeyBarIds()));
  EXPECT_FALSE(controller->settings().keyBarKeyIds.has_value());
  EXPECT_FALSE(store.values.contains("vo.keyBarKeys"));

  // The "-" keeps an empty bar apart from a missing name, which would read as the defaults. The
  // last check therefore needs an override that is present and empty.
  runTask(controller->setKeyBarKeys({"nope"}));  // nothing left: an empty bar survives a restart
  EXPECT_EQ(stored("keyBarKeys"), QStringLiteral("-"));
  EXPECT_EQ(makeController()->settings().keyBarKeyIds, QStringList{});
}

TEST_F(DeviceSettingsTest, SettersWriteOnlyOnRealChangesAndTheKeymapFollowsOverrides) {
  auto controller = makeController();
  // The keymap state follows the controller's state, so it is declared after the controller and
  // destroyed before it.
  KeymapState keymap(controller->state());
  QSignalSpy keymapChanged(&keymap, &KeymapState::changed);

  runTask(controller->setShortcut("palette", QStringLiteral("primary+j")));
  EXPECT_EQ(keymapChanged.count(), 1);
  EXPECT_EQ(keymap.keymap().comboOf(AppAction::palette)->encode(), "primary+j");

  // Each of the four calls asks for what already holds: the same combination, no override for
  // split, remote access at its default, and a grant g1 never had. None may write or signal.
  const int writes = store.writes;
  runTask(controller->setShortcut("palette", QStringLiteral("primary+j")));
  runTask(controller->setShortcut("split", std::nullopt));
  runTask(controller->setRemoteAccess(true));
  runTask(controller->setGrantAutoRun("g1", false));
  EXPECT_EQ(store.writes, writes);
  runTask(controller->setMirrorRemote(false));  // not a shortcut: the keymap stays
  EXPECT_EQ(keymapChanged.count(), 1);

  runTask(controller->resetShortcuts());
  EXPECT_EQ(keymapChanged.count(), 2);
  EXPECT_FALSE(keymap.keymap().isOverridden(AppAction::palette));
  EXPECT_FALSE(store.values.contains("vo.shortcuts"));
}

TEST_F(DeviceSettingsTest, EffectiveFontSizeFollowsTheSyncedSizeUntilOverridden) {
  auto controller = makeController();
  // 15.2 snaps to 15.0. The override of 11 then hides the synced change to 20, and the reset
  // uncovers that latest value, not the 15 from before the override.
  appSettings.set(AppSettings{.terminalFontSize = 15.2});
  EXPECT_EQ(controller->terminalFontSize().value(), 15.0);
  runTask(controller->setFontSize(11));
  appSettings.set(AppSettings{.terminalFontSize = 20});
  EXPECT_EQ(controller->terminalFontSize().value(), 11.0);
  runTask(controller->resetFontSize());
  EXPECT_EQ(controller->terminalFontSize().value(), 20.0);
}

TEST(FontSizeNumberTest, WholeSizesHaveNoDecimals) {
  // The first argument is the decimal mark. The number is snapped and clamped before it is
  // written: 13.3 is 26.6 halves, so 27 and "13,5"; 40 stops at 28.
  EXPECT_EQ(fontSizeNumber(".", 13.0), "13");
  EXPECT_EQ(fontSizeNumber(",", 13.5), "13,5");
  EXPECT_EQ(fontSizeNumber(",", 13.3), "13,5");
  EXPECT_EQ(fontSizeNumber(".", 40), "28");
}

TEST(DesktopSettingsTest, OnlyTheTextZeroTurnsAPreferenceOff) {
  struct Case {
    std::optional<QString> closeHides, showTray;
    DesktopSettings expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, {true, true}},
      {QStringLiteral("0"), std::nullopt, {false, true}},
      {QStringLiteral("false"), QStringLiteral("0"), {true, false}},
  };
  // A preference without a value is left out of the store, so the first case reads names that do
  // not exist. The "false" of the last case still counts as on.
  for (const Case& c : cases) {
    FakePreferenceStore store;
    if (c.closeHides) store.values.insert("vo.desktop.closeHidesWindow", *c.closeHides);
    if (c.showTray) store.values.insert("vo.desktop.showTrayIcon", *c.showTray);
    DesktopSettingsController controller(store);
    EXPECT_EQ(controller.state().value(), c.expected);
  }
}

}  // namespace
}  // namespace quorindal::test
