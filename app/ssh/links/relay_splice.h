#pragma once

#include <QObject>
#include <QTcpSocket>
#include <QWebSocket>

#include <memory>

namespace quorindal {

// One relayed connection on the accepting computer: the relay's "accept" WebSocket joined to a
// TCP connection to the local SSH server, byte for byte both ways. Either side ending closes
// both. The local side is not read while the WebSocket holds too much unsent. The WebSocket
// itself cannot stop reading (QWebSocket drains its socket, and drops a frame left half-read
// for 5 s); what it hands over is held back by the SSH windows instead, since sshd reads
// its socket at all times and holds a channel's bytes behind that channel's window.
class RelaySplice : public QObject {
  Q_OBJECT
 public:
  RelaySplice(std::unique_ptr<QWebSocket> accept, std::unique_ptr<QTcpSocket> local, QObject* parent = nullptr);
  ~RelaySplice() override;

  // Drops the local connection and closes the WebSocket with 1000; once.
  void close();
  bool isClosed() const { return closed_; }

 Q_SIGNALS:
  void finished();

 private:
  void pumpLocal();

  std::unique_ptr<QWebSocket> accept_;
  std::unique_ptr<QTcpSocket> local_;
  bool closed_ = false;
};

}  // namespace quorindal
