#pragma once

#include "api/remote_relay_client.h"
#include "core/clock.h"
#include "ssh/links/presence_confirmer.h"
#include "ssh/links/relay_dialer.h"
#include "ssh/links/relay_web_socket.h"

#include <functional>

namespace quorindal {

// Dials one of the user's devices: presence on this device first, then a "dial" ticket from the
// account server, then the relay's WebSocket. Holds no state between dials.
class TicketRelayDialer final : public RelayDialer {
 public:
  struct Services {
    RemoteRelayClient* tickets = nullptr;
    PresenceConfirmer* presence = nullptr;
    // The name of a device to show in the presence prompt (its id when unknown).
    std::function<QString(const QString& deviceId)> deviceName;
    RelaySocketOpener open = openRelayWebSocket;
    Clock* clock = &Clock::system();
  };

  explicit TicketRelayDialer(Services services) : s_(std::move(services)) {}

  QCoro::Task<std::unique_ptr<RelaySocket>> dial(QString deviceId, std::chrono::milliseconds timeout) override;

 private:
  QCoro::Task<RelayTicket> ticketFor(QString deviceId, std::chrono::milliseconds timeout);

  Services s_;
};

}  // namespace quorindal
