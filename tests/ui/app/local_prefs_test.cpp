/*
 * Checks how named text preferences travel between LocalPrefs and the store below it. LocalPrefs
 * puts "vo." before a name when writing and takes it off when reading, and it skips keys that lack
 * the prefix or are not known. Two tests use the real store with its JSON file in a temporary
 * folder, which must exist before the store is built; the others use a fake store in memory to
 * provoke refusals and odd values.
 */
#include "app_state_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

namespace quorindal::test {
namespace {

TEST(LocalPrefsTest, ValuesUnderVoKeysSurviveARestartAndEmptyTextRemoves) {
  TempSupportDir dir;
  {
    // This store lives only in the inner block, so what the second one reads further down can come
    // only from the file.
    SettingsPreferenceStore store;
    LocalPrefs prefs(store);
    runTask(prefs.write({{"appThemeId", "nord"}, {"remoteAccess", "off"}, {"shortcuts", "palette="}}));
    runTask(prefs.write({{"shortcuts", ""}}));
    // Written directly to the store, so the key gets no prefix, and read() on LocalPrefs must
    // leave it out.
    EXPECT_TRUE(store.setValue("quorindal.window.sized", true));
  }
  QFile file(dir.filePath("preferences.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray onDisk = file.readAll();
  EXPECT_TRUE(onDisk.contains("\"vo.appThemeId\": \"nord\"")) << onDisk.constData();
  EXPECT_TRUE(onDisk.contains("\"quorindal.window.sized\": true")) << onDisk.constData();
  EXPECT_FALSE(onDisk.contains("vo.shortcuts"));

  SettingsPreferenceStore reopened;
  EXPECT_EQ(reopened.value("vo.appThemeId"), QVariant(QStringLiteral("nord")));
  EXPECT_EQ(reopened.boolValue("quorindal.window.sized"), true);
  LocalPrefs prefs(reopened);
  const QMap<QString, QString> read = runTask(prefs.read());
  EXPECT_EQ(read, (QMap<QString, QString>{{"appThemeId", "nord"}, {"remoteAccess", "off"}}));
}

TEST(LocalPrefsTest, ReadGivesOnlyKnownNamesAndNothingWhenAValueIsNotText) {
  FakePreferenceStore store;
  // Only the first entry has both the prefix and a known name. If the prefix were ignored, "de"
  // could win over "fr".
  store.values = {{"vo.localeCode", QStringLiteral("fr")},
                  {"vo.somethingElse", QStringLiteral("x")},
                  {"localeCode", QStringLiteral("de")}};
  LocalPrefs prefs(store);
  EXPECT_EQ(runTask(prefs.read()), (QMap<QString, QString>{{"localeCode", "fr"}}));

  // One known name holding a boolean empties the whole answer of read(), including the good
  // localeCode.
  store.values.insert("vo.keyBarKeys", true);
  EXPECT_TRUE(runTask(prefs.read()).isEmpty());
  // The snapshot still tells which names hold a text and which do not.
  const PrefsSnapshot snapshot = runTask(prefs.snapshot());
  EXPECT_TRUE(snapshot.readable);
  EXPECT_EQ(snapshot.texts, (QMap<QString, QString>{{"localeCode", "fr"}}));
  EXPECT_EQ(snapshot.notText, QStringList{"keyBarKeys"});

  store.values.remove("vo.keyBarKeys");
  // The boolean is removed first, so the empty answer can come only from the store being
  // unreadable.
  store.unreadable = true;
  EXPECT_TRUE(runTask(prefs.read()).isEmpty());
  EXPECT_FALSE(runTask(prefs.snapshot()).readable);
}

TEST(LocalPrefsTest, WriteStopsQuietlyAtTheFirstRefusedEntry) {
  FakePreferenceStore store;
  // The second entry is refused. The write must then stop without throwing, which runTask would
  // pass on.
  store.writesLeft = 1;
  LocalPrefs prefs(store);
  runTask(prefs.write({{"appThemeId", "nord"}, {"uiFontFamily", "Inter"}, {"localeCode", "fr"}}));
  EXPECT_EQ(store.values, (QMap<QString, QVariant>{{"vo.appThemeId", QStringLiteral("nord")}}));
}

TEST(LocalPrefsTest, ADamagedFileReadsAsEmptyAndIsNotOverwritten) {
  TempSupportDir dir;
  QFile file(dir.filePath("preferences.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"vo.appThemeId\": \"nord\", broken");
  file.close();

  // Built only after the broken text is on disk, so that loading meets it.
  SettingsPreferenceStore store;
  LocalPrefs prefs(store);
  EXPECT_FALSE(store.readable());
  EXPECT_TRUE(runTask(prefs.read()).isEmpty());
  runTask(prefs.write({{"appThemeId", "light"}}));

  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared byte by byte: the write above must leave the damaged file as it was, so its content
  // can still be rescued.
  EXPECT_EQ(file.readAll(), QByteArray("{\"vo.appThemeId\": \"nord\", broken"));
}

}  // namespace
}  // namespace quorindal::test
