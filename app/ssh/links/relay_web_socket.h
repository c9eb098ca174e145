#pragma once

// The relay's WebSockets: the address of a verb for a ticket, opening one, and the SSH byte
// stream over one (what libssh's socket pair is bridged to).

#include "api/remote_relay_client.h"
#include "ssh/links/relay_dialer.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorindal {

// The ticket's URL with one trailing "/" dropped, "/" + verb appended and its query replaced
// by "t" (and "s" when a session is given).
QUrl relayUri(const RelayTicket& ticket, const QString& verb, const std::optional<QString>& session = std::nullopt);

// A relay WebSocket that could not be opened. Its text never holds the address or the ticket.
class RelaySocketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens a WebSocket to `url`: only "wss", or "ws" to a loopback host (the ticket rides in the
// query). TimeoutException when it is not open within `timeout`, RelaySocketError otherwise.
QCoro::Task<std::unique_ptr<QWebSocket>> openRelayWebSocket(QUrl url, std::chrono::milliseconds timeout);

// The binary frames that came on a socket of openRelayWebSocket before its user connected to
// it (the relay may pass the peer's first bytes at once); afterwards none are kept.
QList<QByteArray> takeEarlyFrames(QWebSocket& socket);

using RelaySocketOpener = std::function<QCoro::Task<std::unique_ptr<QWebSocket>>(QUrl, std::chrono::milliseconds)>;

// One SSH connection over an open relay WebSocket: binary frames carry the bytes both ways,
// text frames are dropped.
class WebSocketSshSocket final : public RelaySocket {
 public:
  explicit WebSocketSshSocket(std::unique_ptr<QWebSocket> socket);
  ~WebSocketSshSocket() override;

  void write(const QByteArray& bytes) override;  // dropped once the socket is no longer open
  void close() override;                         // code 1000
  void destroy();                                // code 1001, without waiting
  bool isDone() const override { return done_; }
  std::optional<int> closeCode() const override { return closeCode_; }
  qint64 unsent() const override;

 private:
  void finish();

  std::unique_ptr<QWebSocket> socket_;
  bool done_ = false;
  std::optional<int> closeCode_;
};

}  // namespace quorindal
