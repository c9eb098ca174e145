// Database sessions through a tunnel over a real sshd to real PostgreSQL and MariaDB servers:
// the session reaches ready and the tunnel closes with it; an unpinned host key is a clear
// failure; TLS through the tunnel checks the authority (and, on PostgreSQL, the typed name).
#include "ssh/manager/sshd_vault_fixture.h"
#include "ssh/transport/tcp_echo.h"

#include "db/db_client_factory.h"
#include "db/db_session.h"
#include "ssh/manager/one_shot_commands.h"
#include "support/test_db_server.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Sessions here are made with the real client factory and a real tunnel opener; just the vault
// item is built by hand in memory and handed straight to the session.
class DbTunnelTest : public SshdVaultTest {
 protected:
  // A session for `server` reached through the sshd host, as `host` seen from there.
  std::unique_ptr<DbSession> sessionTo(const TestDbServer& server, DbEngine engine, QString host, bool tls,
                                       bool knownAuthority = true) {
    // The port is the server's own, since host and port are resolved on the far side of the
    // tunnel, not on this machine's end of it.
    DbConnectionItem::Fields f{.label = "db",
                               .engine = engine,
                               .host = host,
                               .port = server.port(),
                               .username = server.adminUser(),
                               .password = server.adminPassword(),
                               .database = std::nullopt,
                               .viaHostId = QString("host-1"),
                               .tls = tls,
                               .tags = {}};
    // The tunnel opener ignores the host id it is passed and goes to the fixture's sshd. It
    // captures this, so a session must not outlive the test object. Without the known authority,
    // the bundle is the server's other CA file, which makes the certificate check fail.
    DbSessionDeps deps{
        .clients = dbClientFactory(Clock::system()),
        .tunnels = [this](QString, QString address,
                          int port) { return commands.openTunnel(target(), password(), address, port); },
        .caBundlePath = knownAuthority ? server.certificates().caPath : server.certificates().otherCaPath};
    auto item = std::make_shared<const DbConnectionItem>("conn-1", Timestamp::fromDateTime(clock.now()), f);
    return std::make_unique<DbSession>(item, deps);
  }

  // Opens the session and folds the result into one string: "ready", or the session's error, or
  // "?" when it is neither ready nor has an error. Callers compare by prefix, as the error text
  // goes on after its code.
  QString openedState(DbSession& session) {
    runTask(session.open(), 60s);
    return session.state() == DbSessionState::ready ? QStringLiteral("ready") : session.error().value_or("?");
  }

  // Must stay above commands, which is built from it: members are initialised in the order they
  // are declared.
  SshClientConnector connector{nullptr};
  OneShotCommands commands{connector, pins, *log, 20s};
};

TEST_F(DbTunnelTest, ASessionThroughTheHostReachesReadyAndItsTunnelClosesWithIt) {
  TestDbServer server(TestDbServer::Kind::postgres, {});
  // Tried before the key is pinned, so the tunnel is refused before the database is reached.
  auto unpinned = sessionTo(server, DbEngine::postgres, "127.0.0.1", false);
  const QString refused = openedState(*unpinned);
  EXPECT_TRUE(refused.startsWith("network: tunnel: host_key_unknown")) << refused.toStdString();

  pinServerKey();
  // A new session is built for the second try; the refused one is not opened again.
  auto session = sessionTo(server, DbEngine::postgres, "127.0.0.1", false);
  ASSERT_EQ(openedState(*session), "ready");
  EXPECT_TRUE(session->hasTunnel());
  // One entry, although two sessions were opened: the refused attempt leaves no tunnel entry.
  EXPECT_EQ(logged("db_tunnel").size(), 1);
  // The server reports the port on which it accepted this connection. That is its own port, not
  // the local port of the tunnel, so a match shows that the query went through to the right
  // server.
  EXPECT_EQ(runTask(session->query("SELECT inet_server_port()")).text(0, 0), QString::number(server.port()));
  runTask(session->close());
  EXPECT_FALSE(session->hasTunnel());
  EXPECT_EQ(session->state(), DbSessionState::closed);
}

TEST_F(DbTunnelTest, TlsThroughTheHostChecksTheAuthorityAndOnPostgresTheTypedName) {
  pinServerKey();
  struct Case {
    const char* name;
    DbEngine engine;
    TestDbServer* server;
    QString host;
    bool knownAuthority;
    QString expected;
  };
  // The rows below hold plain pointers to these servers, so the servers are declared first and
  // live until the loop is over.
  TestDbServer pg(TestDbServer::Kind::postgres, {.tls = true});
  TestDbServer maria(TestDbServer::Kind::mariadb, {.tls = true});
  TestDbServer plainMaria(TestDbServer::Kind::mariadb, {.tls = false});
  const std::vector<Case> cases = {
      {"postgres, test authority", DbEngine::postgres, &pg, "127.0.0.1", true, "ready"},
      {"postgres, unknown authority", DbEngine::postgres, &pg, "127.0.0.1", false, "network"},
      {"postgres, wrong name", DbEngine::postgres, &pg, "localhost", true, "network"},
      {"mariadb, test authority", DbEngine::mariadb, &maria, "127.0.0.1", true, "ready"},
      {"mariadb, unknown authority", DbEngine::mariadb, &maria, "127.0.0.1", false, "network"},
      {"mariadb without TLS", DbEngine::mariadb, &plainMaria, "127.0.0.1", true, "network"},
  };
  for (const Case& c : cases) {
    auto session = sessionTo(*c.server, c.engine, c.host, true, c.knownAuthority);
    const QString outcome = openedState(*session);
    EXPECT_TRUE(outcome.startsWith(c.expected)) << c.name << ": " << outcome.toStdString();
    // The host key is pinned here, so the tunnel can come up before the database login fails. A
    // failed open has to give that tunnel back by itself, before close is called.
    if (c.expected != "ready") {
      EXPECT_FALSE(session->hasTunnel()) << c.name;
    }
    // Closing is done after a failed open as well, so it has to work in both states.
    runTask(session->close());
  }
}

}  // namespace
}  // namespace quorindal::test
