// Preference writes leave the UI thread: the values in memory change at once, the file follows
// on the store's worker, in order, ending with the newest values, and nothing waits to be
// written when the store goes.
#include "ui/app/preference_store.h"
#include "core/owner_only_file.h"
#include "support/temp_support_dir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <pthread.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

QJsonObject fileObject(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

// Writes through the real writer, noting each text and the thread that wrote it; holds every
// write at its start while `hold` is on.
class WatchedWriter {
 public:
  SettingsPreferenceStore::FileWriter writer() {
    return [this](const QString& path, const QByteArray& bytes) {
      {
        std::unique_lock lock(mutex_);
        ++started_;
        threads_.push_back(QThread::currentThread());
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadNames_.emplace_back(name);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        texts_.push_back(QJsonDocument::fromJson(bytes).object());
      }
      writeOwnerOnlyFile(path, bytes);
    };
  }
  void hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  void waitForStart(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= count; });
  }
  std::vector<QJsonObject> texts() {
    const std::lock_guard lock(mutex_);
    return texts_;
  }
  std::vector<QThread*> threads() {
    const std::lock_guard lock(mutex_);
    return threads_;
  }
  std::vector<std::string> threadNames() {
    const std::lock_guard lock(mutex_);
    return threadNames_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  int started_ = 0;
  std::vector<QJsonObject> texts_;
  std::vector<QThread*> threads_;
  std::vector<std::string> threadNames_;  // as the system shows them
};

TEST(PreferenceStoreWrites, ABurstEndsWithTheLastStateWrittenInOrderOffTheUiThread) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  WatchedWriter watched;
  SettingsPreferenceStore store(path, watched.writer());
  ASSERT_TRUE(store.setValue("doomed", true));
  for (int n = 1; n <= 40; ++n) {
    ASSERT_TRUE(store.setValue("n", n));
    EXPECT_EQ(store.value("n"), QVariant(n));  // the memory is the truth, before any write ends
  }
  ASSERT_TRUE(store.remove("doomed"));
  EXPECT_EQ(store.value("doomed"), std::nullopt);
  ASSERT_TRUE(store.finishWrites());

  const QJsonObject last = fileObject(path);
  EXPECT_EQ(last.value("n").toInt(), 40);
  EXPECT_FALSE(last.contains("doomed"));
  // Each write holds a newer state than the one before.
  int previous = 0;
  for (const QJsonObject& text : watched.texts()) {
    EXPECT_GE(text.value("n").toInt(), previous);
    previous = text.value("n").toInt();
  }
  for (QThread* thread : watched.threads()) EXPECT_NE(thread, QThread::currentThread());
  for (const std::string& name : watched.threadNames()) EXPECT_EQ(name, "quorindal-prefs");
  EXPECT_EQ(QFile::permissions(path) & 0x0077, 0) << "readable by others";
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"preferences.json"});
}

TEST(PreferenceStoreWrites, ChangesDuringAWriteMakeOneMoreWriteOfTheNewestState) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  WatchedWriter watched;
  SettingsPreferenceStore store(path, watched.writer());
  watched.hold();
  ASSERT_TRUE(store.setValue("theme", QStringLiteral("nord")));
  watched.waitForStart(1);
  // The write of "nord" is under way: these come in behind it.
  store.setValue("theme", QStringLiteral("light"));
  store.setValue("font", QStringLiteral("Inter"));
  store.setValue("theme", QStringLiteral("dark"));
  EXPECT_EQ(store.value("theme"), QVariant(QStringLiteral("dark")));
  // Waiting is bounded: a write that does not end is given up on.
  EXPECT_FALSE(store.finishWrites(0ms));
  watched.release();
  ASSERT_TRUE(store.finishWrites());

  const std::vector<QJsonObject> texts = watched.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].value("theme").toString(), "nord");
  EXPECT_EQ(texts[1].value("theme").toString(), "dark");
  EXPECT_EQ(fileObject(path), texts[1]);
  EXPECT_EQ(fileObject(path).value("font").toString(), "Inter");
}

TEST(PreferenceStoreWrites, AStoreThatGoesWithAWritePendingLeavesTheFileComplete) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  WatchedWriter watched;
  std::thread releasing;
  {
    SettingsPreferenceStore store(path, watched.writer());
    watched.hold();
    store.setValue("first", 1);
    watched.waitForStart(1);
    store.setValue("last", 2);  // pending behind the held write when the store goes
    releasing = std::thread([&watched] { watched.release(); });
  }
  releasing.join();
  const QJsonObject onDisk = fileObject(path);
  EXPECT_EQ(onDisk.value("first").toInt(), 1);
  EXPECT_EQ(onDisk.value("last").toInt(), 2);
}

// What a program keeps at each start (its remembered sessions) is saved whether it changed or
// not: the file is written only when a value did.
TEST(PreferenceStoreWrites, AValueSetToWhatItHoldsWritesNothing) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  {
    SettingsPreferenceStore first(path, writeOwnerOnlyFile);
    first.setValue("sessions", QStringLiteral("[{\"id\":\"a\"}]"));
    first.setValue("count", 3);
    ASSERT_TRUE(first.finishWrites());
  }
  WatchedWriter watched;
  SettingsPreferenceStore store(path, watched.writer());
  struct Step {
    const char* what;
    std::function<bool()> change;
    std::size_t writesAfter;
  };
  const Step steps[] = {
      {"the same text as the file holds",
       [&] { return store.setValue("sessions", QStringLiteral("[{\"id\":\"a\"}]")); }, 0},
      {"a name the file lacks, removed", [&] { return store.remove("never-set"); }, 0},
      {"the same number as another type", [&] { return store.setValue("count", QStringLiteral("3")); }, 1},
      {"that value again", [&] { return store.setValue("count", QStringLiteral("3")); }, 1},
      {"a name the file holds, removed", [&] { return store.remove("sessions"); }, 2},
  };
  for (const Step& step : steps) {
    EXPECT_TRUE(step.change()) << step.what;
    ASSERT_TRUE(store.finishWrites()) << step.what;
    EXPECT_EQ(watched.texts().size(), step.writesAfter) << step.what;
  }
  EXPECT_EQ(fileObject(path), QJsonObject({{"count", "3"}}));
}

TEST(PreferenceStoreWrites, StoresOfOneFileShareTheirValues) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  SettingsPreferenceStore one(path);
  SettingsPreferenceStore other(dir.path() + "/../quorindal/preferences.json");
  one.setValue("a", QStringLiteral("from one"));
  other.setValue("b", QStringLiteral("from other"));
  EXPECT_EQ(other.value("a"), QVariant(QStringLiteral("from one")));
  ASSERT_TRUE(one.finishWrites());
  const QJsonObject onDisk = fileObject(path);
  EXPECT_EQ(onDisk.value("a").toString(), "from one");
  EXPECT_EQ(onDisk.value("b").toString(), "from other");
}

// A write stopped by a crash left its temporary beside the file: it goes when the store opens
// the file, before any change is written (a program whose preferences stay never writes).
TEST(PreferenceStoreWrites, OpeningTheFileRemovesAStoppedWritesTemporary) {
  TempSupportDir dir;
  const QString path = dir.filePath("preferences.json");
  {
    SettingsPreferenceStore store(path, writeOwnerOnlyFile);
    store.setValue("theme", QStringLiteral("nord"));
    ASSERT_TRUE(store.finishWrites());
  }
  const QString stopped = path + ".tmp-Q1w2E3";
  QFile file(stopped);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("{\"theme\": \"da");
  file.close();
  const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(hourAgo, QFileDevice::FileModificationTime));
  file.close();

  SettingsPreferenceStore store(path, writeOwnerOnlyFile);
  EXPECT_EQ(store.value("theme"), QVariant(QStringLiteral("nord")));
  EXPECT_FALSE(QFile::exists(stopped));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"preferences.json"});
}

}  // namespace
}  // namespace quorindal::test
