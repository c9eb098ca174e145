// A host's saved forwards opened on a real connection: bytes both ways through local,
// remote and dynamic forwards, failures logged without stopping the others.
#include "ssh/transport/ssh_connect_helpers.h"
#include "ssh/transport/tcp_echo.h"

#include "core/connection_log_impl.h"
#include "ssh/session/port_forward_manager.h"
#include "support/manual_clock.h"
#include "support/temp_support_dir.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::EchoServer;
using test::listeningAddresses;
using test::roundTrip;
using test::runTask;
using test::TestSshServer;

// Port 0 lets the system choose; the probe closes on return, which releases the number for the
// forward that is opened next.
int freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// A destination port is optional: a dynamic forward has none, and a local one without it falls
// back to its bind port.
PortForwardItemPtr forward(const QString& id, PortForwardKind kind, const QString& bindAddress, int bindPort,
                           std::optional<int> destinationPort = std::nullopt) {
  PortForwardItem::Fields fields;
  fields.hostId = "host-1";
  fields.kind = kind;
  fields.bindAddress = bindAddress;
  fields.bindPort = bindPort;
  fields.destinationPort = destinationPort;
  return std::make_shared<const PortForwardItem>(id, Timestamp::now(), fields);
}

// One server serves the whole suite, while each test gets its own connection, log and echo server.
// The log is made from the directory and the clock, so both are declared before it.
class PortForwardsOnSshd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sshd_ = new TestSshServer(); }
  static void TearDownTestSuite() {
    delete sshd_;
    sshd_ = nullptr;
  }
  void SetUp() override {
    runTask(log_.init());
    transport_ = test::connectTo(*sshd_, test::passwordOf(*sshd_));
  }
  QList<LogEntry> failures() const {
    QList<LogEntry> found;
    for (const LogEntry& entry : log_.recent()) {
      if (entry.event == "forward_failed") found << entry;
    }
    return found;
  }

  static TestSshServer* sshd_;
  test::TempSupportDir dir_;
  test::ManualClock clock_;
  ConnectionLogImpl log_{dir_.filePath("connection_log.json"), clock_};
  std::unique_ptr<SshTransport> transport_;
  EchoServer echo_;
};
TestSshServer* PortForwardsOnSshd::sshd_ = nullptr;

TEST_F(PortForwardsOnSshd, EveryKindCarriesBytesBothWaysAndAFailedBindSparesTheOthers) {
  QTcpServer squatter;  // holds the port the second forward wants
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  const int taken = squatter.serverPort();

  PortForwardManager manager("user@127.0.0.1:22", QString("host-1"), log_);
  // Bind port 0 lets the system choose, and boundPort() tells the number afterwards; clash alone
  // asks for a port already in use, leaving three of four open.
  const QList<PortForwardItemPtr> forwards{
      forward("local", PortForwardKind::local, "127.0.0.1", 0, echo_.port()),
      forward("clash", PortForwardKind::local, "127.0.0.1", taken, echo_.port()),
      forward("remote", PortForwardKind::remote, "127.0.0.1", 0, echo_.port()),
      forward("socks", PortForwardKind::dynamic, "127.0.0.1", 0),
  };
  runTask(manager.attach(transport_.get(), forwards), 30s);
  EXPECT_EQ(manager.openCount(), 3);
  EXPECT_EQ(manager.boundPort("clash"), std::nullopt);

  const QList<LogEntry> failed = failures();
  ASSERT_EQ(failed.size(), 1);
  // The detail is kind, bind address and bind port, which identifies the forward without its id.
  EXPECT_EQ(failed[0].detail, "local 127.0.0.1:" + QString::number(taken));
  EXPECT_EQ(failed[0].endpoint, "user@127.0.0.1:22");
  EXPECT_EQ(failed[0].hostId, "host-1");

  // 24 bytes 2000 times make 48000, so a tunnel that passed just the first piece would not return
  // the same payload.
  const QByteArray payload = QByteArray("ping through the tunnel\n").repeated(2000);
  EXPECT_EQ(runTask(roundTrip(quint16(*manager.boundPort("local")), payload), 30s), payload);
  // The remote forward listens on the host, which is this computer too.
  EXPECT_EQ(runTask(roundTrip(quint16(*manager.boundPort("remote")), payload), 30s), payload);
  // A dynamic forward learns its target from the client, so the echo port goes along with the
  // request.
  EXPECT_EQ(runTask(roundTrip(quint16(*manager.boundPort("socks")), payload, echo_.port()), 30s), payload);

  // Read before detach(), since the forward is gone from the manager afterwards.
  const int localPort = *manager.boundPort("local");
  runTask(manager.detach(), 30s);
  EXPECT_EQ(manager.openCount(), 0);
  EXPECT_TRUE(test::waitUntil([&] { return listeningAddresses(localPort).isEmpty(); }, 5s));
}

TEST_F(PortForwardsOnSshd, WithoutABindAddressEveryKindListensOnLoopbackOnly) {
  PortForwardManager manager("user@127.0.0.1:22", QString("host-1"), log_);
  // Known numbers rather than 0, because the listening addresses are looked up by port.
  const int local = freePort(), remote = freePort(), socks = freePort();
  // Blank bind addresses, spaces included, count as not given.
  runTask(manager.attach(transport_.get(), {forward("local", PortForwardKind::local, "", local, echo_.port()),
                                            forward("remote", PortForwardKind::remote, "", remote, echo_.port()),
                                            forward("socks", PortForwardKind::dynamic, "  ", socks)}),
          30s);
  EXPECT_TRUE(failures().isEmpty());
  for (int port : {local, remote, socks}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(listeningAddresses(port), QStringList{"0100007F"});
  }
  EXPECT_EQ(runTask(roundTrip(quint16(socks), "hello", echo_.port()), 30s), "hello");
}

TEST_F(PortForwardsOnSshd, ALocalForwardWithoutDestinationReachesTheSamePortOnTheHost) {
  PortForwardManager manager("user@127.0.0.1:22", QString("host-1"), log_);
  // Bind port = destination port: the echo server's, so listen on another address of loopback.
  runTask(manager.attach(transport_.get(), {forward("same", PortForwardKind::local, "127.0.0.2", echo_.port())}), 30s);
  // The message is built on failure alone, and the check for an empty list guards the read of its
  // first entry.
  ASSERT_EQ(manager.openCount(), 1) << (failures().isEmpty() ? "" : failures()[0].detail.value_or("").toStdString());
  EXPECT_EQ(runTask(roundTrip(echo_.port(), "same port", std::nullopt, QHostAddress("127.0.0.2")), 30s), "same port");
}

TEST_F(PortForwardsOnSshd, ASecondAttachClosesTheForwardsOfTheFirst) {
  PortForwardManager manager("user@127.0.0.1:22", QString("host-1"), log_);
  // The same fixed port is asked for twice; with port 0 the second attach would pass even if the
  // first forward were still open.
  const int port = freePort();
  runTask(manager.attach(transport_.get(), {forward("a", PortForwardKind::local, "127.0.0.1", port, echo_.port())}),
          30s);
  // The first connection is not closed by the test, so it is the manager that has to free the
  // port.
  auto second = test::connectTo(*sshd_, test::passwordOf(*sshd_));
  // Same port again: only free once the first connection's forward is closed.
  runTask(manager.attach(second.get(), {forward("a", PortForwardKind::local, "127.0.0.1", port, echo_.port())}), 30s);
  EXPECT_TRUE(failures().isEmpty());
  EXPECT_EQ(manager.openCount(), 1);
  EXPECT_EQ(runTask(roundTrip(quint16(port), "again"), 30s), "again");
}

}  // namespace
}  // namespace quorindal
