/*
 * Pins down how shortcuts are stored, overridden, resolved and shown. Texts such as "primary+k"
 * are decoded to KeyCombo, a Keymap combines the defaults with a map of overrides, and activators
 * made for one platform are compared with key events. The bool passed to many calls picks the
 * platform: true for Apple, where Primary is Command, false for the others, where it is Control.
 * Most tests walk a table of cases, so a new rule usually needs just one more row.
 */
#include "ui/app/keymap.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace quorindal {
namespace {

using A = AppAction;

// Reports a text that does not decode but returns a combo with key 0, so the calling test goes on
// instead of reading an empty optional.
KeyCombo combo(const char* text) {
  const std::optional<KeyCombo> decoded = KeyCombo::decode(QString::fromLatin1(text));
  EXPECT_TRUE(decoded.has_value()) << text;
  return decoded.value_or(KeyCombo(0));
}

TEST(KeymapTest, EveryActionHasItsDefaultInDeclarationOrder) {
  // This has to be an ASSERT: the loop below reads entries 0 to 35 by index, so another count must
  // end the test here.
  ASSERT_EQ(appActions().size(), 36);
  const Keymap keymap;
  // The position is the action's enum value. The same keys may appear more than once: "primary+w"
  // stands at 3, 19 and 24, for actions of different groups.
  const QStringList expected{"primary+k",          "primary+t",       "primary+shift+t",    "primary+w",
                             "primary+shift+]",    "primary+shift+[", "primary+shift+d",    "primary+shift+f",
                             "primary+shift+e",    "primary+l",       "primary+,",          "primary+b",
                             "primary+=",          "primary+-",       "primary+0",          "primary+s",
                             "primary+z",          "primary+shift+z", "primary+g",          "primary+w",
                             "primary+k10000000d", "primary+shift+i", "primary+k10000000d", "primary+t",
                             "primary+w",          "primary+shift+]", "primary+shift+[",    "primary+l",
                             "primary+r",          "primary+[",       "primary+]",          "primary+f",
                             "primary+alt+i",      "primary+shift+c", "primary+d",          "primary+shift+m"};
  for (int i = 0; i < 36; ++i) {
    const AppActionInfo& info = appActions().at(i);
    // An action's number must equal its place in appActions(), so a new action goes into the enum,
    // the list and the expected texts at the same position.
    EXPECT_EQ(static_cast<int>(info.action), i);
    EXPECT_EQ(appActionFromId(info.id), info.action);
    ASSERT_TRUE(keymap.comboOf(info.action).has_value());
    EXPECT_EQ(keymap.comboOf(info.action)->encode(), expected.at(i)) << info.id.toStdString();
    EXPECT_FALSE(keymap.isOverridden(info.action));
  }
  EXPECT_EQ(infoOf(A::browserDevTools).id, "browser_devtools");
  EXPECT_EQ(infoOf(A::zoomReset).group, ShortcutGroup::terminal);
}

TEST(KeymapTest, StoredCombosRoundTrip) {
  struct Case {
    const char* text;
    const char* encoded;  // null: does not decode
  };
  // The encoded form has one fixed order, primary, meta, control, alt, shift and then the key,
  // with repeated modifiers merged and letters in lower case. A key that would clash with the "+"
  // separator is written as k and its hex code, while a lone "k" is the letter. Unknown modifiers
  // and malformed codes reject the whole text.
  const Case cases[] = {
      {"primary+shift+t", "primary+shift+t"},
      {"shift+primary+t", "primary+shift+t"},
      {"shift+shift+primary+T", "primary+shift+t"},
      {"control+k100000009", "control+k100000009"},
      {"k100000805", "k100000805"},
      {"primary+k2b", "primary+k2b"},  // the "+" key
      {"meta+k3b", "meta+k3b"},        // the ";" key
      {"alt+k20", "alt+k20"},          // space
      {"primary+k20000022b", "primary+k20000022b"},
      {"++primary++k", "primary+k"},
      {"meta+control+alt+shift+primary+x", "primary+meta+control+alt+shift+x"},
      {"k", "k"},
      {"hyper+k", nullptr},
      {"primary+kzz", nullptr},
      {"primary+k-1", nullptr},
      {"primary+k123456789", nullptr},  // no such key
      {"primary+enter", nullptr},
      {"+", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<KeyCombo> decoded = KeyCombo::decode(QString::fromLatin1(c.text));
    if (!c.encoded) {
      EXPECT_FALSE(decoded.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(decoded->encode(), c.encoded) << c.text;
    // Decoding the encoded text must give an equal combo, otherwise a shortcut would change each
    // time it is saved and loaded.
    EXPECT_EQ(KeyCombo::decode(decoded->encode()), decoded) << c.text;
  }
  EXPECT_EQ(combo("primary+k2b").key(), LogicalKeys::plus);
  EXPECT_EQ(combo("meta+k3b").key(), LogicalKey(';'));
}

TEST(KeymapTest, OverridesReplaceUnbindAndDropExtras) {
  // The palette is given the very keys it has by default, which still counts as an override. The
  // id no action has must not disturb the other entries.
  const Keymap keymap = Keymap::from({{"palette", "primary+k"},
                                      {"zoom_in", "primary+hyper+k"},  // does not decode
                                      {"lock_vault", ""},
                                      {"browser_reload", "primary+w"},
                                      {"unknown_action", "primary+q"}});
  EXPECT_TRUE(keymap.isOverridden(A::palette));
  EXPECT_EQ(keymap.activatorsOf(A::palette, false).size(), 1);  // Primary+P is gone

  // An override that does not decode still marks the action: the main default stays, but the extra
  // activators go, which takes zoomIn from 5 to 1.
  EXPECT_TRUE(keymap.isOverridden(A::zoomIn));
  EXPECT_EQ(keymap.comboOf(A::zoomIn), combo("primary+="));
  EXPECT_EQ(keymap.activatorsOf(A::zoomIn, false).size(), 1);
  EXPECT_EQ(Keymap().activatorsOf(A::zoomIn, false).size(), 5);
  // The main combo comes first among the activators; other code may then take first() as the one
  // to show.
  EXPECT_EQ(Keymap().activatorsOf(A::zoomIn, false).first(), combo("primary+=").activator(false));

  // An empty text unbinds the action. With no activator left there is nothing to conflict with,
  // and the label is empty instead of falling back to the default.
  EXPECT_FALSE(keymap.comboOf(A::lockVault).has_value());
  EXPECT_TRUE(keymap.activatorsOf(A::lockVault, false).isEmpty());
  EXPECT_TRUE(keymap.conflictsOf(A::lockVault, false).isEmpty());
  EXPECT_EQ(keymap.labelOf(A::lockVault, false), "");
  // Keys already held by other actions are accepted as they are; the clash is left to conflictsOf
  // and resolve.
  EXPECT_EQ(keymap.comboOf(A::browserReload), combo("primary+w"));
}

TEST(KeymapTest, ConflictsInvolveAGlobalGroup) {
  const Keymap keymap;
  // closeSession is in a global group, so its Primary+W meets both the editor's and the browser's
  // close action.
  EXPECT_EQ(keymap.conflictsOf(A::closeSession, false), (QList<A>{A::editorCloseTab, A::browserCloseTab}));
  // The browser's close action has the same keys but is not listed, because neither of these two
  // is in a global group.
  EXPECT_EQ(keymap.conflictsOf(A::editorCloseTab, false), QList<A>{A::closeSession});
  EXPECT_TRUE(keymap.conflictsOf(A::editorRun, false).isEmpty());
  EXPECT_EQ(keymap.conflictsOf(A::openParc, true), QList<A>{A::browserNewTab});

  // Primary is Control off Apple and Command on it.
  const Keymap ctrlK = Keymap::from({{"editor_save", "control+k"}});
  EXPECT_EQ(ctrlK.conflictsOf(A::editorSave, false), QList<A>{A::palette});
  EXPECT_TRUE(ctrlK.conflictsOf(A::editorSave, true).isEmpty());
  // The mirror case: a stored "meta+k" meets the palette's "primary+k" only on Apple. Elsewhere
  // Meta is a key of its own, which the labels call Win.
  const Keymap metaK = Keymap::from({{"editor_save", "meta+k"}});
  EXPECT_EQ(metaK.conflictsOf(A::editorSave, true), QList<A>{A::palette});
  EXPECT_TRUE(metaK.conflictsOf(A::editorSave, false).isEmpty());
}

TEST(KeymapTest, OverriddenEntriesAreResolvedLast) {
  const Keymap keymap = Keymap::from({{"browser_reload", "primary+w"}});
  // The overridden reload stands first here. A plain pass in table order would therefore let the
  // later close entry take Ctrl+W back from it.
  const std::vector<std::pair<A, QString>> table{
      {A::browserReload, "reload"}, {A::browserCloseTab, "close"}, {A::browserNewTab, "new"}};
  const auto resolved = keymap.resolve(table, false);
  // Ctrl+W keeps the close entry's place but triggers reload; F5 went with the override.
  ASSERT_EQ(resolved.size(), 2);
  EXPECT_EQ(resolved[0].first, combo("control+w").activator(false));
  EXPECT_EQ(resolved[0].second, "reload");
  EXPECT_EQ(resolved[1].first, combo("control+t").activator(false));
  EXPECT_EQ(resolved[1].second, "new");

  const auto defaults = Keymap().resolve(table, false);
  // Without overrides reload brings two activators, its main one and F5, and the other two actions
  // one each: 2 + 1 + 1 = 4. The extra follows its main one directly, so F5 is at index 1.
  ASSERT_EQ(defaults.size(), 4);
  EXPECT_EQ(defaults[1].first, KeyCombo(LogicalKeys::f5).activator(false));
}

TEST(KeymapTest, LabelsUsePlatformSymbols) {
  struct Case {
    const char* text;
    const char* apple;
    const char* other;
  };
  // Symbols follow the platform's order and not that of the text: "meta+alt" is shown with Alt
  // first on both. The "=" key is labelled "+", since the label names what zooming in looks like
  // to the user.
  const Case cases[] = {
      {"primary+shift+t", "⇧ ⌘ T", "Ctrl Shift T"},
      {"primary+=", "⌘ +", "Ctrl +"},
      {"control+shift+k100000009", "⌃ ⇧ Tab", "Ctrl Shift Tab"},
      {"meta+alt+k100000302", "⌥ ⌘ ←", "Alt Win ←"},
      {"k100000805", "F5", "F5"},
      {"primary+k20000022b", "⌘ Numpad Add", "Ctrl Numpad Add"},
      {"alt+k20", "⌥ Space", "Alt Space"},
  };
  for (const Case& c : cases) {
    // The expected labels hold arrows and modifier symbols outside Latin-1, so they must be read
    // as UTF-8; the stored texts are plain ASCII.
    EXPECT_EQ(combo(c.text).label(true), QString::fromUtf8(c.apple)) << c.text;
    EXPECT_EQ(combo(c.text).label(false), QString::fromUtf8(c.other)) << c.text;
  }
}

TEST(KeymapTest, RecordedEventsStoreWhatWasPressed) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* encoded;  // null: no combo
  };
  // A recorded combo names the modifier really pressed, control or meta, and not primary. Qt
  // reports Shift+Tab as Key_Backtab, which has to be stored as the Tab key plus shift.
  // KeypadModifier separates the numpad's keys from those of the main block, and a modifier
  // pressed alone gives no combo, so recording can go on until a real key follows.
  const Case cases[] = {
      {Qt::Key_K, Qt::MetaModifier, "meta+k"},
      {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, "control+shift+t"},
      {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, "control+shift+k100000009"},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, "control+k20000022b"},
      // Shift gives another character; the key itself is stored, as the defaults name it.
      {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "control+shift+="},
      {Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, "control+shift+]"},
      {Qt::Key_Exclam, Qt::ShiftModifier | Qt::AltModifier, "alt+shift+1"},
      {Qt::Key_Plus, Qt::ControlModifier, "control+k2b"},  // a layout with its own "+" key
      {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, "control+k20000020d"},
      {Qt::Key_Return, Qt::ControlModifier, "control+k10000000d"},
      {Qt::Key_F12, Qt::NoModifier, "k10000080c"},
      {Qt::Key_Semicolon, Qt::AltModifier, "alt+k3b"},
      {Qt::Key_Control, Qt::ControlModifier, nullptr},
      {Qt::Key_Shift, Qt::ShiftModifier, nullptr},
      {Qt::Key_CapsLock, Qt::NoModifier, nullptr},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
    const std::optional<KeyCombo> recorded = KeyCombo::fromEvent(event);
    if (!c.encoded) {
      EXPECT_FALSE(recorded.has_value()) << c.key;
    } else {
      // Ends the test on an empty result, since the next line dereferences it.
      ASSERT_TRUE(recorded.has_value()) << c.encoded;
      EXPECT_EQ(recorded->encode(), c.encoded);
    }
  }
  const QKeyEvent ctrlShiftW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  // forFocusedTerminal adds Shift to Ctrl+W, so the event matches only the moved activator. The
  // unmoved one must refuse it, because modifiers are compared exactly.
  EXPECT_TRUE(forFocusedTerminal(combo("primary+w").activator(false)).matches(ctrlShiftW));
  EXPECT_FALSE(combo("primary+w").activator(false).matches(ctrlShiftW));
  EXPECT_EQ(combo("primary+shift+t").activator(false).keySequence(), QKeySequence("Ctrl+Shift+T"));
  // With Shift held Qt reports the brace, while the default is stored as "shift+]". matches must
  // bring the event back to the bare key, or the shortcut would never fire.
  const QKeyEvent ctrlShiftBrace(QEvent::KeyPress, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(Keymap().activatorsOf(A::nextSession, false).first().matches(ctrlShiftBrace));
}

TEST(KeymapTest, FocusedTerminalKeepsTheShellsControlKeys) {
  struct Case {
    const char* text;
    // True where a focused terminal needs the key for the shell, so the shortcut gains Shift.
    bool moved;
  };
  // Control alone with a letter, a bracket, the slash or space counts as the shell's. Adding Shift
  // or Alt, or using Meta instead, takes a combo out of that set, as do keys such as "=", "0", ","
  // and Tab.
  const Case cases[] = {
      {"control+w", true},  {"control+r", true},        {"control+[", true},      {"control+k20", true},
      {"control+/", true},  {"control+shift+w", false}, {"control+alt+w", false}, {"meta+w", false},
      {"control+=", false}, {"control+0", false},       {"control+,", false},     {"control+k100000009", false},
  };
  for (const Case& c : cases) {
    const ShortcutActivator activator = combo(c.text).activator(false);
    EXPECT_EQ(takesShellControlKey(activator), c.moved) << c.text;
    ShortcutActivator expected = activator;
    // Shift is the one field allowed to change; an activator that is not moved must come back
    // equal.
    expected.shift = expected.shift || c.moved;
    EXPECT_EQ(forFocusedTerminal(activator), expected) << c.text;
  }

  // The shell's own table with a focused terminal: moved defaults, and a key whose Shift form an
  // action holds itself (Ctrl+Shift+T) stays where it is, so the Library is reached from a terminal.
  std::vector<std::pair<A, A>> table;
  // Maps each global action to itself, so the resolved table tells directly which action owns
  // which keys.
  for (const AppActionInfo& info : appActions()) {
    if (isGlobal(info.group)) table.emplace_back(info.action, info.action);
  }
  // Indexed by the portable key text, which lets the checks below ask what a given shortcut does.
  QMap<QString, A> byKeys;
  for (const auto& [activator, action] : Keymap().resolveForTerminal(table)) {
    EXPECT_TRUE(!takesShellControlKey(activator) || action == A::openParc) << activator.chord().toStdString();
    byKeys.insert(activator.keySequence().toString(), action);
  }
  // Both defaults of the palette are moved, the main Ctrl+K and the extra Ctrl+P, and not just the
  // first.
  EXPECT_EQ(byKeys.value("Ctrl+Shift+K"), A::palette);
  EXPECT_EQ(byKeys.value("Ctrl+Shift+P"), A::palette);
  EXPECT_EQ(byKeys.value("Ctrl+Shift+W"), A::closeSession);
  EXPECT_EQ(byKeys.value("Ctrl+Shift+L"), A::lockVault);
  EXPECT_EQ(byKeys.value("Ctrl+Shift+B"), A::toggleRail);
  EXPECT_EQ(byKeys.value("Ctrl+Shift+T"), A::newLocalTerminal);
  // These three are no shell control keys and keep their places. Ctrl+Tab is an extra of
  // nextSession, whose main combo is "primary+shift+]".
  EXPECT_EQ(byKeys.value("Ctrl+,"), A::settings);
  EXPECT_EQ(byKeys.value("Ctrl+="), A::zoomIn);
  EXPECT_EQ(byKeys.value("Ctrl+Tab"), A::nextSession);
  // Moving has to free the old keys too: if Ctrl+W were still bound, the shell would not receive
  // it.
  EXPECT_FALSE(byKeys.contains("Ctrl+W"));
  EXPECT_EQ(byKeys.value("Ctrl+T"), A::openParc);
}

}  // namespace
}  // namespace quorindal
