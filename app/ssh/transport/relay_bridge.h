#pragma once

#include "ssh/links/relay_dialer.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace quorindal {

// Joins one end of a socket pair (the other end is libssh's socket) to a relay socket,
// both ways, on the UI thread. Either side ending ends the other. libssh's side is not read
// while the relay holds too much unsent; the relay's side is never paused (a WebSocket
// cannot be), but libssh reads its socket at all times, so `toLocal_` holds no more than the
// SSH windows of the connection's channels let the far side send.
class RelayBridge : public QObject {
  Q_OBJECT
 public:
  // Takes ownership of `fd` and of the relay socket.
  RelayBridge(int fd, std::unique_ptr<RelaySocket> relay);
  ~RelayBridge() override;

  RelaySocket& relay() const { return *relay_; }

 private:
  void readLocal();
  void writeLocal();
  void onRelayData(const QByteArray& bytes);
  void onRelayDone();
  void onRelaySent();
  void closeLocal();

  int fd_;
  std::unique_ptr<RelaySocket> relay_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  QByteArray toLocal_;
  bool relayDone_ = false;
};

}  // namespace quorindal
