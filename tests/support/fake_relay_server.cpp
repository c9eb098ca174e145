#include "support/fake_relay_server.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrlQuery>

namespace quorindal::test {

namespace {

void closeWith(QWebSocket* socket, int code) {
  if (socket && socket->state() == QAbstractSocket::ConnectedState)
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(code));
}

}  // namespace

FakeRelayServer::FakeRelayServer() : server_(QStringLiteral("fake relay"), QWebSocketServer::NonSecureMode) {
  // QWebSocketServer's own sockets keep Nagle's algorithm on: the second of two frames passed on
  // would wait 40 ms for the first one's delayed acknowledgement, a stall of the fake's own that
  // measurements of the relayed path would take for ours.
  if (!tcp_.listen(QHostAddress::LocalHost, 0)) qFatal("the fake relay cannot listen");
  connect(&tcp_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
      socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      server_.handleConnection(socket);
    }
  });
  connect(&server_, &QWebSocketServer::newConnection, this, &FakeRelayServer::onConnection);
}

FakeRelayServer::~FakeRelayServer() {
  // The sockets are children, destroyed after the maps their handlers use: one that reports its
  // close as it goes must find no handler left.
  for (QObject* child : children()) child->disconnect(this);
  tcp_.close();
  server_.close();
}

QString FakeRelayServer::url() const { return QStringLiteral("ws://127.0.0.1:%1/relay/").arg(tcp_.serverPort()); }

QString FakeRelayServer::issueListenTicket(const QString& deviceId) {
  const QString ticket = QStringLiteral("lt-%1+/=&secret").arg(next_++);
  tickets_.insert(ticket, {QStringLiteral("listen"), deviceId});
  return ticket;
}

QString FakeRelayServer::issueDialTicket(const QString& targetDeviceId) {
  const QString ticket = QStringLiteral("dt-%1+/=&secret").arg(next_++);
  tickets_.insert(ticket, {QStringLiteral("dial"), targetDeviceId});
  return ticket;
}

bool FakeRelayServer::isListening(const QString& deviceId) const {
  const QPointer<QWebSocket> socket = listeners_.value(deviceId);
  return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void FakeRelayServer::onConnection() {
  while (QWebSocket* socket = server_.nextPendingConnection()) {
    socket->setParent(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    const QUrl url = socket->requestUrl();
    opened_.append(url);
    const QUrlQuery query(url);
    const QString verb = url.path().section(QLatin1Char('/'), -1);
    const QString ticketText = query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded);
    const auto ticket = tickets_.constFind(ticketText);
    // A dial ticket opens one dial; a listen ticket opens the listen socket and its accepts.
    const bool valid =
        ticket != tickets_.constEnd() && (verb == QLatin1String("dial") ? ticket->verb == QLatin1String("dial")
                                                                        : ticket->verb == QLatin1String("listen"));
    if (!valid) {
      closeWith(socket, 4401);
      continue;
    }
    const QString deviceId = ticket->deviceId;
    if (verb == QLatin1String("listen")) {
      onListen(socket, deviceId);
    } else if (verb == QLatin1String("dial")) {
      tickets_.remove(ticketText);
      onDial(socket, deviceId);
    } else if (verb == QLatin1String("accept")) {
      onAccept(socket, deviceId, query.queryItemValue(QStringLiteral("s"), QUrl::FullyDecoded));
    } else {
      closeWith(socket, 4400);
    }
  }
}

void FakeRelayServer::onListen(QWebSocket* socket, const QString& deviceId) {
  if (const QPointer<QWebSocket> earlier = listeners_.value(deviceId)) closeWith(earlier, 4409);
  listeners_.insert(deviceId, socket);
}

void FakeRelayServer::onDial(QWebSocket* socket, const QString& deviceId) {
  if (refuseDials_) {
    closeWith(socket, *refuseDials_);
    return;
  }
  const QPointer<QWebSocket> listener = listeners_.value(deviceId);
  if (!listener || listener->state() != QAbstractSocket::ConnectedState) {
    closeWith(socket, 4404);
    return;
  }
  const QString session = QStringLiteral("s%1").arg(next_++);
  pairs_.insert(session, Pair{socket, nullptr, {}});
  connect(socket, &QWebSocket::binaryMessageReceived, this, [this, session](const QByteArray& bytes) {
    Pair& pair = pairs_[session];
    if (pair.accept) {
      pair.accept->sendBinaryMessage(bytes);
    } else {
      pair.early.append(bytes);
    }
  });
  connect(socket, &QWebSocket::disconnected, this, [this, session] { endPair(session); });
  if (answerTimeoutMs_) {
    QTimer::singleShot(*answerTimeoutMs_, this, [this, session] {
      const auto pair = pairs_.constFind(session);
      if (pair != pairs_.constEnd() && !pair->accept) closeWith(pair->dial, 4408);
    });
  }
  ++announced_;
  const QJsonObject incoming{{QStringLiteral("type"), QStringLiteral("incoming")},
                             {QStringLiteral("session"), session}};
  listener->sendTextMessage(QString::fromUtf8(QJsonDocument(incoming).toJson(QJsonDocument::Compact)));
}

void FakeRelayServer::onAccept(QWebSocket* socket, const QString& deviceId, const QString& session) {
  const auto found = pairs_.find(session);
  if (found == pairs_.end() || found->accept || !found->dial) {
    closeWith(socket, 4404);
    return;
  }
  (void)deviceId;
  found->accept = socket;
  for (const QByteArray& bytes : std::as_const(found->early)) socket->sendBinaryMessage(bytes);
  found->early.clear();
  connect(socket, &QWebSocket::binaryMessageReceived, this, [this, session](const QByteArray& bytes) {
    const Pair pair = pairs_.value(session);
    if (pair.dial) pair.dial->sendBinaryMessage(bytes);
  });
  connect(socket, &QWebSocket::disconnected, this, [this, socket, session] {
    if (pairs_.contains(session)) acceptCloses_.append(socket->closeCode());
    endPair(session);
  });
}

void FakeRelayServer::endPair(const QString& session) {
  const auto found = pairs_.constFind(session);
  if (found == pairs_.constEnd()) return;
  const Pair pair = *found;
  pairs_.erase(found);
  closeWith(pair.dial, 1000);
  closeWith(pair.accept, 1000);
}

void FakeRelayServer::closeListener(const QString& deviceId, int code) { closeWith(listeners_.value(deviceId), code); }

void FakeRelayServer::closeSessions(int code) {
  const QMap<QString, Pair> pairs = pairs_;
  pairs_.clear();
  for (const Pair& pair : pairs) {
    closeWith(pair.dial, code);
    closeWith(pair.accept, code);
  }
}

void FakeRelayServer::sendToListener(const QString& deviceId, const QString& text) {
  if (const QPointer<QWebSocket> socket = listeners_.value(deviceId)) socket->sendTextMessage(text);
}

}  // namespace quorindal::test
