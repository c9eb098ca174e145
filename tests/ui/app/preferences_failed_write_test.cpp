// A preferences write that fails (full disk, failing device) loses nothing: the old file stays
// whole, the store says it failed (to the wait for it and on the next change), no temporary
// stays, and the next write that works holds every value, the one that failed included.
#include "app_state_fixture.h"
#include "support/failing_writes.h"
#include "support/file_bytes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(PreferencesFailedWrite, KeepsTheOldFileAndWritesEverythingNextTime) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  SettingsPreferenceStore store(path);
  ASSERT_TRUE(store.setValue("vo.appThemeId", QStringLiteral("nord")));
  ASSERT_TRUE(store.finishWrites());

  const struct {
    const char* name;
    FailingWrites::Step step;
    const char* key;
  } cases[] = {{"disk full", FailingWrites::Step::write, "vo.localeCode"},
               {"flush to the disk fails", FailingWrites::Step::sync, "vo.uiFontFamily"},
               {"rename fails", FailingWrites::Step::rename, "vo.keyBarKeys"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray before = fileBytes(path);
    {
      FailingWrites failing(dir.path(), c.step);
      store.setValue(c.key, QString::fromLatin1(c.name));
      EXPECT_FALSE(store.finishWrites());
      // Until a write works again, a change says it may not last; it is kept all the same.
      EXPECT_FALSE(store.setValue(c.key, QString::fromLatin1(c.name)));
      EXPECT_FALSE(store.finishWrites());
      EXPECT_GT(failing.failures(), 0);
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"preferences.json"});
  }
  EXPECT_FALSE(store.setValue("vo.localeCode", QStringLiteral("fr"))) << "the last write failed";
  ASSERT_TRUE(store.finishWrites());
  EXPECT_TRUE(store.setValue("vo.answerClaude", QStringLiteral("ask")));
  // A store of its own, read from the file rather than sharing the values in memory.
  SettingsPreferenceStore reopened(path, [](const QString&, const QByteArray&) {});
  EXPECT_EQ(reopened.value("vo.appThemeId"), QVariant(QStringLiteral("nord")));
  EXPECT_EQ(reopened.value("vo.localeCode"), QVariant(QStringLiteral("fr")));
  EXPECT_EQ(reopened.value("vo.uiFontFamily"), QVariant(QStringLiteral("flush to the disk fails")));
  EXPECT_EQ(reopened.value("vo.keyBarKeys"), QVariant(QStringLiteral("rename fails")));
}

}  // namespace
}  // namespace quorindal::test
