// A "relay:<device>" session through the relay: presence, the ticket, the dial socket, the
// listener's splice to sshd, and what each failure becomes.

#include "ssh/links/presence_memory.h"
#include "ssh/links/relay_fixture.h"
#include "ssh/links/relay_reason.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/session/link_status.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include <QDir>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// The TCP sockets of this process with one end at `port` on 127.0.0.1, each with whether it
// sends small writes at once (TCP_NODELAY).
QList<bool> sendsAtOnceAt(quint16 port) {
  QList<bool> found;
  // On Linux this directory has one entry per open descriptor of the process. Qt counts sockets as
  // system files, so without QDir::System they would be left out.
  for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files)) {
    bool number = false;
    const int fd = name.toInt(&number);
    if (!number) continue;
    sockaddr_in local{};
    sockaddr_in peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // getsockname fails for descriptors that are not sockets, which drops plain files and pipes.
    // The family check keeps only IPv4, for which the sockaddr_in ports below are valid.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || local.sin_family != AF_INET)
      continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;  // a listening socket
    // Either end may match, so a connection with both ends in this process adds two entries, and
    // one whose other end lives elsewhere adds one.
    if (ntohs(local.sin_port) != port && ntohs(peer.sin_port) != port) continue;
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    // An option that cannot be read counts as false, so it fails the test instead of passing
    // unnoticed.
    found.append(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) == 0 && noDelay != 0);
  }
  return found;
}

// Dials from the laptop through a complete SSH connector: the presence question comes first, then
// the ticket, then the relay socket, and the SSH handshake runs over that. The tests set the
// presence answer or error and arrange faults on the account server or the relay.
class RelayDial : public RelayTest {
 protected:
  RelayDial() {
    presence.setConfirmation([this](QString name) -> QCoro::Task<bool> {
      prompts.append(name);
      if (presenceError) throw PresenceException(*presenceError);
      co_return presenceAnswer;
    });
  }

  // Runs a whole connect that is expected to fail and hands back its exception. The port is 0
  // because a relay address names a device, not a network endpoint.
  SshConnectException failure(const QString& address = QStringLiteral("relay:desk")) {
    return connectFailure(connector.connect(passwordOf(sshd), {address, 0, sshd.user()}, 5s, verifier.function()));
  }

  TestSshServer sshd;
  PresenceMemory presence{clock};
  QStringList prompts;
  bool presenceAnswer = true;
  std::optional<QString> presenceError;
  // The dialer keeps plain pointers to the presence memory, the clock and the laptop's ticket
  // client, so presence is declared before it and destroyed after it.
  std::shared_ptr<TicketRelayDialer> dialer = std::make_shared<TicketRelayDialer>(
      TicketRelayDialer::Services{.tickets = &laptop.tickets,
                                  .presence = &presence,
                                  .deviceName = [](const QString& id) { return QStringLiteral("Desk ") + id; },
                                  .clock = &clock});
  SshClientConnector connector{dialer};
  RecordingVerifier verifier;
};

TEST_F(RelayDial, ARelaySessionReachesTheListenersSshServerAndEndsItsSplice) {
  auto listener = listenerTo(sshd.port());
  listen(*listener);

  std::unique_ptr<SshTransport> transport;
  try {
    // The connector gets 10 seconds and the surrounding wait 30, so a slow connect ends with its
    // own exception, whose detail is printed below, before the wait gives up.
    transport =
        runTask(connector.connect(passwordOf(sshd), {"relay:desk", 0, sshd.user()}, 10s, verifier.function()), 30s);
  } catch (const SshConnectException& e) {
    FAIL() << e.detail().value_or("none").toStdString();
  }
  // deviceName turns the id "desk" into "Desk desk", so the person sees the name and not the bare
  // id, and is asked once.
  EXPECT_EQ(prompts, QStringList{"Desk desk"});
  ASSERT_EQ(verifier.seen.size(), 1u);
  // The client saw the host key of sshd itself, so the SSH session runs end to end and the relay
  // only carries its bytes.
  EXPECT_EQ(verifier.seen[0].fingerprint, sshd.hostKeyFingerprint());
  EXPECT_EQ(listener->activeSessions(), 1);
  // More than the high-water mark each way, so both directions pause and go on.
  EXPECT_EQ(runTask(transport->exec("head -c 3000000 /dev/zero | wc -c", std::nullopt, 20s), 30s).stdout.trimmed(),
            "3000000");
  EXPECT_EQ(runTask(transport->exec("wc -c", QByteArray(3000000, 'x'), 20s), 30s).stdout.trimmed(), "3000000");

  // The dial ticket went in the query, once; the listener's accept named the session.
  const QList<QUrl>& opened = relay.opened();
  // The sockets opened are, in order, the listener's own, the dial and the accept, hence the
  // indexes below.
  ASSERT_EQ(opened.size(), 3);
  EXPECT_TRUE(opened[1].path().endsWith("/relay/dial")) << opened[1].toString().toStdString();
  EXPECT_TRUE(opened[2].path().endsWith("/relay/accept"));
  EXPECT_TRUE(opened[2].query().contains("s=s"));

  runTask(transport->close(), 10s);
  // The listener learns of the close through the relay, some time after close() has returned here,
  // so the count is polled.
  EXPECT_TRUE(waitUntil([&] { return listener->activeSessions() == 0; }));
}

// A command's answer comes in several small SSH packets; one held back for the previous one's
// acknowledgement (Nagle's algorithm against a delayed ACK) costs 40 ms on any leg of the relay.
TEST_F(RelayDial, EveryTcpLegOfARelaySessionSendsSmallWritesAtOnce) {
  auto listener = listenerTo(sshd.port());
  listen(*listener);
  std::unique_ptr<SshTransport> transport =
      runTask(connector.connect(passwordOf(sshd), {"relay:desk", 0, sshd.user()}, 10s, verifier.function()), 30s);

  // Both ends of the listen, dial and accept sockets (ours and the relay's), and the listener's
  // socket to sshd.
  const QList<bool> relayLegs = sendsAtOnceAt(relayPort());
  const QList<bool> sshdLegs = sendsAtOnceAt(sshd.port());
  // Three relay connections with both ends in this process give 3 x 2 = 6 entries. Of the
  // connection to sshd only the listener's end is ours, which gives one.
  EXPECT_EQ(relayLegs, QList<bool>(6, true));
  EXPECT_EQ(sshdLegs, QList<bool>(1, true));
  runTask(transport->close(), 10s);
}

TEST_F(RelayDial, FailuresOfTheRelayGiveTheirReasons) {
  auto listener = listenerTo(sshd.port());
  // With the desk listening, the account server grants the ticket, so each failure below comes
  // from the relay and not from the ticket request.
  listen(*listener);
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* detail;
    QString reason;
  } cases[] = {
      {"ticket refused", [&] { relay.refuseDialsWith(4401); }, "relay close 4401", reasons::relayTicketRefused},
      {"not listening at the relay", [&] { relay.refuseDialsWith(4404); }, "relay close 4404",
       reasons::deviceNotListening},
      {"no answer", [&] { relay.refuseDialsWith(4408); }, "relay close 4408", reasons::relayNoAnswer},
      {"too many", [&] { relay.refuseDialsWith(4429); }, "relay close 4429", reasons::relayTooMany},
      {"another relay code", [&] { relay.refuseDialsWith(4999); }, "relay close 4999", reasons::unreachable},
  };
  // The close code reaches the caller only in the detail, as in "relay close 4404"; the kind is
  // the same for every case. relayReason() turns the detail into the reason, and a code it has no
  // reason of its own for, 4999 here, becomes the general unreachable.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const SshConnectException failed = failure();
    EXPECT_EQ(failed.kind(), SshConnectFailure::unreachable);
    EXPECT_EQ(failed.detail(), QString::fromLatin1(c.detail));
    EXPECT_EQ(relayReason(failed.detail()), c.reason);
  }
}

TEST_F(RelayDial, TicketRefusalsOfTheAccountServerGiveTheirReasons) {
  // No listener is started in this test, so the first case needs no arrangement: the account
  // server itself answers not_listening. The detail is "relay " and the error code, followed by a
  // colon and the server's message when there is one.
  const struct {
    const char* name;
    std::function<void()> arrange;
    const char* detail;
    QString reason;
  } cases[] = {
      {"nobody listens", [] {}, "relay not_listening", reasons::deviceNotListening},
      {"two factors first",
       [&] { server.failNext("POST", "/relay/connect", 403, R"({"error":{"code":"totp_setup_required"}})"); },
       "relay totp_setup_required", reasons::relayTotpRequired},
      {"a message",
       [&] {
         server.failNext("POST", "/relay/connect", 503,
                         R"({"error":{"code":"relay_unavailable","message":"down for maintenance"}})");
       },
       "relay relay_unavailable: down for maintenance", reasons::relayUnavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const SshConnectException failed = failure();
    EXPECT_EQ(failed.kind(), SshConnectFailure::unreachable);
    EXPECT_EQ(failed.detail(), QString::fromLatin1(c.detail));
    EXPECT_EQ(relayReason(failed.detail()), c.reason);
  }
}

TEST_F(RelayDial, ARefusedOrFailedPresenceAsksForNoTicket) {
  presenceAnswer = false;
  EXPECT_EQ(failure().detail(), "relay not_confirmed");
  presenceError = "LocalAuthException: locked_out";
  const SshConnectException failed = failure();
  // Only the inner text of the PresenceException is passed on, without the class name and brackets
  // that its toString() adds.
  EXPECT_EQ(failed.detail(), "relay presence_error LocalAuthException: locked_out");
  EXPECT_EQ(relayReason(failed.detail()), reasons::relayPresenceError);
  // The refusal was not remembered, so the second attempt asked again. Both ended before the
  // ticket request, which the count of 0 on the server confirms.
  EXPECT_EQ(prompts.size(), 2);
  EXPECT_EQ(server.count("POST", "/relay/connect"), 0);
}

TEST_F(RelayDial, ATicketThatDoesNotComeInTimeIsATimeout) {
  server.hold("POST", "/relay/connect");
  QCoro::Task<std::unique_ptr<RelaySocket>> dialling = dialer->dial("desk", 5s);
  // The clock may move only once the request is waiting at the server; otherwise the time could
  // pass before the dial has begun to wait for its ticket.
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  // The limit runs on the manual clock, so no real seconds pass: 4.999 s, then the last
  // millisecond. Pending events are handled in between, before the limit is reached.
  clock.advance(5s - 1ms);
  QCoreApplication::processEvents();
  clock.advance(1ms);
  try {
    runTask(std::move(dialling));
    ADD_FAILURE() << "the dial went through";
  } catch (const SshConnectException& failed) {
    EXPECT_EQ(failed.kind(), SshConnectFailure::timeout);
    EXPECT_EQ(failed.detail(), "relay ticket timeout");
  }
  // Lets the server answer the request it still holds, after the dial has already given up on it.
  server.releaseHeld();
}

// A ticket client whose tickets name a relay of the test's choice.
class FixedTickets : public RemoteRelayClient {
 public:
  explicit FixedTickets(QString url) : url_(std::move(url)) {}
  // Both kinds of ticket carry the same conspicuous text, so a search for it in an error message
  // shows whether the ticket leaked.
  QCoro::Task<RelayTicket> connect(QString) override { co_return RelayTicket{"s3cr3t-ticket", url_, {}}; }
  QCoro::Task<RelayTicket> listen() override { co_return RelayTicket{"s3cr3t-ticket", url_, {}}; }
  QCoro::Task<void> stopListening() override { co_return; }

 private:
  QString url_;
};

TEST_F(RelayDial, AnUnencryptedRelayOffLoopbackIsRefusedAndNoFailureShowsTheTicket) {
  // The first case fails for plain ws to another host, the second for a scheme that is not a
  // WebSocket one, even on loopback. The third passes the scheme check and fails only at
  // connecting.
  const struct {
    const char* url;
    bool schemeRefused;
  } cases[] = {
      {"ws://relay.example.com/", true},
      {"http://127.0.0.1:1/", true},
      {"ws://127.0.0.1:1/", false},  // loopback may; nobody listens there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    FixedTickets tickets(QString::fromLatin1(c.url));
    // tickets is declared before the dialer that points to it, so it outlives the dialer in each
    // round.
    TicketRelayDialer fixed({.tickets = &tickets, .presence = &presence, .clock = &clock});
    try {
      runTask(fixed.dial("desk", 5s));
      ADD_FAILURE() << "the dial went through";
    } catch (const SshConnectException& failed) {
      const QString detail = failed.detail().value_or("");
      EXPECT_TRUE(detail.startsWith("relay ws RelaySocketError: ")) << detail.toStdString();
      EXPECT_EQ(detail.contains("not an encrypted"), c.schemeRefused) << detail.toStdString();
      // The ticket travels in the query of the dial URL, so an error text that quoted the whole
      // URL would reveal it. Both the detail and what() are searched.
      EXPECT_FALSE(detail.contains("s3cr3t")) << detail.toStdString();
      EXPECT_FALSE(QString::fromUtf8(failed.what()).contains("s3cr3t"));
    }
  }
  // The printable form of a ticket must leave the secret out as well; indexOf gives -1 when the
  // text is absent.
  EXPECT_EQ(toString(RelayTicket{"s3cr3t-ticket", "wss://r.example/", {}}).indexOf("s3cr3t"), -1);
}

}  // namespace
}  // namespace quorindal::test
