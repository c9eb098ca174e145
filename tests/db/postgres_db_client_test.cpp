// The PostgreSQL client against a real PostgreSQL 15: statements, edits that reach exactly one
// row, the search path, keys, logins and how failures are reported.
#include "db/postgres_db_client.h"
#include "db_test_helpers.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives one client per test against a PostgreSQL server that the whole suite shares, and checks
// what edits and logins did by asking the server directly. Without a database name, open() lands
// in "postgres", which is also the name the tests pass to the catalogue and edit calls. Tables,
// schemas and roles outlive the test that made them, so tests must keep their names apart. The
// client is closed after each test if it is still open, also when an assertion ended the test
// early.
class PostgresClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new TestDbServer(TestDbServer::Kind::postgres, {}); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void TearDown() override {
    if (client.isOpen()) runTask(client.close());
  }
  void open(QString database = {}) { runTask(client.open(paramsFor(*server, std::move(database))), 30s); }

  static TestDbServer* server;
  PostgresDbClient client{Clock::system()};
};
TestDbServer* PostgresClientTest::server = nullptr;

TEST_F(PostgresClientTest, AWrongPasswordGivesTheServersCodeAndAnUnopenedClientIsClosed) {
  DbOpenParams wrong = paramsFor(*server);
  wrong.password = "not it";
  // 28P01 is PostgreSQL's code for a wrong password. The streamed text is evaluated only when the
  // check fails, and then comes from a second login attempt.
  EXPECT_TRUE(failureOf(client.open(wrong)).startsWith("server: 28P01: password authentication failed"))
      << failureOf(client.open(wrong)).toStdString();
  EXPECT_EQ(failureOf(client.query("SELECT 1")), "closed");
  EXPECT_EQ(failureOf(client.databases()), "closed");

  open();
  // paramsFor was given an empty database name, so this shows which database the session ended up
  // in.
  EXPECT_EQ(client.database(), "postgres");
  EXPECT_TRUE(runTask(client.databases()).contains("postgres"));
  runTask(client.close());
  EXPECT_EQ(failureOf(client.tables("postgres")), "closed");
}

TEST_F(PostgresClientTest, QueriesKeepTheServersTextDecodeOnAskAndReportErrorsWithTheirCode) {
  open();
  const DbResult r = runTask(client.query(
      "SELECT 42 AS n, 'a''b' AS t, NULL::text AS z, 'NULL' AS s, true AS b, 1.50::numeric AS d, 2.5::float8 AS f, "
      "'2026-01-02 03:04:05+00'::timestamptz AS ts, ':name @name' AS marks"));
  EXPECT_EQ(r.columns, QStringList({"n", "t", "z", "s", "b", "d", "f", "ts", "marks"}));
  ASSERT_EQ(r.rowCount(), 1);
  // value() decodes by the column's type, an int to a qlonglong here, while text() gives the
  // characters the server sent.
  EXPECT_EQ(r.value(0, 0), QVariant(qlonglong(42)));
  EXPECT_EQ(r.text(0, 1), "a'b");
  EXPECT_TRUE(r.isNull(0, 2));
  EXPECT_EQ(r.text(0, 3), "NULL");
  EXPECT_EQ(r.value(0, 4), QVariant(true));
  EXPECT_EQ(r.text(0, 5), "1.50");  // numeric keeps its digits
  EXPECT_EQ(r.value(0, 6), QVariant(2.5));
  // Compared in UTC, so the check holds whatever time zone the server's session writes the
  // timestamp in.
  EXPECT_EQ(r.value(0, 7).toDateTime().toUTC(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
  EXPECT_EQ(r.text(0, 8), ":name @name");

  // A statement without a result set gives no columns and zero affected rows, not a failure.
  const DbResult ddl = runTask(client.query("CREATE TABLE IF NOT EXISTS plain (x int)"));
  EXPECT_TRUE(ddl.columns.isEmpty());
  EXPECT_EQ(ddl.affectedRows, 0);
  EXPECT_EQ(failureOf(client.query("SELECT * FROM nowhere")), "server: 42P01: relation \"nowhere\" does not exist");
  // One call runs one statement.
  EXPECT_TRUE(failureOf(client.query("SELECT 1; DROP TABLE plain")).startsWith("server: 42601"));
  // Had the DROP run, this query would fail for want of the table instead of giving 0.
  EXPECT_EQ(server->sql("SELECT count(*) FROM plain"), "0");
}

TEST_F(PostgresClientTest, ClosingDuringAStatementEndsItAsClosedWithoutWaiting) {
  open();
  const auto [outcome, took] = closeDuringStatement(client, "SELECT pg_sleep(5)");
  EXPECT_EQ(outcome, "closed");
  // In milliseconds, well under the five seconds of pg_sleep, so a close that waited for the
  // statement would fail here.
  EXPECT_LT(took, 2000);
  EXPECT_EQ(failureOf(client.query("SELECT 1")), "closed");
}

TEST_F(PostgresClientTest, PagesSortAndFilterAndQuoteNamesHoldingQuotes) {
  server->sql(
      "CREATE TABLE \"we\"\"ird\" (id int PRIMARY KEY, \"na me\" text); "
      "INSERT INTO \"we\"\"ird\" SELECT g, 'n' || g FROM generate_series(1, 250) g");
  open();
  // Skipping 100 rows and taking 100, ascending by id, gives ids 101 to 200, out of the 250 rows
  // inserted above.
  const DbResult second = runTask(client.page("postgres", "we\"ird", "id", true, 100, 100, std::nullopt));
  ASSERT_EQ(second.rowCount(), 100);
  EXPECT_EQ(second.text(0, 0), "101");
  EXPECT_EQ(second.text(99, 0), "200");
  // Spaces around a filter do no harm. The four rows left, n1 to n4, are sorted by name
  // descending, so n4 comes first.
  const DbResult filtered = runTask(client.page("postgres", "we\"ird", "na me", false, 100, 0, "  id < 5  "));
  ASSERT_EQ(filtered.rowCount(), 4);
  EXPECT_EQ(filtered.text(0, 1), "n4");
  // A filter of blanks counts as no filter: the page is full, where an empty WHERE would be a
  // syntax error.
  EXPECT_EQ(runTask(client.page("postgres", "we\"ird", std::nullopt, true, 100, 0, "   ")).rowCount(), 100);
  EXPECT_EQ(failureOf(client.page("postgres", "we\"ird", std::nullopt, true, 100, 0, "nope = 1")),
            "server: 42703: column \"nope\" does not exist");
  const auto tables = runTask(client.tables("postgres"));
  ASSERT_FALSE(tables.empty());
  EXPECT_TRUE(std::any_of(tables.begin(), tables.end(), [](const DbTable& t) { return t.name == "we\"ird"; }));
  // The session is in "postgres"; asking for the tables of another database gives an empty list,
  // neither a failure nor this database's tables.
  EXPECT_TRUE(runTask(client.tables("other")).empty());
}

// A login owning a schema of its own with a same-named table, and a key of another schema whose
// constraint has the same name: the listed public table is the one edited, and its key is read
// from its own schema.
TEST_F(PostgresClientTest, EditsReachExactlyTheListedRowWhateverTheSearchPathAndOtherSchemas) {
  // PostgreSQL's default search path tries the schema named after the user first, so for alice a
  // bare "users" means alice.users. Both tables hold id 1 and alice may edit both, so an edit of
  // the wrong one would also report one row; only the names 'pub' and 'own' tell them apart.
  server->sql(
      "CREATE ROLE alice LOGIN PASSWORD 'alice-pw'; CREATE SCHEMA alice AUTHORIZATION alice; "
      "CREATE TABLE public.users (id int PRIMARY KEY, name text); INSERT INTO public.users VALUES (1, 'pub'); "
      "CREATE TABLE alice.users (id int PRIMARY KEY, name text); INSERT INTO alice.users VALUES (1, 'own'); "
      "GRANT ALL ON public.users TO alice; ALTER TABLE alice.users OWNER TO alice; "
      "CREATE TABLE public.items (sku text, n int); INSERT INTO public.items VALUES ('a', 1), ('a', 2); "
      "CREATE TABLE alice.items (sku text, CONSTRAINT items_pkey PRIMARY KEY (sku)); "
      "CREATE TABLE public.pairs (a int, b int, v text, PRIMARY KEY (a, b)); "
      "INSERT INTO public.pairs VALUES (1, 1, 'x'), (1, 2, 'y'), (2, 1, 'z')");
  DbOpenParams asAlice = paramsFor(*server);
  asAlice.user = "alice";
  asAlice.password = "alice-pw";
  runTask(client.open(asAlice), 30s);
  EXPECT_EQ(runTask(client.updateCell("postgres", "users", "name", {{"id", "1"}}, QString("edited"))), 1);
  EXPECT_EQ(server->sql("SELECT name FROM public.users"), "edited");
  EXPECT_EQ(server->sql("SELECT name FROM alice.users"), "own");
  // The rest of the test runs as the administrator, so alice's session has to end before the same
  // client is opened again.
  runTask(client.close());

  open();
  const auto items = runTask(client.columns("postgres", "items"));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].key, "");  // alice.items' key is not public.items'
  const auto pairs = runTask(client.columns("postgres", "pairs"));
  ASSERT_EQ(pairs.size(), 3u);
  // Both parts of the key must be reported: an edit that named a row by a = 1 alone would match
  // two rows.
  EXPECT_TRUE(pairs[0].isPrimary() && pairs[1].isPrimary() && !pairs[2].isPrimary());

  EXPECT_EQ(runTask(client.updateCell("postgres", "pairs", "v", {{"a", "1"}, {"b", "2"}}, std::nullopt)), 1);
  EXPECT_EQ(server->sql("SELECT a, b, coalesce(v, 'NULL') FROM pairs ORDER BY a, b"), "1\t1\tx\n1\t2\tNULL\n2\t1\tz");
  // A change that would reach two rows, or none, is not kept.
  EXPECT_EQ(runTask(client.updateCell("postgres", "items", "n", {{"sku", "a"}}, QString("9"))), 2);
  // The call above reported the 2 rows it matched, but a kept change would read 9 and 9 here.
  EXPECT_EQ(server->sql("SELECT n FROM items ORDER BY n"), "1\n2");
  EXPECT_EQ(runTask(client.deleteRow("postgres", "pairs", {{"a", "7"}, {"b", "7"}})), 0);
  EXPECT_EQ(runTask(client.deleteRow("postgres", "pairs", {{"a", "2"}, {"b", "1"}})), 1);
  // Three rows were inserted; the delete that matched none left them alone and the next removed
  // (2, 1).
  EXPECT_EQ(server->sql("SELECT count(*) FROM pairs"), "2");
  // A value is a value: text that looks like SQL stays text.
  EXPECT_EQ(runTask(client.updateCell("postgres", "pairs", "v", {{"a", "1"}, {"b", "1"}},
                                      QString("x'; DROP TABLE pairs; --"))),
            1);
  EXPECT_EQ(server->sql("SELECT v FROM pairs WHERE a = 1 AND b = 1"), "x'; DROP TABLE pairs; --");
}

TEST_F(PostgresClientTest, NewRowsSendAbsentValuesAsNull) {
  server->sql("CREATE TABLE notes (id serial PRIMARY KEY, \"tête\" text, body text DEFAULT 'd')");
  open();
  // An absent value for a named column is sent as an explicit NULL, so body does not fall back to
  // its default 'd'.
  EXPECT_EQ(runTask(client.insertRow("postgres", "notes", {{"tête", QString("é")}, {"body", std::nullopt}})), 1);
  EXPECT_EQ(server->sql("SELECT id, \"tête\", coalesce(body, 'NULL') FROM notes"), "1\té\tNULL");
  // With no columns named at all, the row is made of defaults: the serial gives id 2, after the 1
  // of the first row, and body becomes 'd'.
  EXPECT_EQ(runTask(client.insertRow("postgres", "notes", {})), 1);
  EXPECT_EQ(server->sql("SELECT body FROM notes WHERE id = 2"), "d");
}

TEST_F(PostgresClientTest, LoginsWithQuotesAndBackslashesLogInAndTheServerLogNeverSeesThePassword) {
  open();
  // The five characters a\b'c. A backslash doubled on the way would be stored as a different
  // password, which the second login check below rules out.
  const QString odd = "a\\b'c";
  runTask(client.createUser(QString("postgres"), "%", "odd user", odd));
  EXPECT_TRUE(server->canLogIn("odd user", odd));
  EXPECT_FALSE(server->canLogIn("odd user", "a\\\\b'c"));
  const auto users = runTask(client.users());
  EXPECT_TRUE(
      std::any_of(users.begin(), users.end(), [](const DbUser& u) { return u.name == "odd user" && !u.superuser; }));
  EXPECT_TRUE(
      std::any_of(users.begin(), users.end(), [](const DbUser& u) { return u.name == "postgres" && u.superuser; }));

  // A second CREATE ROLE fails and the server logs the statement it refused.
  const QString secret = "Secret-not-for-logs-7";
  EXPECT_TRUE(failureOf(client.createUser(std::nullopt, "%", "odd user", secret)).startsWith("server: 42710"));
  // The role's name in the log proves that the refused statement was written there; without this,
  // the missing password below would prove nothing.
  EXPECT_TRUE(server->serverLog().contains("odd user"));
  EXPECT_FALSE(server->serverLog().contains(secret.toUtf8()));

  server->sql("REVOKE ALL ON DATABASE postgres FROM \"odd user\"");  // else the grant holds the role
  runTask(client.dropUser(std::nullopt, "odd user"));
  EXPECT_FALSE(server->canLogIn("odd user", odd));
}

}  // namespace
}  // namespace quorindal::test
