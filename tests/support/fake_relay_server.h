#pragma once

// The account server's relay on 127.0.0.1, as the relay client and listener expect it: tickets
// (handed out by the fake account server), a "listen" WebSocket per device that is told of
// each incoming connection ({"type": "incoming", "session": id}), a "dial" WebSocket paired by
// session id with the listener's "accept" WebSocket, and binary frames passed both ways.
// Switches close sockets with a code of the test's choice.

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <optional>

namespace quorindal::test {

class FakeRelayServer : public QObject {
  Q_OBJECT
 public:
  FakeRelayServer();
  ~FakeRelayServer() override;

  // "ws://127.0.0.1:<port>/relay/", the "url" of every ticket.
  QString url() const;

  // --- Tickets, as the account server issues them
  QString issueListenTicket(const QString& deviceId);
  QString issueDialTicket(const QString& targetDeviceId);
  bool isListening(const QString& deviceId) const;

  // --- What happened
  // Every WebSocket address asked for, in order.
  const QList<QUrl>& opened() const { return opened_; }
  int announced() const { return announced_; }
  int pairedSessions() const { return int(pairs_.size()); }
  // The close codes the listener's side sent when it closed accept sockets, in order.
  const QList<int>& acceptCloseCodes() const { return acceptCloses_; }

  // --- Switches
  // Every new dial is closed at once with this code (none: dials are paired).
  void refuseDialsWith(std::optional<int> code) { refuseDials_ = code; }
  // A dial not accepted within this many ms is closed with 4408 (none: it waits).
  void setAnswerTimeoutMs(std::optional<int> ms) { answerTimeoutMs_ = ms; }
  // Closes the device's listen socket with the code.
  void closeListener(const QString& deviceId, int code);
  // Closes both sockets of every paired session with the code.
  void closeSessions(int code);
  // Sends a text frame on the device's listen socket.
  void sendToListener(const QString& deviceId, const QString& text);

 private:
  struct Ticket {
    QString verb;  // "listen" or "dial"
    QString deviceId;
  };
  struct Pair {
    QPointer<QWebSocket> dial;
    QPointer<QWebSocket> accept;
    QList<QByteArray> early;  // dial frames that came before the accept
  };

  void onConnection();
  void onListen(QWebSocket* socket, const QString& deviceId);
  void onDial(QWebSocket* socket, const QString& deviceId);
  void onAccept(QWebSocket* socket, const QString& deviceId, const QString& session);
  void endPair(const QString& session);

  QTcpServer tcp_;  // accepts for server_, each socket set to send small writes at once
  QWebSocketServer server_;
  QHash<QString, Ticket> tickets_;
  QMap<QString, QPointer<QWebSocket>> listeners_;  // by device id
  QMap<QString, Pair> pairs_;                      // by session id
  QList<QUrl> opened_;
  std::optional<int> refuseDials_;
  std::optional<int> answerTimeoutMs_;
  QList<int> acceptCloses_;
  int announced_ = 0;
  quint64 next_ = 1;
};

}  // namespace quorindal::test
