#pragma once

// The relay end to end on 127.0.0.1: the fake account server hands out tickets of the fake
// relay; two devices of one account, each with its own API client, ticket client and clock:
// "laptop" dials, "desk" listens and splices to the sshd fixture.

#include "api/api_client.h"
#include "api/remote_relay_client.h"
#include "api/secure_account_state_store.h"
#include "ssh/links/ticket_relay_listener.h"
#include "support/fake_account_server.h"
#include "support/fake_keychain.h"
#include "support/fake_relay_server.h"
#include "support/fault_proxy.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorindal::test {

// One signed-in device: its keychain, stored session and API client.
struct RelayDevice {
  RelayDevice(FakeAccountServer& server, Clock& clock, const QString& deviceId)
      : store(keychain), api(server.baseUrl(), store, clock, QStringLiteral("en")), tickets(api, clock) {
    const char* email = "relay@example.com";
    if (!server.hasAccount(email)) {
      runTask(api.post("/auth/register", placeholderRegistration(email)));
      runTask(api.post("/auth/verify-email", Json{{"email", email}, {"code", server.codeFor(email).toStdString()}}));
    }
    const Json answer = runTask(api.post(
        "/auth/login", Json{{"email", email}, {"auth_key", "a2V5"}, {"device", {{"id", deviceId.toStdString()}}}}));
    AccountState state;
    state.deviceId = deviceId;
    state.email = QString::fromLatin1(email);
    state.emailVerified = true;
    state.accessToken = QString::fromStdString(answer["access_token"].get<std::string>());
    state.refreshToken = QString::fromStdString(answer["refresh_token"].get<std::string>());
    runTask(store.write(state));
  }

  FakeKeychain keychain;
  SecureAccountStateStore store;
  ApiClient api;
  ApiRemoteRelayClient tickets;
};

class RelayTest : public ::testing::Test {
 protected:
  RelayTest() { server.attachRelay(&relay); }

  // The desk's listener, splicing to `port` on 127.0.0.1.
  std::unique_ptr<TicketRelayListener> listenerTo(quint16 port, RelaySocketOpener open = openRelayWebSocket) {
    return std::make_unique<TicketRelayListener>(TicketRelayListener::Services{
        .tickets = &desk.tickets, .sshdPort = [port] { return port; }, .open = std::move(open), .clock = &deskClock});
  }
  // A relay socket opener whose sockets go through `proxy`, a fault proxy in front of the relay.
  static RelaySocketOpener openingThrough(const FaultProxy& proxy) {
    return [port = proxy.port()](QUrl url, std::chrono::milliseconds timeout) {
      url.setPort(port);
      return openRelayWebSocket(std::move(url), timeout);
    };
  }
  quint16 relayPort() const { return quint16(QUrl(relay.url()).port()); }
  // Switches the listener on and waits until it listens.
  void listen(TicketRelayListener& listener) {
    runTask(listener.setEnabled(true));
    ASSERT_TRUE(waitUntil([&] { return listener.state() == RelayListenState::listening; }));
    ASSERT_TRUE(waitUntil([&] { return relay.isListening(QStringLiteral("desk")); }));
  }

  FakeRelayServer relay;
  FakeAccountServer server;
  ManualClock clock;
  ManualClock deskClock;
  RelayDevice laptop{server, clock, QStringLiteral("laptop")};
  RelayDevice desk{server, deskClock, QStringLiteral("desk")};
};

}  // namespace quorindal::test
