#pragma once

// The relay's ticket requests on the account server: a ticket to dial one of the user's
// devices, a ticket to listen, and the end of listening.

#include "core/clock.h"
#include "core/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace quorindal {

class ApiClient;

struct RelayTicket {
  QString ticket;  // opens the relay's WebSockets: a secret, never logged or shown
  QString url;     // the relay's WebSocket base address
  QDateTime expiresAt;
};

// "RelayTicket(url: …, expiresAt: …, ticket: redacted)": the ticket itself never shows.
QString toString(const RelayTicket& ticket);

// A ticket object of the server; an expiry that is missing or not a date is `now` plus 30 s.
RelayTicket relayTicketOf(const Json& answer, const QDateTime& now);

class RemoteRelayClient {
 public:
  virtual ~RemoteRelayClient() = default;

  virtual QCoro::Task<RelayTicket> connect(QString deviceId) = 0;
  virtual QCoro::Task<RelayTicket> listen() = 0;
  virtual QCoro::Task<void> stopListening() = 0;
};

// The ticket requests over the account server's client; failures are its AccountExceptions.
class ApiRemoteRelayClient final : public RemoteRelayClient {
 public:
  ApiRemoteRelayClient(ApiClient& api, Clock& clock) : api_(api), clock_(clock) {}

  QCoro::Task<RelayTicket> connect(QString deviceId) override;
  QCoro::Task<RelayTicket> listen() override;
  QCoro::Task<void> stopListening() override;

 private:
  ApiClient& api_;
  Clock& clock_;
};

}  // namespace quorindal
