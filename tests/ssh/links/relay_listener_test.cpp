// The relay listener: its states, its retries on the manual clock, re-registration, the
// messages it acts on, and switching off with relayed sessions running.

#include "ssh/links/presence_memory.h"
#include "ssh/links/relay_fixture.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/transport/ssh_connect_helpers.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Puts a real SSH server behind the desk's listener and a connector on the laptop's side that
// dials through the relay. The dialer is given a pointer to presence, so presence is declared
// before the connector and outlives it.
class RelayListen : public RelayTest {
 protected:
  int listenRequests() const { return server.count("POST", "/relay/listen"); }
  // Waits for the listener to settle in `state` after `requests` listen tickets were asked.
  void settleIn(TicketRelayListener& listener, RelayListenState state, int requests) {
    // The state alone can't tell one failure from the next, because it stays at retrying over
    // several attempts, so the request count is checked with it. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_TRUE(waitUntil([&] { return listenRequests() == requests && listener.state() == state; }))
        << int(listener.state()) << " after " << listenRequests();
  }

  std::unique_ptr<SshTransport> relayedSession() {
    return runTask(connector.connect(passwordOf(sshd), {"relay:desk", 0, sshd.user()}, 10s, verifier.function()), 30s);
  }

  TestSshServer sshd;
  PresenceMemory presence{clock};
  SshClientConnector connector{std::make_shared<TicketRelayDialer>(
      TicketRelayDialer::Services{.tickets = &laptop.tickets, .presence = &presence, .clock = &clock})};
  RecordingVerifier verifier;
};

TEST_F(RelayListen, FailuresBackOffFromFiveSecondsToFiveMinutesAndStartOverOnceListening) {
  auto listener = listenerTo(sshd.port());
  // Eight failures are queued, two with 503 and six with 500, one for each row of steps below. The
  // ninth request is the first to succeed.
  server.failNext("POST", "/relay/listen", 503, R"({"error":{"code":"relay_unavailable"}})", std::nullopt, 2);
  server.failNext("POST", "/relay/listen", 500, R"({"error":{"code":"boom"}})", std::nullopt, 6);
  runTask(listener->setEnabled(true));
  const struct {
    RelayListenState state;
    int delaySeconds;
  } steps[] = {{RelayListenState::unavailable, 5}, {RelayListenState::unavailable, 10},
               {RelayListenState::retrying, 20},   {RelayListenState::retrying, 40},
               {RelayListenState::retrying, 80},   {RelayListenState::retrying, 160},
               {RelayListenState::retrying, 300},  {RelayListenState::retrying, 300}};
  // Switching on asks for a ticket by itself, so the first failure belongs to request 1.
  int requests = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(requests);
    settleIn(*listener, step.state, requests);
    EXPECT_EQ(listener->retryDelay(), std::chrono::seconds(step.delaySeconds));
    // The delay is walked in two parts, for the first row 4999 ms and then 1 ms, so a timer that
    // is too short fails here and one that is too long fails in the next settleIn. The clock may
    // move only after settleIn, once the failure has been handled and the timer is set.
    deskClock.advance(std::chrono::seconds(step.delaySeconds) - 1ms);
    EXPECT_EQ(listenRequests(), requests);  // not a moment early
    deskClock.advance(1ms);
    ++requests;
  }
  settleIn(*listener, RelayListenState::listening, requests);
  EXPECT_EQ(listener->lastCloseCode(), std::nullopt);

  // A listen socket that was open: the next failure waits 5 s again, and its code is kept.
  relay.closeListener("desk", 4000);
  // The count is still 9: the close asks for no ticket by itself, the next request waits for the
  // delay.
  settleIn(*listener, RelayListenState::retrying, requests);
  EXPECT_EQ(listener->lastCloseCode(), 4000);
  EXPECT_EQ(listener->retryDelay(), 5s);
}

TEST_F(RelayListen, TwoFactorsRequiredStopsWithoutRetryUntilSwitchedOffAndOn) {
  auto listener = listenerTo(sshd.port());
  server.failNext("POST", "/relay/listen", 403, R"({"error":{"code":"totp_setup_required"}})");
  runTask(listener->setEnabled(true));
  settleIn(*listener, RelayListenState::totpRequired, 1);
  EXPECT_EQ(listener->retryDelay(), 0s);
  // An hour is far beyond the longest delay of 300 s, so a retry timer left running would have
  // fired.
  deskClock.advance(1h);
  EXPECT_EQ(listenRequests(), 1);

  runTask(listener->setEnabled(true));  // already on: nothing
  EXPECT_EQ(listenRequests(), 1);
  runTask(listener->setEnabled(false));
  EXPECT_EQ(listener->state(), RelayListenState::off);
  EXPECT_EQ(server.count("DELETE", "/relay/listen"), 1);
  runTask(listener->setEnabled(false));  // already off: nothing
  EXPECT_EQ(server.count("DELETE", "/relay/listen"), 1);
  runTask(listener->setEnabled(true));
  // The single queued failure is used up, so the second request succeeds and shows that off and on
  // clears the stop.
  settleIn(*listener, RelayListenState::listening, 2);
}

TEST_F(RelayListen, AskedToRegisterAgainItListensAgainAtOnce) {
  auto listener = listenerTo(sshd.port());
  listen(*listener);
  std::vector<RelayListenState> seen;
  // Connected only after listen() has settled, so the first connecting and listening are not in
  // the list.
  QObject::connect(listener.get(), &RelayListener::changed, [&] { seen.push_back(listener->state()); });
  for (int code : {4409, 4410}) {
    SCOPED_TRACE(code);
    // The clock is not advanced in this loop, so a new request can only come from a retry without
    // delay.
    const int before = listenRequests();
    relay.closeListener("desk", code);
    settleIn(*listener, RelayListenState::listening, before + 1);
    EXPECT_EQ(listener->lastCloseCode(), std::nullopt);  // a new socket is open
    EXPECT_EQ(listener->retryDelay(), 0s);
  }
  // Each close gives exactly connecting and listening, with no retrying between them; two codes
  // make four entries.
  EXPECT_EQ(seen, (std::vector<RelayListenState>{RelayListenState::connecting, RelayListenState::listening,
                                                 RelayListenState::connecting, RelayListenState::listening}));
}

TEST_F(RelayListen, OnlyIncomingMessagesWithATextSessionAreActedOn) {
  auto listener = listenerTo(sshd.port());
  listen(*listener);
  // Each text breaks one condition: a session that is a number, another type, no JSON, an array
  // instead of an object, and no session.
  for (const char* text : {R"({"type":"incoming","session":5})", R"({"type":"other","session":"s1"})", "not json",
                           R"(["incoming"])", R"({"type":"incoming"})"}) {
    relay.sendToListener("desk", QString::fromLatin1(text));
  }
  relay.sendToListener("desk", R"({"type":"incoming","session":"nobody"})");
  // The last one is accepted (and refused by the relay): the ones before it were not.
  ASSERT_TRUE(waitUntil([&] { return relay.opened().size() == 2; }));
  // Entry 0 is the desk's listen socket. An earlier message that was acted on would have taken
  // entry 1.
  EXPECT_TRUE(relay.opened()[1].query().endsWith("s=nobody")) << relay.opened()[1].toString().toStdString();
  EXPECT_EQ(listener->state(), RelayListenState::listening);
}

TEST_F(RelayListen, WithoutALocalSshServerAnAnnouncedConnectionIsDroppedAndListeningGoesOn) {
  auto listener = listenerTo(closedPort());
  listen(*listener);
  EXPECT_THROW(relayedSession(), SshConnectException);
  // The announcement shows that the dial got as far as the desk, so the failure comes from the
  // missing local server.
  EXPECT_EQ(relay.announced(), 1);
  EXPECT_EQ(listener->state(), RelayListenState::listening);
  EXPECT_EQ(listener->activeSessions(), 0);
}

TEST_F(RelayListen, SwitchingOffClosesEveryRelayedSessionWithANormalClose) {
  auto listener = listenerTo(sshd.port());
  listen(*listener);
  auto first = relayedSession();
  auto second = relayedSession();
  EXPECT_EQ(listener->activeSessions(), 2);

  runTask(listener->setEnabled(false));
  EXPECT_EQ(listener->state(), RelayListenState::off);
  // The closing of the sessions is awaited here and not assumed to be over when setEnabled
  // returns.
  ASSERT_TRUE(waitUntil([&] { return listener->activeSessions() == 0 && relay.acceptCloseCodes().size() == 2; }));
  EXPECT_EQ(relay.acceptCloseCodes(), (QList<int>{1000, 1000}));
  EXPECT_FALSE(relay.isListening("desk"));
  // Both sessions learn that their connection went.
  EXPECT_ANY_THROW(runTask(first->done(), 10s));
  EXPECT_ANY_THROW(runTask(second->done(), 10s));
}

TEST_F(RelayListen, AnAcceptStillConnectingWhenSwitchedOffMakesNoSplice) {
  // The local connection waits until the test lets it go.
  auto gate = std::make_shared<bool>(false);
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame, so
  // the function must exist for as long as a call of it is suspended at the gate.
  TicketRelayListener listener({.tickets = &desk.tickets,
                                .sshdPort = [this] { return sshd.port(); },
                                .connectLocal = [gate](quint16 port) -> QCoro::Task<std::unique_ptr<QTcpSocket>> {
                                  while (!*gate) co_await QCoro::sleepFor(10ms);
                                  QCoro::Task<std::unique_ptr<QTcpSocket>> connecting = connectLocalSshd(port);
                                  co_return co_await std::move(connecting);
                                },
                                .clock = &deskClock});
  listen(listener);
  // QCoro tasks start when they are called, so the dial runs while the test goes on to switch the
  // listener off.
  QCoro::Task<std::unique_ptr<SshTransport>> dialling =
      connector.connect(passwordOf(sshd), {"relay:desk", 0, sshd.user()}, 10s, verifier.function());
  ASSERT_TRUE(waitUntil([&] { return relay.announced() == 1; }));
  // The order is the point: announced, switched off, and only then the gate opened. With the gate
  // open earlier, the sessions could be joined before the switch-off.
  runTask(listener.setEnabled(false));
  *gate = true;
  EXPECT_THROW(runTask(std::move(dialling), 30s), SshConnectException);
  EXPECT_EQ(listener.activeSessions(), 0);
  // The relay hears of the dial's end a moment after the dialler does.
  EXPECT_TRUE(waitUntil([&] { return relay.pairedSessions() == 0; }));
}

}  // namespace
}  // namespace quorindal::test
