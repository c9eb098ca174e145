// The real program's database client, as a user takes it: a new vault, a PostgreSQL connection
// saved from the Data screen's editor, the connection opened, a table browsed, and SQL run in the
// Query tab's console. The server is a real PostgreSQL (the test database fixture); every outcome
// is checked outside the window: the vault file, and the server itself through psql (the
// program's sessions, what they read, and the table the console made).

#include "e2e_road.h"
#include "support/run_task.h"
#include "support/test_db_server.h"

#include <QElapsedTimer>

namespace quorindal::test {
namespace {

class DataRoad : public E2eRoad {
 protected:
  DataRoad() : E2eRoad("data") {}
  void SetUp() override {
    E2eRoad::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    server_ = std::make_unique<TestDbServer>(TestDbServer::Kind::postgres, TestDbServer::Options{});
    server_->sql(
        "CREATE TABLE orders (id int PRIMARY KEY, item text); "
        "INSERT INTO orders SELECT g, 'item ' || g FROM generate_series(1, 250) g; ANALYZE orders");
  }
  // What the program's sessions on the server last ran, one a line.
  QString programStatements() const {
    return server_->sql("SELECT query FROM pg_stat_activity WHERE application_name = 'Quorindal'");
  }

  std::unique_ptr<TestDbServer> server_;
};

TEST_F(DataRoad, SaveAConnectionBrowseATableAndRunSqlInTheConsole) {
  QElapsedTimer road;
  road.start();
  startOnANewVault();
  if (HasFatalFailure()) return;

  // 1. The Data entry shows the connections pane; "New connection" opens the editor, whose
  //    fields take the keyboard in order from the name.
  ASSERT_TRUE(desk_->clickOn(shownAs("rail-data"))) << "no Data entry in the rail";
  ASSERT_TRUE(shows("data-pane")) << "the Data entry did not show the connections pane";
  settle();
  shot("empty");
  ASSERT_TRUE(desk_->clickOn(shownAs("data-new")));
  ASSERT_TRUE(shows("db-connection-editor")) << "no connection editor";
  settle();
  const QString vaultBefore = readWholeFile(vaultFile());
  desk_->type("orders e2e");
  // The engine: each choice is a stop of the focus chain (MySQL, MariaDB, PostgreSQL).
  desk_->key("Tab Tab Tab space");
  const auto fill = [&](const char* field, const QString& text) {
    ASSERT_TRUE(desk_->clickOn(shownAs(field))) << field;
    desk_->key("ctrl+a");
    desk_->type(text);
  };
  fill("db-port", QString::number(server_->port()));
  fill("db-username", server_->adminUser());
  fill("db-password", server_->adminPassword());
  fill("db-database", "postgres");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(desk_->clickOn(shownAs("db-test")));
  EXPECT_TRUE(shows("db-test-message", 30s)) << "Test said nothing";
  settle();
  shot("editor-tested");
  ASSERT_TRUE(desk_->clickOn(shownAs("db-save")));
  ASSERT_TRUE(waitUntil([&] { return readWholeFile(vaultFile()) != vaultBefore; }, 10s)) << "nothing was saved";
  EXPECT_FALSE(readWholeFile(vaultFile()).contains(server_->adminPassword())) << "the password is sealed";
  EXPECT_FALSE(readWholeFile(vaultFile()).contains("orders e2e")) << "the record is sealed";
  EXPECT_TRUE(programStatements().isEmpty()) << "the editor's test left a session open";

  // 2. The saved connection, chosen: the program opens a session on the server.
  ASSERT_TRUE(desk_->clickOn(shownAs("data-conn-row-.*"))) << "the saved connection is not listed";
  ASSERT_TRUE(waitUntil([&] { return !programStatements().isEmpty(); }, 30s)) << "no session on the server";
  ASSERT_TRUE(shows("data-disconnect", 30s)) << "the connection did not become ready";
  settle();
  shot("connected");

  // 3. The database, then the table: its first page is read from the server and shown.
  if (!shows("data-table-.*-postgres-orders", 2s)) {
    ASSERT_TRUE(desk_->clickOn(shownAs("data-db-.*-postgres")));
  }
  ASSERT_TRUE(desk_->clickOn(shownAs("data-table-.*-postgres-orders"), 30s)) << "the tree lists no orders";
  ASSERT_TRUE(shows("data-rows-postgres-orders", 30s)) << "the table did not open";
  EXPECT_TRUE(waitUntil([&] { return programStatements().contains("\"orders\""); }, 30s))
      << "the server saw no read of the table: " << programStatements().toStdString();
  settle();
  shot("table");

  // 4. The Query tab: SQL typed into the console and run from the keyboard; the server holds
  //    what it made.
  ASSERT_TRUE(desk_->clickOn(shownAs("tab-2"))) << "no Query tab";
  ASSERT_TRUE(desk_->clickOn(shownAs("data-sql-editor"))) << "no console";
  desk_->key("ctrl+a");  // over the console's starting text
  desk_->type("CREATE TABLE made_in_console AS SELECT id * 2 AS doubled FROM orders WHERE id <= 3");
  desk_->key("ctrl+Return");
  QString made;
  EXPECT_TRUE(waitUntil(
      [&] {
        try {
          made = server_->sql("SELECT string_agg(doubled::text, ',' ORDER BY doubled) FROM made_in_console");
        } catch (const std::exception&) {
          return false;
        }
        return true;
      },
      30s))
      << "the console's statement did not reach the server";
  EXPECT_EQ(made.trimmed(), "2,4,6");
  EXPECT_TRUE(shows("data-sql-status", 10s)) << "the console shows no outcome";
  settle();
  shot("console");

  desk_->key("ctrl+shift+q");
  desk_->waitForExit(15s);
  std::printf("the data road took %lld ms\n", static_cast<long long>(road.elapsed()));
}

}  // namespace
}  // namespace quorindal::test
