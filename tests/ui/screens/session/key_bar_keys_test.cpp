/*
 * Pins the catalogue of key bar keys and the comma-separated text that stores a user's choice of
 * them. Ids link the two: resolve turns ids into keys, encode and encodeForStorage turn them into
 * text, and decode turns text back into ids. Unknown ids are dropped and a repeated id keeps its
 * first place. An empty bar has a stored text of its own, because empty text already stands for
 * the defaults.
 */
#include "ui/screens/session/key_bar/key_bar_keys.h"

#include <gtest/gtest.h>

#include <QSet>

namespace quorindal {
namespace {

QStringList ids(const QList<KeyBarKey>& keys) {
  QStringList out;
  for (const KeyBarKey& key : keys) out << key.id;
  return out;
}

TEST(KeyBarKeys, CatalogueHoldsFiftySevenDistinctKeysInFamilies) {
  const QList<KeyBarKey>& all = KeyBarKeys::all();
  ASSERT_EQ(all.size(), 57);
  const QStringList allIds = ids(all);
  EXPECT_EQ(QSet<QString>(allIds.begin(), allIds.end()).size(), 57);
  // The family sizes add up to the 57 above (8 + 8 + 12 + 21 + 8), so a key added to one family
  // changes both numbers.
  const QList<std::pair<KeyBarFamily, int>> counts{{KeyBarFamily::control, 8},
                                                   {KeyBarFamily::navigation, 8},
                                                   {KeyBarFamily::function, 12},
                                                   {KeyBarFamily::symbols, 21},
                                                   {KeyBarFamily::shortcuts, 8}};
  for (const auto& [family, count] : counts) EXPECT_EQ(KeyBarKeys::family(family).size(), count);
  EXPECT_EQ(ids(KeyBarKeys::defaults()), KeyBarKeys::defaultIds());
  EXPECT_EQ(KeyBarKeys::defaults().size(), 13);
}

TEST(KeyBarKeys, KeysSendWhatATerminalExpects) {
  // value(0) on an empty list gives a default-constructed key, so an unknown id does not read past
  // the end.
  const auto key = [](const QString& id) { return KeyBarKeys::resolve({id}).value(0); };
  EXPECT_EQ(key("esc").sequence, QStringLiteral("\x1b"));
  EXPECT_EQ(key("enter").sequence, QStringLiteral("\r"));
  EXPECT_EQ(key("del").sequence, QStringLiteral("\x1b[3~"));
  EXPECT_EQ(key("f1").sequence, QStringLiteral("\x1bOP"));
  EXPECT_EQ(key("f12").sequence, QStringLiteral("\x1b[24~"));
  EXPECT_EQ(key("left").label, QStringLiteral("\u2190"));
  EXPECT_EQ(key("backslash").sequence, QStringLiteral("\\"));
  EXPECT_EQ(key("ctrl_z").sequence, QStringLiteral("\x1a"));
  EXPECT_EQ(key("ctrl").kind, KeyBarKind::ctrl);
  EXPECT_TRUE(key("ctrl").sequence.isEmpty());
  EXPECT_EQ(key("file").kind, KeyBarKind::upload);
  EXPECT_EQ(key("paste").labelKey, QStringLiteral("paste"));
  EXPECT_EQ(key("tab").toString(), QStringLiteral("KeyBarKey(tab)"));
}

TEST(KeyBarKeys, DecodesStoredText) {
  const QStringList defaults = KeyBarKeys::defaultIds();
  // Only the exact text "-" means a bar without keys. Text that leaves no known id, such as
  // "nope,none" or ",", gives the defaults. Ids are trimmed, but their case counts, so "ESC" is
  // unknown.
  const QList<std::pair<QString, QStringList>> cases{
      {"", defaults},
      {"-", {}},
      {" -", defaults},
      {"esc,esc,nope", {"esc"}},
      {"nope,none", defaults},
      {",", defaults},
      {" f1 , f2 ", {"f1", "f2"}},
      {"ESC", defaults},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(KeyBarKeys::decode(text), expected) << text.toStdString();
  }
}

TEST(KeyBarKeys, EncodesForStorageAndReadsItBack) {
  EXPECT_EQ(KeyBarKeys::encode({"tab", "esc", "tab"}), QStringLiteral("tab,esc"));
  EXPECT_EQ(KeyBarKeys::encodeForStorage({}), QStringLiteral("-"));
  EXPECT_EQ(KeyBarKeys::encodeForStorage({"nope"}), QStringLiteral("-"));
  // The second list has no known id, so it is stored as "-" and must come back empty, not as the
  // defaults.
  for (const QStringList& list : {QStringList{"pgup", "nope", "caret", "pgup"}, QStringList{"nope"}}) {
    EXPECT_EQ(KeyBarKeys::decode(KeyBarKeys::encodeForStorage(list)), ids(KeyBarKeys::resolve(list)));
  }
}

TEST(KeyBarKeys, CtrlOfALetterIsItsControlCode) {
  // Both cases of a letter give its place in the alphabet: c is 3, z is 26 or 0x1a.
  EXPECT_EQ(keyBarCtrl("c"), QStringLiteral("\x03"));
  EXPECT_EQ(keyBarCtrl("C"), QStringLiteral("\x03"));
  EXPECT_EQ(keyBarCtrl("a"), QStringLiteral("\x01"));
  EXPECT_EQ(keyBarCtrl("z"), QStringLiteral("\x1a"));
}

}  // namespace
}  // namespace quorindal
