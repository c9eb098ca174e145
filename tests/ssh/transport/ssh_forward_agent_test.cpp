// Port forwards and agent forwarding over a real connection.
#include "ssh/transport/ssh_connect_helpers.h"

#include "ssh/transport/forwarded_agent.h"
#include "ssh/transport/ssh_transport.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::TestSshServer;
using test::waitUntil;

// Answers every connection with "echo:" and what it received.
class AgentEchoServer {
 public:
  // Port 0 lets the system pick a free port. Both handlers run from the Qt event loop of the
  // thread that built the server, so nothing is answered while that thread blocks.
  AgentEchoServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      // One signal may stand for several waiting connections, hence the loop. The server is the
      // parent of the sockets and frees them when it goes.
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // The prefix goes on each chunk read, not on each connection: a message arriving in two
        // pieces would get "echo:" twice. The tests send only a few bytes at a time.
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [socket] { socket->write("echo:" + socket->readAll()); });
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
};

QByteArray agentRoundTrip(quint16 port, const QByteArray& message) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  // The text returned here can never equal an expected "echo:..." answer, so a failed connection
  // shows up plainly in the comparison.
  if (!socket.waitForConnected(5000)) return "no connection";
  socket.write(message);
  QByteArray answer;
  waitUntil(
      [&] {
        answer += socket.readAll();
        // 5 is the length of "echo:", so "one" is complete at 8 bytes. After 5 s the caller gets
        // whatever part has come.
        return answer.size() >= message.size() + 5;
      },
      5s);
  return answer;
}

// The local address a listening TCP socket on `port` is bound to, from /proc/net/tcp.
QString listeningAddress(int port) {
  QFile table("/proc/net/tcp");
  if (!table.open(QIODevice::ReadOnly)) return {};
  // The table pads ports to four upper-case digits: 80 is 0050. Together with the colon in the
  // match below, this compares the whole port.
  const QString portHex = QString::number(port, 16).toUpper().rightJustified(4, '0');
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() > 3 && fields[1].endsWith(":" + portHex.toLatin1()) && fields[3] == "0A") {
      return QString::fromLatin1(fields[1].left(8));
    }
  }
  return {};
}

// The server is started once and shared by the suite, while each test gets its own transport and
// echo server. A test may therefore close its forwards without disturbing the next one, but must
// leave the server usable.
class SshForwardsOnSshd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sshd_ = new TestSshServer(); }
  static void TearDownTestSuite() {
    delete sshd_;
    sshd_ = nullptr;
  }
  void SetUp() override { transport_ = test::connectTo(*sshd_, test::passwordOf(*sshd_)); }

  static TestSshServer* sshd_;
  std::unique_ptr<SshTransport> transport_;
  AgentEchoServer echo_;
};

TestSshServer* SshForwardsOnSshd::sshd_ = nullptr;

TEST_F(SshForwardsOnSshd, ALocalForwardCarriesBytesBothWaysAndCloseDropsItsConnections) {
  const auto forward = runTask(transport_->openLocalForward("", 0, "127.0.0.1", echo_.port()), 10s);
  ASSERT_GT(forward->boundPort(), 0);
  EXPECT_EQ(listeningAddress(forward->boundPort()), "0100007F");  // 127.0.0.1, never every interface
  // Each round trip opens a new connection, so the second one shows that the forward keeps
  // accepting after the first has ended.
  EXPECT_EQ(agentRoundTrip(forward->boundPort(), "one"), "echo:one");
  EXPECT_EQ(agentRoundTrip(forward->boundPort(), "two"), "echo:two");

  QTcpSocket live;
  live.connectToHost(QHostAddress::LocalHost, forward->boundPort());
  ASSERT_TRUE(live.waitForConnected(5000));
  runTask(forward->close(), 10s);
  EXPECT_TRUE(waitUntil([&] { return live.state() == QAbstractSocket::UnconnectedState; }, 5s));
  QTcpSocket late;
  late.connectToHost(QHostAddress::LocalHost, forward->boundPort());
  EXPECT_FALSE(late.waitForConnected(1000) && late.waitForReadyRead(500));
  // The transport itself goes on.
  EXPECT_EQ(runTask(transport_->exec("echo up", std::nullopt, 10s)).stdout, "up\n");
}

TEST_F(SshForwardsOnSshd, ALocalForwardToANowhereDestinationDropsOnlyThatConnection) {
  // Listening and closing again yields a port that was free a moment ago and that nobody now
  // answers on.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 nowhere = closed.serverPort();
  closed.close();
  const auto forward = runTask(transport_->openLocalForward("127.0.0.1", 0, "127.0.0.1", nowhere), 10s);
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, forward->boundPort());
  // Connecting succeeds even though the destination is dead, because it only reaches the forward's
  // own listener. The failure shows afterwards, as the drop awaited next.
  ASSERT_TRUE(socket.waitForConnected(5000));
  EXPECT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5s));
  EXPECT_EQ(runTask(transport_->exec("echo up", std::nullopt, 10s)).stdout, "up\n");
}

TEST_F(SshForwardsOnSshd, ALocalForwardOnATakenPortFailsToBind) {
  // This listener stays in scope during the call, so its port is certain to be in use when the
  // forward tries to bind it.
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  EXPECT_ANY_THROW(runTask(transport_->openLocalForward("127.0.0.1", taken.serverPort(), "127.0.0.1", 22), 10s));
}

TEST_F(SshForwardsOnSshd, ARemoteForwardBringsTheHostsConnectionsBackHere) {
  // Here the listening port is on the host, chosen there and reported by boundPort(), while the
  // destination is the echo server in this process.
  const auto forward = runTask(transport_->openRemoteForward("127.0.0.1", 0, "127.0.0.1", echo_.port()), 10s);
  ASSERT_GT(forward->boundPort(), 0);
  // bash opens /dev/tcp itself, so the host needs no network client. "echo:hello" is 10 bytes,
  // which lets head finish without waiting for the connection to close.
  const QString script =
      QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; printf hello >&3; head -c 10 <&3").arg(forward->boundPort());
  EXPECT_EQ(runTask(transport_->exec("bash -c '" + script + "'", std::nullopt, 10s)).stdout, "echo:hello");

  runTask(forward->close(), 10s);
  const QString probe =
      QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && echo open || echo refused").arg(forward->boundPort());
  EXPECT_EQ(runTask(transport_->exec("bash -c '" + probe + "' 2>/dev/null", std::nullopt, 10s)).stdout, "refused\n");
}

TEST_F(SshForwardsOnSshd, ARemoteForwardTheServerRefusesSaysSo) {
  // A port below 1024 is root's alone.
  try {
    // An exception of a type other than the one caught below escapes and fails the test too, so
    // both the type and the exact text are pinned.
    runTask(transport_->openRemoteForward("127.0.0.1", 1, "127.0.0.1", echo_.port()), 10s);
    ADD_FAILURE() << "the forward opened";
  } catch (const std::logic_error& refused) {
    EXPECT_STREQ(refused.what(), "remote forward refused by the server");
  }
}

// Asks the SOCKS5 proxy on `port` for `request` (the CONNECT after the greeting) and returns
// its reply code, then `message`'s echo when the proxy granted it.
std::pair<int, QByteArray> throughSocks(quint16 port, const QByteArray& request, const QByteArray& message) {
  // Negative codes mark the stage that failed: -1 no connection, -2 an unexpected greeting answer,
  // -3 a reply under two bytes. They keep a broken exchange apart from a refusal by the proxy.
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, port);
  if (!socket.waitForConnected(5000)) return {-1, {}};
  // SOCKS version 5 offering one method, 00 for no authentication. The proxy accepts it by
  // answering 05 00.
  socket.write(QByteArray::fromHex("050100"));
  QByteArray in;
  waitUntil(
      [&] {
        in += socket.readAll();
        return in.size() >= 2;
      },
      5s);
  if (in != QByteArray::fromHex("0500")) return {-2, in};
  // The message goes out before the reply is known, so the proxy has to hold these early bytes and
  // pass them on once the destination is connected.
  socket.write(request + message);
  in.clear();
  waitUntil(
      [&] {
        in += socket.readAll();
        // A reply carrying an IPv4 address is 10 bytes: four of header, four of address, two of
        // port. With code 0 the echo must follow, so "ipv4" waits for 10 + 4 + 5 = 19 bytes; a
        // refusal is done at 10, or when the proxy hangs up.
        return in.size() >= 10 + (in.size() >= 2 && in[1] == 0 ? message.size() + 5 : 0) ||
               socket.state() != QAbstractSocket::ConnectedState;
      },
      5s);
  if (in.size() < 2) return {-3, in};
  return {in[1], in.mid(10)};
}

// `address` starts with its SOCKS type byte: 01 and four bytes, or 03, a length and a name. The
// port follows high byte first, so 8080 becomes 1F 90.
QByteArray connectRequest(quint16 port, const QByteArray& address) {
  QByteArray request = QByteArray::fromHex("050100") + address;
  request.append(char(port >> 8)).append(char(port & 0xFF));
  return request;
}

TEST_F(SshForwardsOnSshd, ADynamicForwardIsASocks5ProxyThroughTheHost) {
  const auto forward = runTask(transport_->openDynamicForward("", 0), 10s);
  ASSERT_GT(forward->boundPort(), 0);
  EXPECT_EQ(listeningAddress(forward->boundPort()), "0100007F");
  const quint16 proxy = static_cast<quint16>(forward->boundPort());

  // By IPv4 address, and by name; the bytes sent with the request are not lost.
  EXPECT_EQ(throughSocks(proxy, connectRequest(echo_.port(), QByteArray::fromHex("017F000001")), "ipv4"),
            (std::pair<int, QByteArray>{0, "echo:ipv4"}));
  // 9 is the length of "localhost", which the name form carries in front of the name.
  EXPECT_EQ(
      throughSocks(proxy, connectRequest(echo_.port(), QByteArray::fromHex("03") + char(9) + "localhost"), "name"),
      (std::pair<int, QByteArray>{0, "echo:name"}));

  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 nowhere = closed.serverPort();
  closed.close();
  EXPECT_NE(throughSocks(proxy, connectRequest(nowhere, QByteArray::fromHex("017F000001")), "x").first, 0);

  runTask(forward->close(), 10s);
  // -1 means the connection itself failed, so the listener is gone, not just refusing requests.
  EXPECT_EQ(throughSocks(proxy, connectRequest(echo_.port(), QByteArray::fromHex("017F000001")), "x").first, -1);
}

// An echo server on a thread of its own, so a test can wait on its socket without an event
// loop; what it answers is exactly what it got.
class ThreadedEcho {
 public:
  // The socket is listening and the port known before the thread starts, so a client may connect
  // as soon as the constructor returns; the backlog holds it until the first accept.
  ThreadedEcho() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(listenFd_, 8);
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters: serve() polls the listening socket until it has seen the flag, so the
  // descriptor may be closed only after the join.
  ~ThreadedEcho() {
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
  }
  quint16 port() const { return port_; }

 private:
  void serve() {
    // Entry 0 is the listener and clients follow from 1. New ones are appended after the client
    // loop, so that loop only sees entries that poll has filled in.
    std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
    while (!stop_) {
      // The 20 ms limit bounds how long the destructor waits for the flag to be noticed; arriving
      // data wakes poll at once, so it adds no delay to an echo.
      if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0) continue;
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t got = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (got > 0) {
          ::send(fds[i].fd, buffer, size_t(got), MSG_NOSIGNAL);
        } else {
          ::close(fds[i].fd);
          // The slot stays in place, so the other indexes do not shift, and the final cleanup
          // passes over it.
          fds[i].fd = -1;  // poll skips it
        }
      }
      if (fds[0].revents & POLLIN) fds.push_back({::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC), POLLIN, 0});
    }
    for (size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].fd >= 0) ::close(fds[i].fd);
    }
  }

  int listenFd_ = -1;
  quint16 port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads exactly `count` bytes within 2 s; false when they did not come.
bool readExactly(int fd, char* into, size_t count) {
  size_t have = 0;
  while (have < count) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 2000) <= 0) return false;
    const ssize_t got = ::recv(fd, into + have, count - have, 0);
    if (got <= 0) return false;
    have += size_t(got);
  }
  return true;
}

// A blocking client on 127.0.0.1:`port`; -1 when it cannot connect.
int connectTo(quint16 port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The median time of `count` echoed round trips of a small message on a connected socket,
// in milliseconds; a negative value when an answer did not come back whole.
double medianRoundTripMs(int fd, int count) {
  std::vector<double> times;
  const QByteArray message = "sixteen bytes ok";
  for (int i = 0; i < count; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
    QByteArray answer(message.size(), '\0');
    if (!readExactly(fd, answer.data(), size_t(answer.size())) || answer != message) return -1;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Forwarded bytes move as soon as they arrive, whichever end they come from: no loop turn
// of the I/O thread waits for a polling interval.
TEST_F(SshForwardsOnSshd, ForwardedRoundTripsTakeNoPollingDelay) {
  // The measuring below blocks this thread in poll, so no Qt event loop runs and AgentEchoServer
  // could not answer. This server has its own thread.
  ThreadedEcho echo;
  const auto local = runTask(transport_->openLocalForward("", 0, "127.0.0.1", echo.port()), 10s);
  const auto socks = runTask(transport_->openDynamicForward("", 0), 10s);
  // The host's own connections come back through a remote forward, reached here through a
  // local forward to the port the host listens on.
  const auto remote = runTask(transport_->openRemoteForward("127.0.0.1", 0, "127.0.0.1", echo.port()), 10s);
  // A trip through this port goes to the host, into the remote forward's listener there, back here
  // and on to the echo server, thus crossing two forwards each way.
  const auto toRemote = runTask(transport_->openLocalForward("", 0, "127.0.0.1", remote->boundPort()), 10s);

  struct Case {
    const char* name;
    int port;
    bool viaSocks;
  };
  const Case cases[] = {{"local", local->boundPort(), false},
                        {"dynamic", socks->boundPort(), true},
                        {"remote", toRemote->boundPort(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connectTo(quint16(c.port));
    ASSERT_GE(fd, 0);
    if (c.viaSocks) {
      // The greeting and the CONNECT request are sent in one go, without waiting for the
      // greeting's answer.
      const QByteArray request =
          QByteArray::fromHex("050100") + connectRequest(echo.port(), QByteArray::fromHex("017F000001"));
      ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
      // 2 bytes of greeting answer plus 10 of reply. The reply starts at index 2, so its code is
      // at index 3. Reading exactly 12 leaves nothing behind to be mistaken for an echo.
      char reply[12];
      ASSERT_TRUE(readExactly(fd, reply, sizeof reply));  // greeting answer, then the request's
      ASSERT_EQ(reply[3], 0);
    }
    const double median = medianRoundTripMs(fd, 50);
    ::close(fd);
    // A failed trip gives -1, which would pass the upper limit alone.
    EXPECT_GE(median, 0);
    EXPECT_LT(median, 10.0);
  }
}

// Answers the identities request with an empty list, and everything else with failure.
class FakeAgent : public ForwardedAgent {
 public:
  // In the agent protocol 11 asks for the identities, 12 (0c) answers with a four-byte count, here
  // 0, and 5 is failure.
  QCoro::Task<QByteArray> handleRequest(QByteArray message) override {
    requests.push_back(message);
    if (message == QByteArray(1, char(11))) co_return QByteArray::fromHex("0c00000000");
    co_return QByteArray(1, char(5));
  }
  std::vector<QByteArray> requests;
};

TEST(SshAgentForwarding, TheHostsAgentClientsReachTheForwardedAgent) {
  TestSshServer sshd;
  auto agent = std::make_shared<FakeAgent>();
  SshClientConnector connector(nullptr);
  test::RecordingVerifier verifier;
  SshConnectOptions options;
  options.agent = agent;
  auto transport = runTask(
      connector.connect(test::passwordOf(sshd), test::endpointOf(sshd), 10s, verifier.function(), std::move(options)),
      30s);
  // ssh-add exits with 1 when the agent holds no keys; echoing the status puts it in the captured
  // output.
  const SshExecResult listed = runTask(transport->exec("ssh-add -l; echo rc=$?", std::nullopt, 10s));
  EXPECT_TRUE(listed.stdout.contains("no identities")) << listed.stdout.toStdString() << listed.stderr.toStdString();
  EXPECT_TRUE(listed.stdout.contains("rc=1"));
  // Shows that the request really came to this object; the check also guards front() against an
  // empty list.
  ASSERT_FALSE(agent->requests.empty());
  EXPECT_EQ(agent->requests.front(), QByteArray(1, char(11)));

  const SshExecResult removed = runTask(transport->exec("ssh-add -D; echo rc=$?", std::nullopt, 10s));
  EXPECT_TRUE(removed.stdout.contains("rc=1"));  // refused by the agent
}

TEST(SshAgentForwarding, WithoutAnAgentNothingIsForwarded) {
  TestSshServer sshd;
  auto transport = test::connectTo(sshd, test::passwordOf(sshd));
  // The brackets tell an empty variable from a command that printed nothing.
  EXPECT_EQ(runTask(transport->exec("echo \"[$SSH_AUTH_SOCK]\"", std::nullopt, 10s)).stdout, "[]\n");
}

}  // namespace
}  // namespace quorindal
