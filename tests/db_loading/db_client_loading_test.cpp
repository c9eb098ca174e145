// A program that links the App library alone (as the quorindal program does) starts without
// libpq and MariaDB's client; the first database client loads them, and a library that cannot
// be loaded says why instead of taking the program down.

#include "core/clock.h"
#include "db/db_client_factory.h"
#include "db/db_exception.h"
#include "support/loaded_libraries.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using test::libraryLoaded;
using test::libraryPathOf;
using test::writeNotALibrary;

TEST(DbClientLoading, TheClientLibrariesLoadWithTheFirstClient) {
  EXPECT_FALSE(libraryLoaded("libpq.so.5"));
  EXPECT_FALSE(libraryLoaded("libmariadb.so.3"));

  const struct {
    DbEngine engine;
    QString quoted;
  } cases[] = {
      {DbEngine::postgres, "\"a\"\"b\""},
      {DbEngine::mysql, "`a\"b`"},
      {DbEngine::mariadb, "`a\"b`"},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<DbEngineClient> client = clientFor(c.engine, Clock::system());
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->quote("a\"b"), c.quoted) << "the engine's own dialect";
    EXPECT_FALSE(client->isOpen());
  }
  EXPECT_TRUE(libraryLoaded("libpq.so.5"));
  EXPECT_TRUE(libraryLoaded("libmariadb.so.3"));
}

TEST(DbClientLoading, ALibraryThatCannotBeLoadedSaysWhy) {
  QTemporaryDir dir;
  const QString notALibrary = writeNotALibrary(QDir(dir.path()), "libquorindal-db.so");

  const struct {
    QString path, says;
  } cases[] = {
      {dir.filePath("missing/libquorindal-db.so"), "cannot open shared object file"},
      {notALibrary, "libquorindal-db.so"},
      {libraryPathOf(reinterpret_cast<const void*>(&clientFor)), "has no entry"},
  };
  for (const auto& c : cases) {
    try {
      loadDbClientLibrary(c.path);
      ADD_FAILURE() << "loaded " << c.path.toStdString();
    } catch (const DbException& e) {
      EXPECT_EQ(e.kind(), "client");
      EXPECT_TRUE(e.shown().startsWith("the database clients cannot be loaded: ")) << e.what();
      EXPECT_TRUE(e.shown().contains(c.says)) << e.what();
    }
  }
}

}  // namespace
}  // namespace quorindal
