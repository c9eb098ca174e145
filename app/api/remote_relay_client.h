#pragma once

// The relay's ticket requests on the account server: a ticket to dial one of the user's
// devices, a ticket to listen, and the end of listening. The implementation
// (RemoteRelayClient over the account server's API client) comes with the remote-access
// subsystem.

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace quorindal {

struct RelayTicket {
  QString ticket;  // opens the relay's WebSockets: a secret, never logged or shown
  QString url;     // the relay's WebSocket base address
  QDateTime expiresAt;
};

class RemoteRelayClient {
 public:
  virtual ~RemoteRelayClient() = default;

  virtual QCoro::Task<RelayTicket> connect(QString deviceId) = 0;
  virtual QCoro::Task<RelayTicket> listen() = 0;
  virtual QCoro::Task<void> stopListening() = 0;
};

}  // namespace quorindal
