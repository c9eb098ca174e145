// What a write stopped by a crash left beside a file goes with the next write of that file that
// succeeds, and only that: temporaries of our exact name for that target, regular files, old
// enough that no write is still using them, in the target's own folder.
#include "core/owner_only_file.h"
#include "core/file_exception.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

enum class Kind { file, link, folder };

// Makes `name` in `folder`, last changed `ageSeconds` ago (the link itself, not what it names).
void plant(const QString& folder, const QString& name, Kind kind, int ageSeconds, const QString& linkTarget = {}) {
  const QByteArray path = QFile::encodeName(folder + "/" + name);
  switch (kind) {
    case Kind::file: {
      QFile file(QString::fromUtf8(path));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("half a write");
      break;
    }
    case Kind::link:
      ASSERT_EQ(::symlink(QFile::encodeName(linkTarget).constData(), path.constData()), 0);
      break;
    case Kind::folder:
      ASSERT_TRUE(QDir().mkdir(QString::fromUtf8(path)));
      break;
  }
  timespec when{};
  ::clock_gettime(CLOCK_REALTIME, &when);
  when.tv_sec -= ageSeconds;
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0) << name.toStdString();
}

QStringList entries(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

constexpr int kHourAgo = 3600;

TEST(OwnerOnlyFile, ASuccessfulWriteRemovesOnlyStaleTemporariesOfItsOwnTarget) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/support";
  const QString outside = dir.path() + "/outside";
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_TRUE(QDir().mkdir(outside));
  plant(outside, "precious", Kind::file, kHourAgo);
  ASSERT_TRUE(QDir().mkdir(folder + "/sub"));

  struct Case {
    const char* name;
    Kind kind;
    int age;
    bool goes;
  };
  const Case cases[] = {
      {"prefs.json.tmp-Ab12Cd", Kind::file, kHourAgo, true},     // a crashed write's
      {"prefs.json.tmp-zZ0099", Kind::file, kHourAgo, true},     // the same
      {"prefs.json.tmp-Fresh1", Kind::file, 0, false},           // a write under way elsewhere
      {"prefs.json.tmp-Link01", Kind::link, kHourAgo, false},    // never followed nor taken
      {"prefs.json.tmp-Fold01", Kind::folder, kHourAgo, false},  // not a file
      {"prefs.json.tmp-Ab12C", Kind::file, kHourAgo, false},     // five, not six
      {"prefs.json.tmp-Ab12Cde", Kind::file, kHourAgo, false},   // seven
      {"prefs.json.tmp-Ab.2Cd", Kind::file, kHourAgo, false},    // not a letter or digit
      {"prefs.json.tmp", Kind::file, kHourAgo, false},           // another writer's naming
      {"prefs.json.bak-Ab12Cd", Kind::file, kHourAgo, false},    // another infix
      {"other.json.tmp-Ab12Cd", Kind::file, kHourAgo, false},    // another target's
      {"xprefs.json.tmp-Ab12Cd", Kind::file, kHourAgo, false},   // a longer name ending alike
  };
  for (const Case& c : cases) plant(folder, c.name, c.kind, c.age, outside + "/precious");
  plant(folder + "/sub", "prefs.json.tmp-Ab12Cd", Kind::file, kHourAgo);  // another folder

  // A write that fails leaves them all: nothing says the last write was stopped.
  const QString target = folder + "/prefs.json";
  ASSERT_TRUE(QDir().mkdir(target));
  EXPECT_THROW(writeOwnerOnlyFile(target, "{}"), FileException);
  ASSERT_TRUE(QDir().rmdir(target));
  QStringList before;
  for (const Case& c : cases) before << c.name;
  before << "sub";
  before.sort();
  EXPECT_EQ(entries(folder), before);

  writeOwnerOnlyFile(target, "{}");
  QStringList kept{"prefs.json", "sub"};
  for (const Case& c : cases) {
    if (!c.goes) kept << c.name;
  }
  kept.sort();
  EXPECT_EQ(entries(folder), kept);
  EXPECT_EQ(entries(folder + "/sub"), QStringList{"prefs.json.tmp-Ab12Cd"});
  EXPECT_EQ(entries(outside), QStringList{"precious"});
}

}  // namespace
}  // namespace quorindal
