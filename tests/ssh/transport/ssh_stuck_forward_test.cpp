// Forwards whose destination never answers, or does not exist, on a real connection: the
// failing connection ends alone and is logged, the connection's other channels keep their
// pace, and letting the connection go never waits for its I/O thread.
#include "ssh/transport/ssh_connect_helpers.h"

#include "core/connection_log_impl.h"
#include "ssh/session/port_forward_manager.h"
#include "ssh/transport/ssh_transport.h"
#include "support/manual_clock.h"
#include "support/temp_support_dir.h"

#include <QTcpSocket>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::SilentPort;
using test::TestSshServer;
using test::waitUntil;
using SteadyClock = std::chrono::steady_clock;

// A few round trips on loopback, with room for a loaded machine; a forward that held the I/O
// thread cost seconds to minutes.
constexpr auto kFewRoundTrips = 1500ms;

PortForwardItemPtr forwardTo(PortForwardKind kind, const QString& destination, int destinationPort) {
  PortForwardItem::Fields fields;
  fields.hostId = "host-1";
  fields.kind = kind;
  fields.bindAddress = "127.0.0.1";
  fields.bindPort = 0;
  fields.destinationAddress = destination;
  fields.destinationPort = destinationPort;
  return std::make_shared<const PortForwardItem>("forward-1", Timestamp::now(), fields);
}

std::chrono::milliseconds since(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

class StuckForwardsOnSshd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sshd_ = new TestSshServer(); }
  static void TearDownTestSuite() {
    delete sshd_;
    sshd_ = nullptr;
  }
  // A short connection time limit: it also bounds how long a forward's destination is dialled.
  void SetUp() override {
    runTask(log_.init());
    transport_ = test::connectTo(*sshd_, test::passwordOf(*sshd_), 3s);
  }

  QList<LogEntry> failures() const {
    QList<LogEntry> found;
    for (const LogEntry& entry : log_.recent()) {
      if (entry.event == "forward_failed") found << entry;
    }
    return found;
  }
  std::chrono::milliseconds timeExec() {
    const auto start = SteadyClock::now();
    const SshExecResult result = runTask(transport_->exec("echo up", std::nullopt, 60s), 90s);
    EXPECT_EQ(result.stdout, "up\n");
    return since(start);
  }
  // A connection made on the host to `port` there, held open by a process of the connection.
  std::shared_ptr<SshProcess> connectOnTheHost(int port) {
    const QString script = QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; cat <&3").arg(port);
    return runTask(transport_->openProcess("bash -c '" + script + "'"), 10s);
  }

  static TestSshServer* sshd_;
  test::TempSupportDir dir_;
  test::ManualClock clock_;
  ConnectionLogImpl log_{dir_.filePath("connection_log.json"), clock_};
  std::unique_ptr<SshTransport> transport_;
};
TestSshServer* StuckForwardsOnSshd::sshd_ = nullptr;

TEST_F(StuckForwardsOnSshd, ARemoteForwardToANameThatDoesNotResolveFailsOnlyThatConnection) {
  PortForwardManager manager("user@127.0.0.1:22", QString("host-1"), log_);
  runTask(manager.attach(transport_.get(), {forwardTo(PortForwardKind::remote, "no-such-host.invalid", 80)}), 30s);
  ASSERT_EQ(manager.openCount(), 1);

  // The host's connection is closed on it, which ends the command that made it.
  const QString script =
      QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; cat <&3; echo closed").arg(*manager.boundPort("forward-1"));
  EXPECT_EQ(runTask(transport_->exec("bash -c '" + script + "'", std::nullopt, 20s), 30s).stdout, "closed\n");
  ASSERT_TRUE(waitUntil([&] { return !failures().isEmpty(); }, 10s));
  const LogEntry failure = failures().first();
  EXPECT_TRUE(failure.detail.value_or("").startsWith("remote 127.0.0.1:")) << failure.detail.value_or("").toStdString();
  EXPECT_TRUE(failure.detail.value_or("").contains("no-such-host.invalid"))
      << failure.detail.value_or("").toStdString();
  EXPECT_EQ(failure.hostId, "host-1");
  // The forward and the connection go on.
  EXPECT_EQ(manager.openCount(), 1);
  EXPECT_LT(timeExec(), kFewRoundTrips);
}

TEST_F(StuckForwardsOnSshd, ALocalForwardWhoseDestinationNeverAnswersHoldsNoOtherChannel) {
  SilentPort silent;
  const auto forward = runTask(transport_->openLocalForward("127.0.0.1", 0, "127.0.0.1", silent.port()), 10s);
  const std::chrono::milliseconds before = timeExec();

  // The host's connect to the destination hangs: the channel stays unanswered.
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, quint16(forward->boundPort()));
  ASSERT_TRUE(client.waitForConnected(5000));
  client.write("waiting");
  waitUntil([] { return false; }, 200ms);

  const std::chrono::milliseconds during = timeExec();
  EXPECT_LT(during, kFewRoundTrips) << "before: " << before.count() << " ms";
  std::cout << "[ figure ] exec through a stuck local forward: " << during.count() << " ms (before: " << before.count()
            << " ms)\n";
}

TEST_F(StuckForwardsOnSshd, ARemoteForwardWhoseDestinationNeverAnswersFailsAloneAfterTheTimeLimit) {
  SilentPort silent;
  PortForwardManager manager("user@127.0.0.1:22", QString("host-1"), log_);
  runTask(manager.attach(transport_.get(), {forwardTo(PortForwardKind::remote, "127.0.0.1", silent.port())}), 30s);
  ASSERT_EQ(manager.openCount(), 1);
  const auto hostSide = connectOnTheHost(*manager.boundPort("forward-1"));
  waitUntil([] { return false; }, 200ms);

  const std::chrono::milliseconds during = timeExec();
  EXPECT_LT(during, kFewRoundTrips);
  std::cout << "[ figure ] exec through a stuck remote forward: " << during.count() << " ms\n";

  // The dial gives up at the connection's time limit and closes the host's connection.
  ASSERT_TRUE(waitUntil([&] { return !failures().isEmpty(); }, 10s));
  EXPECT_TRUE(failures().first().detail.value_or("").contains("no answer in time"))
      << failures().first().detail.value_or("").toStdString();
  EXPECT_TRUE(waitUntil([&] { return hostSide->isDone(); }, 10s));
  EXPECT_LT(timeExec(), kFewRoundTrips);
}

TEST_F(StuckForwardsOnSshd, LettingGoOfAConnectionWithStuckForwardsReturnsAtOnce) {
  SilentPort silent;
  auto local = runTask(transport_->openLocalForward("127.0.0.1", 0, "127.0.0.1", silent.port()), 10s);
  auto remote = runTask(transport_->openRemoteForward("127.0.0.1", 0, "127.0.0.1", silent.port()), 10s);
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, quint16(local->boundPort()));
  ASSERT_TRUE(client.waitForConnected(5000));
  auto hostSide = connectOnTheHost(remote->boundPort());
  waitUntil([] { return false; }, 200ms);

  const auto start = SteadyClock::now();
  hostSide.reset();
  remote.reset();
  local.reset();
  transport_.reset();
  const std::chrono::milliseconds released = since(start);
  EXPECT_LT(released, 100ms);
  std::cout << "[ figure ] releasing a connection with stuck forwards: " << released.count() << " ms\n";
  // The local client is let go soon after, by the I/O thread.
  EXPECT_TRUE(waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 5s));
}

}  // namespace
}  // namespace quorindal
