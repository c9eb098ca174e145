#include "ui/screens/settings/key_recorder.h"
#include "ui/screens/settings/settings_choices.h"
#include "ui/screens/settings/shortcut_rows.h"
#include "ui/screens/settings/theme_gallery_model.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace quorindal {
namespace {

QKeyEvent press(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {}, bool repeat = false) {
  return QKeyEvent(QEvent::KeyPress, key, modifiers, text, repeat);
}

TEST(KeyRecorder, RecordsTheLastCombinationAndIgnoresModifiersAlone) {
  KeyRecorder recorder;
  EXPECT_EQ(recorder.handle(press(Qt::Key_Shift, Qt::ShiftModifier)), KeyRecorder::Outcome::ignored);
  EXPECT_FALSE(recorder.canSave());
  EXPECT_EQ(recorder.handle(QKeyEvent(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier)),
            KeyRecorder::Outcome::ignored);
  EXPECT_FALSE(recorder.canSave());

  EXPECT_EQ(recorder.handle(press(Qt::Key_K, Qt::ShiftModifier, "K")), KeyRecorder::Outcome::captured);
  ASSERT_TRUE(recorder.canSave());
  EXPECT_EQ(recorder.captured()->encode(), "shift+k");

  EXPECT_EQ(recorder.handle(press(Qt::Key_J, {}, "j", true)), KeyRecorder::Outcome::ignored) << "a repeat";
  EXPECT_EQ(recorder.captured()->encode(), "shift+k");

  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* stored;
  };
  for (const Case& c : {Case{Qt::Key_K, {}, "k"}, Case{Qt::Key_K, Qt::ControlModifier, "control+k"},
                        Case{Qt::Key_K, Qt::MetaModifier, "meta+k"}, Case{Qt::Key_Return, {}, "k10000000d"},
                        Case{Qt::Key_Tab, {}, "k100000009"}}) {
    EXPECT_EQ(recorder.handle(press(c.key, c.modifiers)), KeyRecorder::Outcome::captured) << c.stored;
    EXPECT_EQ(recorder.captured()->encode(), c.stored);
  }
  EXPECT_EQ(recorder.handle(press(Qt::Key_Space, {}, " ")), KeyRecorder::Outcome::captured);
  EXPECT_EQ(recorder.captured()->key(), LogicalKey(' '));
  EXPECT_EQ(recorder.handle(press(Qt::Key_Escape)), KeyRecorder::Outcome::cancel);
}

TEST(KeyRecorder, EachResultStoresItsOverride) {
  const KeyCombo combo(Qt::Key_K, false, false, false, true, false);
  EXPECT_EQ(overrideTextOf({RecordKind::set, combo}), "shift+k");
  EXPECT_EQ(overrideTextOf({RecordKind::disable, std::nullopt}), QString(""));
  EXPECT_EQ(overrideTextOf({RecordKind::reset, std::nullopt}), std::nullopt);
}

TEST(ShortcutRows, ListEveryActionUnderItsGroupWithWhatTheKeymapGivesIt) {
  const QList<ShortcutSection> sections = shortcutSections(Keymap(), false);
  QList<std::pair<ShortcutGroup, int>> counts;
  for (const ShortcutSection& section : sections) counts.append({section.group, int(section.rows.size())});
  EXPECT_EQ(counts, (QList<std::pair<ShortcutGroup, int>>{{ShortcutGroup::general, 5},
                                                          {ShortcutGroup::sessions, 7},
                                                          {ShortcutGroup::terminal, 3},
                                                          {ShortcutGroup::editor, 7},
                                                          {ShortcutGroup::data, 1},
                                                          {ShortcutGroup::browser, 13}}));
  const ShortcutRow& palette = sections[0].rows[0];
  EXPECT_EQ(palette.action, AppAction::palette);
  EXPECT_EQ(palette.keys, QStringList({"Ctrl", "K"}));
  EXPECT_EQ(shortcutSections(Keymap(), true)[0].rows[0].keys, QStringList({"⌘", "K"}));
  // The shipped defaults repeat some shell keys in the editor and the browser on purpose (the
  // scoped screen's own action wins inside it): no row of the defaults warns.
  for (const bool apple : {false, true}) {
    for (const ShortcutSection& section : shortcutSections(Keymap(), apple)) {
      for (const ShortcutRow& row : section.rows)
        EXPECT_TRUE(row.conflicts.isEmpty()) << infoOf(row.action).id.toStdString();
    }
  }

  const Keymap changed = Keymap::from({{"palette", ""}, {"lock_vault", "primary+s"}});
  const QList<ShortcutSection> after = shortcutSections(changed, false);
  EXPECT_TRUE(after[0].rows[0].keys.isEmpty());
  EXPECT_TRUE(after[0].rows[0].overridden);
  const ShortcutRow& lock = after[0].rows[2];
  EXPECT_EQ(lock.action, AppAction::lockVault);
  EXPECT_EQ(lock.conflicts, QList<AppAction>({AppAction::editorSave}));
  EXPECT_EQ(after[3].rows[0].conflicts, QList<AppAction>({AppAction::lockVault}));

  // A rebinding onto a key the defaults share brings the warning back on both rows.
  const QList<ShortcutSection> rebound = shortcutSections(Keymap::from({{"browser_reload", "primary+t"}}), false);
  EXPECT_EQ(rebound[0].rows[1].conflicts, QList<AppAction>({AppAction::browserReload}));  // openParc
  const ShortcutRow& reload = rebound[5].rows[5];
  EXPECT_EQ(reload.action, AppAction::browserReload);
  EXPECT_EQ(reload.conflicts, QList<AppAction>({AppAction::openParc, AppAction::browserNewTab}));
}

TEST(ThemeGallery, ColumnsFollowTheWidth) {
  const QList<std::pair<int, int>> cases{{1000, 3}, {640, 3}, {639, 2}, {420, 2}, {419, 1}, {0, 1}};
  for (const auto& [width, columns] : cases) EXPECT_EQ(themeGalleryColumns(width), columns) << width;
  EXPECT_DOUBLE_EQ(themeCardWidth(640, 3), (640 - 24) / 3.0);
  EXPECT_DOUBLE_EQ(themeCardWidth(420, 2), 204);
  EXPECT_DOUBLE_EQ(themeCardWidth(419, 1), 419);
}

TEST(ThemeGallery, TheFilterChoosesTheCardsAndTheStoredThemeIsSelected) {
  const QList<ThemeCardModel> all = themeGalleryCards(ThemeFilter::all, "system");
  ASSERT_EQ(all.size(), 16);
  EXPECT_TRUE(all[0].followsSystem);
  EXPECT_TRUE(all[0].selected);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const ThemeCardModel& c) { return c.selected; }), 1);

  const QList<ThemeCardModel> dark = themeGalleryCards(ThemeFilter::dark, "minuit");
  EXPECT_EQ(dark.size(), 9);
  for (const ThemeCardModel& card : dark) {
    EXPECT_FALSE(card.followsSystem);
    EXPECT_EQ(card.tag, card.themeId == "minuit" ? ThemeTag::oled : ThemeTag::dark) << card.themeId.toStdString();
    EXPECT_EQ(card.selected, card.themeId == "minuit");
  }
  const QList<ThemeCardModel> light = themeGalleryCards(ThemeFilter::light, "minuit");
  EXPECT_EQ(light.size(), 6);
  for (const ThemeCardModel& card : light) {
    EXPECT_EQ(card.tag, ThemeTag::light);
    EXPECT_FALSE(card.selected);
  }
}

TEST(SettingsChoices, OffersTheListedValues) {
  EXPECT_EQ(terminalSizeChoiceOf(13), 13);
  EXPECT_EQ(terminalSizeChoiceOf(12.5), std::nullopt);
  EXPECT_EQ(terminalSizeChoiceOf(17), std::nullopt);
  EXPECT_EQ(terminalFontChoices(false).size(), 10);
  EXPECT_EQ(terminalFontChoices(true).size(), 5);
  EXPECT_EQ(terminalFontChoices(true).first().family, "JetBrains Mono");
  AppSettings settings;
  EXPECT_EQ(languageChoiceOf(settings), "system");
  settings.localeCode = "fr";
  EXPECT_EQ(languageChoiceOf(settings), "fr");
  EXPECT_TRUE(settingsRowStacks(419));
  EXPECT_FALSE(settingsRowStacks(420));
}

}  // namespace
}  // namespace quorindal
