// Commands and tunnels over connections of their own to a real sshd: output caps, exit
// codes, time-outs, the pinned-key rule and how each connection failure is reported.
#include "ssh/manager/sshd_vault_fixture.h"
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/tcp_echo.h"

#include "ssh/manager/one_shot_commands.h"
#include "support/fault_proxy.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Enough for a password login to sshd on a busy machine; the cases that time out set their own.
constexpr auto kConnectTimeout = 15s;

// Each call makes a connection of its own, so a test can change pins, credentials or address from
// one call to the next.
class OneShotCommandsTest : public SshdVaultTest {
 protected:
  // The target is optional because a default argument cannot call target(), a member function; an
  // empty value is replaced in the body.
  CommandResult run(const QString& command, std::optional<OneShotTarget> where = std::nullopt,
                    std::chrono::milliseconds timeout = 10s) {
    // Connecting may take 15 s and the command by default 10 s, together 25 s, so the outer limit
    // of 30 s is not reached first.
    return runTask(commands.run(where.value_or(target()), password(), command, kConnectTimeout, timeout), 30s);
  }

  // A template because commands and tunnels return different types. Just CommandRunException is
  // turned into its code; any other exception passes through and fails the test.
  template <class T>
  QString failureCode(QCoro::Task<T> task) {
    try {
      runTask(std::move(task), 30s);
    } catch (const CommandRunException& error) {
      return error.code();
    }
    return QStringLiteral("no failure");
  }

  SshClientConnector connector{nullptr};
  OneShotCommands commands{connector, pins, *log, 2s};
};

TEST_F(OneShotCommandsTest, KeepsAtMost64KiBOfEachStreamWithTheExitCode) {
  pinServerKey();
  struct Case {
    const char* command;
    QString stdout;
    QString stderr;
    std::optional<int> exitCode;
    bool truncated;
  };
  // The limit is 65536 bytes per stream, so 70000 bytes lose 4464. In the first row stdout is cut
  // while stderr keeps "oops" whole, yet one flag covers both. Exactly 65536 bytes lose nothing
  // and leave the flag clear.
  const QList<Case> cases = {
      {"head -c 70000 /dev/zero | tr '\\0' a; printf oops >&2; exit 3", QString(65536, 'a'), "oops", 3, true},
      {"head -c 70000 /dev/zero | tr '\\0' b >&2", "", QString(65536, 'b'), 0, true},
      {"head -c 65536 /dev/zero | tr '\\0' c", QString(65536, 'c'), "", 0, false},
      {"true", "", "", 0, false},
  };
  for (const Case& c : cases) {
    const CommandResult result = run(c.command);
    EXPECT_EQ(result.stdout, c.stdout) << c.command;
    EXPECT_EQ(result.stderr, c.stderr) << c.command;
    // The 3 in the first row arrives after the cut output, so a full buffer must not end the
    // command early.
    EXPECT_EQ(result.exitCode, c.exitCode) << c.command;
    EXPECT_EQ(result.truncated, c.truncated) << c.command;
    EXPECT_GT(result.elapsed.count(), 0) << c.command;
  }
  // A non-zero exit code is a result of the command and not a failed connection.
  EXPECT_TRUE(logged("failed").isEmpty());
}

TEST_F(OneShotCommandsTest, ACommandPastItsTimeOutIsAbandonedAsATimeOut) {
  pinServerKey();
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(failureCode(commands.run(target(), password(), "sleep 30", kConnectTimeout, 300ms)), "timeout");
  EXPECT_LT(timer.elapsed(), 10000);  // the command's channel is closed, the connection too
  // The connection itself worked, so a command that ran out of time leaves no failure entry.
  EXPECT_TRUE(logged("failed").isEmpty());
}

TEST_F(OneShotCommandsTest, AKeyPinnedThroughAnotherPathOfTheHostIsAccepted) {
  // The pin is for a name and port the connection does not use; it counts because the target lists
  // them as a path of the same host.
  pinServerKey(QStringLiteral("office.example"), 22);
  const CommandResult result = run("echo hello", target({HostPath("office", "office.example", 22)}));
  EXPECT_EQ(result.stdout, "hello\n");
}

TEST_F(OneShotCommandsTest, ConnectionFailuresMapToTheirCodesAndAreLogged) {
  struct Case {
    const char* name;
    std::function<OneShotTarget()> setUp;
    QString commandCode;
    QString tunnelCode;
    QString failure;
  };
  QTemporaryDir keys;
  const SshKeyItemPtr strangerKey = makeVaultKey(keys, "stranger");
  // Shared by the rows: the reader fetches them at the time of the call, so a row can swap them in
  // its setUp.
  SshCredentials credentials;
  // Declared outside the loop so that the proxy lives through both calls of its row.
  std::unique_ptr<FaultProxy> proxy;
  // In the last row the same silence gets two codes: the command reports "unreachable" and the
  // tunnel "timeout", while the log says timeout for both.
  const QList<Case> cases = {
      {"unpinned key", [&] { return target(); }, "host_key_unknown", "host_key_unknown", "hostKeyRejected"},
      {"a key pinned for another port",
       [&] {
         pinServerKey(sshd.host(), sshd.port() + 1);
         return target();
       },
       "host_key_unknown", "host_key_unknown", "hostKeyRejected"},
      {"a key the host does not know",
       [&] {
         pinServerKey();
         credentials = {std::nullopt, {strangerKey}};
         return target();
       },
       "auth_failed", "auth_failed", "authFailed"},
      {"nothing listens", [&] { return targetAt(sshd.host(), closedPort()); }, "unreachable", "unreachable",
       "unreachable"},
      {"no answer",
       [&] {
         proxy = std::make_unique<FaultProxy>(sshd.host(), sshd.port());
         proxy->blackHole();
         return targetAt(proxy->host(), proxy->port());
       },
       "unreachable", "timeout", "timeout"},
  };
  for (const Case& c : cases) {
    runTask(log->clear());
    // A pin from an earlier row would let the key check pass, so each row starts with none.
    for (const auto& pin : vault->allOf<KnownHostItem>()) runTask(vault->remove(pin->id()));
    // Has to come before setUp, which may replace the password with a key.
    credentials = {sshd.password(), {}};
    const OneShotTarget where = c.setUp();
    const CredentialsReader reader = [&credentials] { return credentials; };
    EXPECT_EQ(failureCode(commands.run(where, reader, "true", 2s, 5s)), c.commandCode) << c.name;
    EXPECT_EQ(failureCode(commands.openTunnel(where, reader, "127.0.0.1", 5432)), c.tunnelCode) << c.name;
    // The command was tried first and the tunnel second, and the log has to name each of them.
    EXPECT_EQ(logged("failed"), QStringList({"failed: mcp_command: " + c.failure, "failed: db_tunnel: " + c.failure}))
        << c.name;
    EXPECT_EQ(log->recent().first().endpoint, where.endpoint.toString()) << c.name;
    EXPECT_EQ(log->recent().first().hostId, "host-1") << c.name;
  }
}

TEST_F(OneShotCommandsTest, ATunnelReachesAServerAsTheHostSeesItAndClosingFreesItsPort) {
  pinServerKey();
  EchoServer echo;
  const std::shared_ptr<LocalTunnel> tunnel =
      runTask(commands.openTunnel(target(), password(), "127.0.0.1", echo.port()), 30s);
  // Read now because the port is still needed after the tunnel is closed.
  const int port = tunnel->port();
  EXPECT_EQ(listeningAddresses(port), QStringList{"0100007F"});
  EXPECT_EQ(runTask(roundTrip(quint16(port), "through the host"), 30s), "through the host");
  // The first port is the server's as the host sees it, the second is the tunnel's local one.
  EXPECT_EQ(logged("db_tunnel"),
            QStringList{QStringLiteral("db_tunnel: 127.0.0.1:%1 via 127.0.0.1:%2").arg(echo.port()).arg(port)});

  runTask(tunnel->close());
  EXPECT_TRUE(waitUntil([&] { return listeningAddresses(port).isEmpty(); }, 5s));
  // A new connection has to fail outright, which shows that the port is really free and not just
  // missing from the list.
  EXPECT_EQ(runTask(roundTrip(quint16(port), "gone"), 30s), "connect failed");
}

}  // namespace
}  // namespace quorindal::test
