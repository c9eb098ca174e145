// Database sessions and their manager over a real PostgreSQL: connecting, the table cache, the
// console's history, closing, and how a failed connection or tunnel is told.
#include "db/db_session.h"
#include "db/db_manager.h"
#include "db_test_helpers.h"
#include "ssh/manager/command_result.h"
#include "ssh/manager/local_tunnel.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

QCoro::Task<std::shared_ptr<LocalTunnel>> refuse(QString code, QString detail) {
  throw CommandRunException(code, detail);
  co_return std::shared_ptr<LocalTunnel>();
}

class DbSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = new TestDbServer(TestDbServer::Kind::postgres, {});
    server->sql("CREATE TABLE t1 (id int PRIMARY KEY); INSERT INTO t1 SELECT generate_series(1, 30); ANALYZE t1");
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  DbConnectionItemPtr connection(DbConnectionItem::Fields changes = {}) const {
    DbConnectionItem::Fields f = changes;
    f.engine = DbEngine::postgres;
    if (f.host.isEmpty()) f.host = server->host();
    f.port = server->port();
    if (f.username.isEmpty()) f.username = server->adminUser();
    if (f.password.isEmpty()) f.password = server->adminPassword();
    return std::make_shared<const DbConnectionItem>("conn-1", Timestamp::fromDateTime(QDateTime::currentDateTimeUtc()),
                                                    f);
  }

  DbSessionDeps deps(DbTunnelOpener tunnels = {}) {
    return {.clients = dbClientFactory(Clock::system()),
            .tunnels = tunnels ? tunnels : [](QString, QString, int) { return refuse("failed", {}); },
            .caBundlePath = server->certificates().caPath};
  }

  static TestDbServer* server;
};
TestDbServer* DbSessionTest::server = nullptr;

TEST_F(DbSessionTest, ConnectsListsAndCachesTablesAndKeepsTheHundredNewestStatements) {
  DbManager manager(deps());
  int changes = 0;
  QObject::connect(&manager, &DbManager::changed, [&] { ++changes; });
  DbSession* session = manager.sessionFor(connection());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(session->quote("a\"b"), "a\"b");  // no client yet
  EXPECT_EQ(failureOf(session->page("postgres", "t1", std::nullopt, true, 10, 0, std::nullopt)), "closed");

  runTask(session->open(), 30s);
  ASSERT_EQ(session->state(), DbSessionState::ready) << session->error().value_or("").toStdString();
  EXPECT_TRUE(session->databases().contains("postgres"));
  EXPECT_EQ(session->quote("a\"b"), "\"a\"\"b\"");

  const auto tables = runTask(session->loadTables("postgres"));
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(tables[0], (DbTable{"t1", 30}));
  server->sql("CREATE TABLE t2 (x int)");
  EXPECT_EQ(runTask(session->loadTables("postgres")).size(), 1u);  // from the cache

  for (int i = 0; i < 150; ++i) {
    QCoro::Task<DbResult> running = session->query(i % 2 ? QString("SELECT %1").arg(i) : QString("SELEC %1").arg(i));
    try {
      runTask(std::move(running));
    } catch (const DbException&) {
    }
  }
  ASSERT_EQ(session->history().size(), 100u);
  EXPECT_EQ(session->history().front().sql, "SELECT 149");
  EXPECT_EQ(session->history().front().rows, 1);
  EXPECT_TRUE(session->history().front().elapsed.has_value());
  EXPECT_EQ(session->history().back().sql, "SELEC 50");
  EXPECT_TRUE(session->history().back().error->startsWith("42601: syntax error"));

  // An edited copy reaches the same session; a reconnect reads the tables again.
  EXPECT_EQ(manager.sessionFor(connection({.label = "renamed"})), session);
  EXPECT_EQ(session->connection().label(), "renamed");
  runTask(session->close());
  EXPECT_EQ(session->state(), DbSessionState::closed);
  EXPECT_EQ(failureOf(session->users()), "closed");
  runTask(session->open(), 30s);
  EXPECT_EQ(runTask(session->loadTables("postgres")).size(), 2u);

  runTask(manager.closeSession("conn-1"));
  EXPECT_EQ(manager.sessionOf("conn-1"), nullptr);
}

TEST_F(DbSessionTest, AFailedConnectionOrTunnelIsToldAndOpenCanBeTriedAgain) {
  DbManager manager(deps());
  DbSession* wrong = manager.sessionFor(connection({.password = "wrong"}));
  runTask(wrong->open(), 30s);
  EXPECT_EQ(wrong->state(), DbSessionState::failed);
  EXPECT_TRUE(wrong->error()->startsWith("server: 28P01: password authentication failed"))
      << wrong->error()->toStdString();
  wrong->setConnection(connection());
  runTask(wrong->open(), 30s);
  EXPECT_EQ(wrong->state(), DbSessionState::ready);

  struct Case {
    QString code, detail, error;
  };
  for (const Case& c : {Case{"host_key_unknown", "the host's key is not pinned",
                             "network: tunnel: host_key_unknown (the host's key is not pinned)"},
                        Case{"auth_failed", "", "network: tunnel: auth_failed"}}) {
    QString askedAddress;
    int askedPort = 0;
    DbSession session(connection({.viaHostId = QString("host-1")}), deps([&](QString, QString address, int port) {
                        askedAddress = address;
                        askedPort = port;
                        return refuse(c.code, c.detail);
                      }));
    runTask(session.open(), 30s);
    EXPECT_EQ(session.state(), DbSessionState::failed);
    EXPECT_EQ(session.error(), c.error);
    EXPECT_EQ(askedAddress, server->host());
    EXPECT_EQ(askedPort, server->port());
  }
}

// The clients' library is loaded with the first connection: when it cannot be, the session fails
// with the loader's reason and a later try (the library back in place) connects.
TEST_F(DbSessionTest, ClientsThatCannotBeLoadedAreToldAsTheConnectionsFailure) {
  bool missing = true;
  DbSessionDeps withLibrary = deps();
  const DbClientFactory working = withLibrary.clients;
  withLibrary.clients = [&](DbEngine engine) {
    if (missing) loadDbClientLibrary(QStringLiteral("/nonexistent/libquorindal-db.so"));
    return working(engine);
  };
  DbSession session(connection(), withLibrary);
  runTask(session.open(), 30s);
  EXPECT_EQ(session.state(), DbSessionState::failed);
  EXPECT_TRUE(
      session.error()->startsWith("client: the database clients cannot be loaded: /nonexistent/libquorindal-db.so"))
      << session.error()->toStdString();

  missing = false;
  runTask(session.open(), 30s);
  EXPECT_EQ(session.state(), DbSessionState::ready) << session.error().value_or("").toStdString();
}

}  // namespace
}  // namespace quorindal::test
