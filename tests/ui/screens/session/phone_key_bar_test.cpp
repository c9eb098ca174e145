/*
 * Exercises the phone key bar from its input logic up to the mounted widget. The first tests press
 * catalogue keys against a recording session and compare the texts it was sent, with the terminal
 * modes and the armed Ctrl or Alt taken into account. The fixture then mounts a bar that takes its
 * keys from the device settings, so a change there shows on the bar. Modes come from what the host
 * prints, so that output has to arrive before the keys are pressed.
 */
#include "ui/screens/session/key_bar/phone_key_bar.h"

#include "l10n/app_localizations.h"
#include "phone_support.h"
#include "ui/app/device_settings.h"
#include "ui/screens/session/key_bar/key_bar_customize_sheet.h"
#include "ui/screens/session/key_bar/key_bar_input.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

KeyBarKey key(const QString& id) { return KeyBarKeys::resolve({id}).value(0); }

// Presses the keys in order and gives what the session was sent.
struct PressCase {
  const char* name;
  QByteArray hostSaid;  // modes the program asked for first
  QStringList presses;
  QStringList sent;
  // Both default to false because the next key normally uses up an armed modifier; only the cases
  // that leave one armed say so.
  bool ctrlAfter = false;
  bool altAfter = false;
};

// A modifier is used up even by a key it does not change: Ctrl then pipe sends a plain "|", and
// the second pipe finds Ctrl off. Paste is different and leaves Ctrl armed. With Ctrl and Alt both
// armed, Esc goes out as two ESC bytes, the first of them added by Alt.
TEST(KeyBarInput, KeysGoThroughTheEncoderAndTheStickyModifiersApplyOnce) {
  const QString esc = QStringLiteral("\x1b");
  const QList<PressCase> cases{
      {"arrow", "", {"up"}, {esc + "[A"}},
      {"arrow in application cursor mode", "\x1b[?1h", {"up"}, {esc + "OA"}},
      {"home and end in application cursor mode", "\x1b[?1h", {"home", "end"}, {esc + "OH", esc + "OF"}},
      {"end", "", {"end"}, {esc + "[F"}},
      {"function keys", "", {"f1", "f5", "f12"}, {esc + "OP", esc + "[15~", esc + "[24~"}},
      {"return in newline mode", "\x1b[20h", {"enter"}, {"\r\n"}},
      {"ctrl leaves a symbol alone", "", {"ctrl", "pipe", "pipe"}, {"|", "|"}},
      {"ctrl leaves an arrow alone", "", {"ctrl", "left"}, {esc + "[D"}},
      {"alt puts ESC before an arrow", "", {"alt", "left", "left"}, {esc + esc + "[D", esc + "[D"}},
      {"ctrl and alt with Esc", "", {"ctrl", "alt", "esc"}, {esc + esc}},
      {"ctrl twice is off again", "", {"ctrl", "ctrl", "tilde"}, {"~"}},
      {"ctrl stays armed over paste", "", {"ctrl", "paste"}, {"clip"}, true},
      {"alt stays armed", "", {"alt"}, {}, false, true},
      {"shortcut keys", "", {"ctrl_c", "ctrl_r"}, {"\x03", "\x12"}},
  };
  // The paste key takes its text from the clipboard, which is set once because the cases only read
  // it.
  QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
  for (const PressCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own session and input, so no mode or armed modifier carries over to the
    // next one.
    auto session = recordingSession("s");
    session->hostPrints(c.hostSaid);
    KeyBarInput input;
    input.setSession(session);
    for (const QString& id : c.presses) input.press(key(id));
    EXPECT_EQ(session->sent, c.sent);
    EXPECT_EQ(input.ctrlArmed(), c.ctrlAfter);
    EXPECT_EQ(input.altArmed(), c.altAfter);
  }
}

TEST(KeyBarInput, APasteStaysInsideBracketedPasteAndCannotEndItEarly) {
  auto session = recordingSession("s");
  KeyBarInput input;
  input.setSession(session);
  // The line feed leaves as Return even without bracketed paste.
  input.paste(QStringLiteral("ls\nrm -rf x"));
  input.paste(QString());  // an empty clipboard sends nothing
  session->hostPrints("\x1b[?2004h");
  // The text holds an end marker of its own. Its ESC is dropped, so "[201~" arrives as plain
  // characters and the real marker comes last, after both lines.
  input.paste(QStringLiteral("echo a\x1b[201~\nrm -rf x\n"));
  EXPECT_EQ(session->sent,
            QStringList({QStringLiteral("ls\rrm -rf x"), QStringLiteral("\x1b[200~echo a[201~\rrm -rf x\r\x1b[201~")}));
}

TEST(KeyBarInput, ModifiersBelongToTheBarAndFollowItToAnotherSession) {
  auto first = recordingSession("a");
  auto second = recordingSession("b");
  KeyBarInput input;
  input.setSession(first);
  input.press(key("alt"));
  // The armed Alt is kept by the input, not by the session: it sends nothing to the first one and
  // puts its ESC before the arrow in the second.
  input.setSession(second);
  input.press(key("right"));
  EXPECT_TRUE(first->sent.isEmpty());
  EXPECT_EQ(second->sent, QStringList{QStringLiteral("\x1b\x1b[C")});
}

class PhoneKeyBarTest : public ::testing::Test {
 protected:
  PhoneKeyBar* mount(TerminalInputMode mode = TerminalInputMode::composition) {
    window = std::make_unique<ShellWindow>(*state.container, QSize(390, 300));
    return window->put(new PhoneKeyBar(session, mode, [this] { ++switches; }));
  }
  DeviceSettingsController& device() { return *state.container->read(deviceSettingsProvider); }
  static QStringList idsOf(const PhoneKeyBar* bar) {
    QStringList ids;
    for (KeyBarKeyCap* cap : bar->keys()) ids << cap->key().id;
    return ids;
  }

  // State and session are declared before the window, so they outlive the bar that uses them.
  ShellState state{nullptr, realKeyBarCatalogue()};
  std::shared_ptr<RecordingSession> session = recordingSession("s");
  std::unique_ptr<ShellWindow> window;
  int switches = 0;
};

TEST_F(PhoneKeyBarTest, ShowsTheDefaultKeysThenTheCustomiseButtonAndNamesTheModeItSwitchesTo) {
  PhoneKeyBar* bar = mount();
  EXPECT_EQ(bar->height(), 44);
  EXPECT_EQ(idsOf(bar), KeyBarKeys::defaultIds());
  const QList<QWidget*> items = bar->listItems();
  // The 13 default keys and the customise button after them.
  ASSERT_EQ(items.size(), 14);
  EXPECT_EQ(items.last()->objectName(), "key-bar-customize");
  for (QWidget* item : items) EXPECT_GE(item->width(), 44) << "the list scrolls, its keys keep their width";
  EXPECT_FALSE(bar->hint()->isVisible());
  EXPECT_EQ(bar->inputModeButton()->toolTip(), "Direct mode");
  QTest::mouseClick(bar->inputModeButton(), Qt::LeftButton);
  EXPECT_EQ(switches, 1);
  // The tap is reported through the callback, which here only counts, so the test sets the new
  // mode itself.
  bar->setInputMode(TerminalInputMode::direct);
  EXPECT_EQ(bar->inputModeButton()->toolTip(), "Composition mode");
}

TEST_F(PhoneKeyBarTest, TappedKeysReachTheSessionAndAnArmedModifierShowsSelected) {
  PhoneKeyBar* bar = mount();
  auto* ctrl = bar->findChild<KeyBarKeyCap*>("keybar-ctrl");
  ASSERT_NE(ctrl, nullptr);
  QTest::mouseClick(ctrl, Qt::LeftButton);
  EXPECT_TRUE(ctrl->isArmed());
  EXPECT_TRUE(ctrl->isSelected());
  // An arrow ignores Ctrl but still uses it up, so the cap is no longer armed.
  QTest::mouseClick(bar->findChild<KeyBarKeyCap*>("keybar-up"), Qt::LeftButton);
  EXPECT_FALSE(ctrl->isArmed());
  EXPECT_EQ(session->sent, QStringList{QStringLiteral("\x1b[A")});
}

TEST_F(PhoneKeyBarTest, KeyNamesAndIconsFollowTheLanguage) {
  const AppLocalizationsFr fr;
  const AppLocalizationsEn en;
  EXPECT_EQ(keyBarLabel(fr, key("del")), "Suppr");
  EXPECT_EQ(keyBarLabel(fr, key("file")), "Fichier");
  EXPECT_EQ(keyBarLabel(fr, key("enter")), "Entrée");
  EXPECT_EQ(keyBarLabel(en, key("paste")), "Paste");
  EXPECT_EQ(keyBarLabel(fr, key("pgup")), "PgUp");
  QStringList withIcons;
  for (const KeyBarKey& k : KeyBarKeys::all()) {
    if (!keyBarIcon(k).isNull()) withIcons << k.id;
  }
  // The ids come in catalogue order, so moving a key there changes this list too.
  EXPECT_EQ(withIcons, QStringList({"enter", "paste", "left", "up", "down", "right", "file"}));
}

TEST_F(PhoneKeyBarTest, AnEmptyBarShowsItsHintAndALongPressOnItOpensTheSheet) {
  // A stored empty list has to leave the bar empty instead of bringing the defaults back.
  runTask(device().setKeyBarKeys({}));
  PhoneKeyBar* bar = mount();
  EXPECT_TRUE(bar->listItems().isEmpty());
  ASSERT_TRUE(bar->hint()->isVisible());
  EXPECT_EQ(bar->hint()->text(), "No keys: long press the bar to add some");
  EXPECT_TRUE(bar->inputModeButton()->isVisible());
  // The button stays down until the sheet is open; releasing it first would end the long press.
  QTest::mousePress(bar->hint(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return window->route() != nullptr; }));
  QTest::mouseRelease(bar->hint(), Qt::LeftButton);
  EXPECT_NE(window->route()->findChild<KeyBarCustomizeSheet*>(), nullptr);
}

TEST_F(PhoneKeyBarTest, TheBarFollowsTheStoredKeysAndKeepsThemAcrossARestart) {
  PhoneKeyBar* bar = mount();
  // The bar is already mounted and must follow the change. The unknown id and the second f1 are
  // dropped, and the order is kept.
  runTask(device().setKeyBarKeys({"f1", "nope", "esc", "f1"}));
  EXPECT_EQ(idsOf(bar), QStringList({"f1", "esc"}));

  ShellState restarted{nullptr, realKeyBarCatalogue()};
  // Only the stored values pass to the second container, so the keys it shows must have been read
  // from storage.
  restarted.prefs.values = state.prefs.values;
  ShellWindow again(*restarted.container, {390, 300});
  PhoneKeyBar* shown = again.put(new PhoneKeyBar(session, TerminalInputMode::direct, {}));
  // Settings load after the container is made, so the keys are compared only once they are in.
  ASSERT_TRUE(waitUntil([&] { return restarted.container->read(deviceSettingsProvider)->settings().loaded; }));
  EXPECT_EQ(idsOf(shown), QStringList({"f1", "esc"}));
}

}  // namespace
}  // namespace quorindal::test
