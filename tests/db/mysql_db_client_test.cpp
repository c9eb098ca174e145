// The MySQL / MariaDB client against a real MariaDB 10.11 (Debian has no MySQL server: the
// MySQL dialect is the same client and is tested here): statements, prepared edits that reach
// exactly one row, names outside ASCII, logins and failures.
#include "db/mysql_db_client.h"
#include "db/db_client_factory.h"
#include "db_test_helpers.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives one client per test against a MariaDB server that the whole suite shares, and checks the
// effects of edits through the server's own sql() and not through the client under test. The
// database shop is made once, before the first test, and open() connects to it by default. Tables
// and logins outlive the test that made them, so tests must keep their names apart. The client is
// closed after each test if it is still open, also when an assertion ended the test early.
class MySqlClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestDbServer(TestDbServer::Kind::mariadb, {});
    server->sql("CREATE DATABASE shop");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void TearDown() override {
    if (client.isOpen()) runTask(client.close());
  }
  void open(QString database = "shop") { runTask(client.open(paramsFor(*server, std::move(database))), 30s); }

  static TestDbServer* server;
  MySqlDbClient client{Clock::system()};
};
TestDbServer* MySqlClientTest::server = nullptr;

TEST_F(MySqlClientTest, MariaDbAndMySqlShareTheClientAndFailuresCarryTheServersNumber) {
  EXPECT_NE(dynamic_cast<MySqlDbClient*>(clientFor(DbEngine::mariadb, Clock::system()).get()), nullptr);
  EXPECT_NE(dynamic_cast<MySqlDbClient*>(clientFor(DbEngine::mysql, Clock::system()).get()), nullptr);

  DbOpenParams wrong = paramsFor(*server);
  wrong.password = "not it";
  // A refused login must leave the client closed but reusable: the query after it fails as
  // "closed", and the same object opens normally further down.
  EXPECT_TRUE(failureOf(client.open(wrong)).startsWith("server: 1045: Access denied for user 'admin'"));
  EXPECT_EQ(failureOf(client.query("SELECT 1")), "closed");

  open();
  EXPECT_TRUE(runTask(client.databases()).contains("shop"));
  EXPECT_EQ(failureOf(client.query("SELECT * FROM nowhere")), "server: 1146: Table 'shop.nowhere' doesn't exist");
  // Multi-statements are off: the second statement never runs.
  server->sql("CREATE TABLE keep (x int)", "shop");
  EXPECT_TRUE(failureOf(client.query("SELECT 1; DROP TABLE keep")).startsWith("server: 1064"));
  // Asked of the server itself: the error alone would not show that the table is still there.
  EXPECT_EQ(server->sql("SHOW TABLES LIKE 'keep'", "shop"), "keep");
  // The connection speaks utf8mb4.
  const DbResult r =
      runTask(client.query("SELECT @@character_set_connection, @@collation_connection, '😀', NULL, 'NULL', ':name'"));
  EXPECT_EQ(r.text(0, 0), "utf8mb4");
  EXPECT_EQ(r.text(0, 1), "utf8mb4_general_ci");
  // This character takes four bytes in UTF-8, which MySQL's three-byte utf8 cannot hold.
  EXPECT_EQ(r.text(0, 2), "😀");
  // Column 3 is a real NULL and column 4 the four-letter text, so a result must keep the two
  // apart. The ":name" in column 5 must come back untouched, not be taken for a placeholder.
  EXPECT_TRUE(r.isNull(0, 3));
  EXPECT_EQ(r.text(0, 4), "NULL");
  EXPECT_EQ(r.text(0, 5), ":name");
  runTask(client.close());
  EXPECT_EQ(failureOf(client.tables("shop")), "closed");
}

TEST_F(MySqlClientTest, ClosingDuringAStatementEndsItAsClosedWithoutWaiting) {
  open();
  const auto [outcome, took] = closeDuringStatement(client, "SELECT SLEEP(5)");
  EXPECT_EQ(outcome, "closed");
  // In milliseconds, well under the five seconds the statement sleeps, so a close that waited for
  // it would fail here. The helper starts its timer after its own 300 ms pause.
  EXPECT_LT(took, 2000);
  EXPECT_EQ(failureOf(client.query("SELECT 1")), "closed");
}

TEST_F(MySqlClientTest, PagesAndCatalogueReadsWithOddNames) {
  // The doubled backtick is SQL quoting for one backtick in the name. The client is given the
  // plain name, we`ird, and has to do the quoting itself.
  server->sql(
      "CREATE TABLE `we``ird` (id int PRIMARY KEY AUTO_INCREMENT, `na me` varchar(20) NULL DEFAULT 'x'); "
      "INSERT INTO `we``ird` (`na me`) SELECT concat('n', seq) FROM seq_1_to_250",
      "shop");
  open();
  // A page size of 100 after skipping 100 rows, ascending by id, gives ids 101 to 200: row 0 is
  // 101 and row 99 holds n200.
  const DbResult second = runTask(client.page("shop", "we`ird", "id", true, 100, 100, std::nullopt));
  ASSERT_EQ(second.rowCount(), 100);
  EXPECT_EQ(second.text(0, 0), "101");
  EXPECT_EQ(second.text(99, 1), "n200");
  // The filter leaves n1 to n4 and the descending sort puts n4 first.
  EXPECT_EQ(runTask(client.page("shop", "we`ird", "na me", false, 100, 0, " id < 5 ")).text(0, 1), "n4");
  EXPECT_EQ(failureOf(client.page("shop", "we`ird", std::nullopt, true, 100, 0, "nope = 1")),
            "server: 1054: Unknown column 'nope' in 'WHERE'");
  const auto columns = runTask(client.columns("shop", "we`ird"));
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0], (DbColumnInfo{"id", "int(11)", false, "PRI", std::nullopt, "auto_increment"}));
  // The default of a text column comes with its SQL quotes, 'x', while a column without a default
  // gives nullopt, as id does above.
  EXPECT_EQ(columns[1], (DbColumnInfo{"na me", "varchar(20)", true, "", QString("'x'"), ""}));
  const auto tables = runTask(client.tables("shop"));
  EXPECT_TRUE(std::any_of(tables.begin(), tables.end(), [](const DbTable& t) { return t.name == "we`ird" && t.rows; }));
}

TEST_F(MySqlClientTest, EditsAddressRowsByTheirWholeKeyAndKeepOnlyOneRowChanges) {
  // Both tables use InnoDB because a change that reached too many rows can be taken back only in a
  // transactional engine.
  server->sql(
      "CREATE TABLE pairs (a int, b int, v text, PRIMARY KEY (a, b)) ENGINE=InnoDB; "
      "INSERT INTO pairs VALUES (1, 1, 'x'), (1, 2, 'y'), (2, 1, 'z'); "
      "CREATE TABLE loose (sku varchar(10), n int) ENGINE=InnoDB; INSERT INTO loose VALUES ('a', 1), ('a', 2)",
      "shop");
  open();
  // Both key columns are needed: a = 1 alone matches two rows. The nullopt value writes NULL,
  // which coalesce turns into a visible word in the check below.
  EXPECT_EQ(runTask(client.updateCell("shop", "pairs", "v", {{"a", "1"}, {"b", "2"}}, std::nullopt)), 1);
  EXPECT_EQ(server->sql("SELECT a, b, coalesce(v, 'NULL') FROM pairs ORDER BY a, b", "shop"),
            "1\t1\tx\n1\t2\tNULL\n2\t1\tz");
  // The same value again still counts the row it found.
  EXPECT_EQ(runTask(client.updateCell("shop", "pairs", "v", {{"a", "1"}, {"b", "1"}}, QString("x"))), 1);
  // The result is the number of rows matched, 2, yet nothing is kept: n still reads 1 and 2, not 9
  // and 9. Callers must treat any result but 1 as "not changed".
  EXPECT_EQ(runTask(client.updateCell("shop", "loose", "n", {{"sku", "a"}}, QString("9"))), 2);
  EXPECT_EQ(server->sql("SELECT n FROM loose ORDER BY n", "shop"), "1\n2");
  EXPECT_EQ(runTask(client.deleteRow("shop", "pairs", {{"a", "9"}, {"b", "9"}})), 0);
  EXPECT_EQ(runTask(client.deleteRow("shop", "pairs", {{"a", "2"}, {"b", "1"}})), 1);
  EXPECT_EQ(server->sql("SELECT count(*) FROM pairs", "shop"), "2");
  EXPECT_EQ(
      runTask(client.updateCell("shop", "pairs", "v", {{"a", "1"}, {"b", "1"}}, QString("x'); DROP TABLE pairs; --"))),
      1);
  EXPECT_EQ(server->sql("SELECT v FROM pairs WHERE a = 1 AND b = 1", "shop"), "x'); DROP TABLE pairs; --");
}

TEST_F(MySqlClientTest, NewRowsBindValuesByPositionWhateverTheColumnNames) {
  // The column `:x` and the value ":x" both look like named placeholders, and the other names hold
  // a space, a dash or an accent, so matching values by name would go wrong here.
  server->sql("CREATE TABLE notes (id int PRIMARY KEY AUTO_INCREMENT, `tête` text, `a-b c` text, `:x` text NULL)",
              "shop");
  open();
  EXPECT_EQ(runTask(client.insertRow("shop", "notes",
                                     {{"tête", QString("é")}, {"a-b c", QString(":x")}, {":x", std::nullopt}})),
            1);
  EXPECT_EQ(server->sql("SELECT id, `tête`, `a-b c`, coalesce(`:x`, 'NULL') FROM notes", "shop"), "1\té\t:x\tNULL");
}

TEST_F(MySqlClientTest, LoginsWithQuotesAndBackslashesLogIn) {
  open();
  // The password is the five characters a\b'c; both the backslash and the quote need care inside a
  // MySQL string literal.
  const QString odd = "a\\b'c";
  runTask(client.createUser(QString("shop"), "%", "odd'user", odd));
  EXPECT_TRUE(server->canLogIn("odd'user", odd));
  EXPECT_EQ(server->sqlAs("odd'user", odd, "SELECT DATABASE()", "shop"), "shop");  // granted
  const auto users = runTask(client.users());
  EXPECT_TRUE(std::any_of(users.begin(), users.end(),
                          [](const DbUser& u) { return u.display() == "odd'user@%" && !u.superuser; }));
  EXPECT_TRUE(
      std::any_of(users.begin(), users.end(), [](const DbUser& u) { return u.name == "admin" && u.superuser; }));
  runTask(client.dropUser(std::nullopt, "odd'user"));
  EXPECT_FALSE(server->canLogIn("odd'user", odd));
}

}  // namespace
}  // namespace quorindal::test
