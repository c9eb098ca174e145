// The connector's relay path: libssh talks through a socket pair whose other end is bridged
// to the relay dialler's socket; here a dialler of the tests' own carries it to sshd.
#include "ssh/transport/fake_relay_dialer.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::FakeRelayDialer;
using test::runTask;
using test::TestSshServer;

// Logs in to a test sshd through a dialler the tests control, then compares what the connector
// reported with what the server and the dialler know. Members are built in declaration order and
// lean on each other: the dialler needs the server's host and port, the connector needs the
// dialler. A test sets the dialler's closeWith or failWith before it connects, and the connector
// shares that same object.
class SshRelayConnect : public ::testing::Test {
 protected:
  TestSshServer sshd_;
  std::shared_ptr<FakeRelayDialer> dialer_ = std::make_shared<FakeRelayDialer>(sshd_.host(), sshd_.port());
  SshClientConnector connector_{dialer_};
  test::RecordingVerifier verifier_;
  SshEndpoint relayEndpoint_{"relay:desk-7", 0, sshd_.user()};
};

TEST_F(SshRelayConnect, ALoginThroughTheRelayRunsCommandsAndClosesCleanly) {
  std::vector<ConnectStage> stages;
  SshConnectOptions options;
  options.onStage = [&stages](ConnectStage stage) { stages.push_back(stage); };
  auto transport = runTask(
      connector_.connect(test::passwordOf(sshd_), relayEndpoint_, 10s, verifier_.function(), std::move(options)), 30s);

  // The dialler gets the endpoint's host without its prefix: "relay:desk-7" is dialled as
  // "desk-7".
  EXPECT_EQ(dialer_->dialled, std::vector<QString>{"desk-7"});
  EXPECT_EQ(stages, (std::vector<ConnectStage>{ConnectStage::openingRelay, ConnectStage::handshake,
                                               ConnectStage::authenticating}));
  ASSERT_EQ(verifier_.seen.size(), 1u);
  EXPECT_EQ(verifier_.seen[0].fingerprint, sshd_.hostKeyFingerprint());
  // The million bytes stay on the host, between head and wc; only the count and its newline,
  // trimmed here, cross the relay.
  EXPECT_EQ(runTask(transport->exec("head -c 1000000 /dev/zero | wc -c", std::nullopt, 10s)).stdout.trimmed(),
            "1000000");

  runTask(transport->close(), 10s);
  EXPECT_NO_THROW(runTask(transport->done(), 5s));
}

TEST_F(SshRelayConnect, ARelayCloseCodeExplainsAFailedHandshake) {
  const struct {
    int code;
    // Null where the close code must not be given as the reason: 4404 makes the failure
    // unreachable with this text, 1000 leaves it to the handshake.
    std::optional<QString> detail;
  } cases[] = {{4404, QStringLiteral("relay close 4404")}, {1000, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    dialer_->closeWith = c.code;
    const SshConnectException failure =
        test::connectFailure(connector_.connect(test::passwordOf(sshd_), relayEndpoint_, 5s, verifier_.function()));
    if (c.detail) {
      EXPECT_EQ(failure.kind(), SshConnectFailure::unreachable);
      EXPECT_EQ(failure.detail(), c.detail);
    } else {
      // The handshake's own failure.
      EXPECT_NE(failure.detail().value_or(""), "relay close 1000");
    }
  }
  // Neither case got as far as a host key to check.
  EXPECT_TRUE(verifier_.seen.empty());
}

TEST_F(SshRelayConnect, DiallerFailuresPassThroughUnchanged) {
  dialer_->failWith = SshConnectException(SshConnectFailure::timeout, QStringLiteral("relay ticket timeout"));
  const SshConnectException failure =
      test::connectFailure(connector_.connect(test::passwordOf(sshd_), relayEndpoint_, 5s, verifier_.function()));
  EXPECT_EQ(failure.kind(), SshConnectFailure::timeout);
  EXPECT_EQ(failure.detail(), "relay ticket timeout");
}

}  // namespace
}  // namespace quorindal
