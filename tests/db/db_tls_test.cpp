// TLS to real servers: a certificate of the test authority is accepted; an unknown authority, a
// wrong name and a MariaDB server without TLS are refused as network failures.
#include "db/db_client_factory.h"
#include "db_test_helpers.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Tries TLS logins against test servers and compares what each attempt ends with to a table of
// cases. A case picks the host to dial and the authority bundle to check against; expectTls opens
// a new client for it, so no session or failure carries over from the case before. An accepted
// login is then confirmed by asking the server about that very session.
struct TlsCase {
  const char* name;
  QString host;
  bool knownAuthority;
  QString expected;  // "ok" or the start of the failure
};

void expectTls(const TestDbServer& server, DbEngine engine, const std::vector<TlsCase>& cases) {
  for (const TlsCase& c : cases) {
    auto client = clientFor(engine, Clock::system());
    DbOpenParams params = paramsFor(server);
    params.host = c.host;
    params.tls = true;
    params.caBundlePath = c.knownAuthority ? server.certificates().caPath : server.certificates().otherCaPath;
    // failureOf gives "no failure" or "kind: message", so "ok" has a branch of its own and
    // "network" is matched as a prefix, which leaves the rest of the message free.
    const QString outcome = failureOf(client->open(params));
    if (c.expected == "ok") {
      EXPECT_EQ(outcome, "no failure") << c.name;
      if (client->isOpen()) {
        // PostgreSQL answers with one column holding true or false, MariaDB with a name and a
        // value, hence column 0 or 1 below. An empty cipher or "false" means the session is not
        // encrypted.
        const QString statement = engine == DbEngine::postgres
                                      ? "SELECT ssl::text FROM pg_stat_ssl WHERE pid = pg_backend_pid()"
                                      : "SHOW SESSION STATUS LIKE 'Ssl_cipher'";
        const DbResult r = runTask(client->query(statement));
        EXPECT_EQ(r.text(0, engine == DbEngine::postgres ? 0 : 1).value_or("") != "" &&
                      r.text(0, engine == DbEngine::postgres ? 0 : 1) != "false",
                  true)
            << c.name;
      }
    } else {
      EXPECT_TRUE(outcome.startsWith(c.expected)) << c.name << ": " << outcome.toStdString();
      EXPECT_FALSE(client->isOpen()) << c.name;
    }
    if (client->isOpen()) runTask(client->close());
  }
}

TEST(DbTlsTest, PostgresChecksTheAuthorityAndTheName) {
  TestDbServer server(TestDbServer::Kind::postgres, {.tls = true});
  expectTls(server, DbEngine::postgres,
            {{"test authority", "127.0.0.1", true, "ok"},
             {"unknown authority", "127.0.0.1", false, "network"},
             {"wrong name", "localhost", true, "network"}});
}

TEST(DbTlsTest, MariaDbChecksTheAuthorityAndTheNameAndRefusesAServerWithoutTls) {
  {
    TestDbServer server(TestDbServer::Kind::mariadb, {.tls = true});
    expectTls(server, DbEngine::mariadb,
              {{"test authority", "127.0.0.1", true, "ok"},
               {"unknown authority", "127.0.0.1", false, "network"},
               {"wrong name", "localhost", true, "network"}});
  }
  TestDbServer plain(TestDbServer::Kind::mariadb, {.tls = false});
  // The known authority is used here, so the refusal rests on the missing TLS alone.
  expectTls(plain, DbEngine::mariadb, {{"no TLS on the server", "127.0.0.1", true, "network"}});
}

}  // namespace
}  // namespace quorindal::test
