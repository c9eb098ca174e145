/*
 * Opens relay WebSockets and carries the SSH byte stream over them in binary frames. relayUri()
 * puts the ticket into the query, openRelayWebSocket() opens that address and attaches a collector
 * for frames that arrive before anyone listens, and takeEarlyFrames() hands those over and removes
 * the collector. WebSocketSshSocket takes over the opened socket, connects its own slots, then
 * replays the collected frames. A relay may close at once, so an opened socket can already be
 * disconnected when its user gets it.
 */
#include "ssh/links/relay_web_socket.h"

#include "core/timeout_exception.h"

#include <QCoroWebSocket>
#include <QHostAddress>

#include <memory>

namespace quorindal {
namespace {

bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

// A socket error's text without anything of the address it was opening.
std::string scrubbed(QString text, const QUrl& url) {
  // The whole address goes first; once the query inside it were replaced, the full address would
  // no longer match and its host would stay in the text.
  text.replace(url.toString(QUrl::FullyEncoded), QStringLiteral("<relay>"));
  text.replace(url.toString(), QStringLiteral("<relay>"));
  if (url.hasQuery()) {
    text.replace(url.query(QUrl::FullyEncoded), QStringLiteral("<query>"));
    text.replace(url.query(QUrl::FullyDecoded), QStringLiteral("<query>"));
  }
  return text.toStdString();
}

// Keeps the frames a socket receives until its user takes them.
class EarlyFrames : public QObject {
 public:
  // The socket is the parent, so the collector goes with it if takeEarlyFrames() is never called.
  explicit EarlyFrames(QWebSocket* socket) : QObject(socket) {
    setObjectName(QStringLiteral("relay-early-frames"));
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& bytes) { frames.append(bytes); });
  }
  QList<QByteArray> frames;
};

}  // namespace

QList<QByteArray> takeEarlyFrames(QWebSocket& socket) {
  auto* early = socket.findChild<EarlyFrames*>(QStringLiteral("relay-early-frames"), Qt::FindDirectChildrenOnly);
  if (!early) return {};
  QList<QByteArray> frames = std::move(early->frames);
  // Deleting it also cuts its connection, so later frames no longer pile up here; a second call
  // finds no collector and returns an empty list.
  delete early;
  return frames;
}

QUrl relayUri(const RelayTicket& ticket, const QString& verb, const std::optional<QString>& session) {
  QUrl url(ticket.url);
  QString path = url.path();
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  url.setPath(path + QLatin1Char('/') + verb);
  // Encoding keeps characters such as "+" and "&" from changing the query: the ticket "a+b"
  // becomes "t=a%2Bb".
  QByteArray query = "t=" + QUrl::toPercentEncoding(ticket.ticket);
  if (session) query += "&s=" + QUrl::toPercentEncoding(*session);
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return url;
}

QCoro::Task<std::unique_ptr<QWebSocket>> openRelayWebSocket(QUrl url, std::chrono::milliseconds timeout) {
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("wss") && !(scheme == QLatin1String("ws") && isLoopbackHost(url.host()))) {
    throw RelaySocketError("the relay address is not an encrypted WebSocket address");
  }
  auto socket = std::make_unique<QWebSocket>(QString(), QWebSocketProtocol::VersionLatest);
  new EarlyFrames(socket.get());
  // The handlers below stay connected after this coroutine ends, so what they write to is shared
  // with them rather than held in its frame.
  auto failure = std::make_shared<std::optional<QString>>();
  // A relay may refuse right after the handshake: the socket then comes back closed, and its
  // close code tells why.
  auto opened = std::make_shared<bool>(false);
  QObject::connect(socket.get(), &QWebSocket::connected, socket.get(), [opened] { *opened = true; });
  QObject::connect(socket.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), socket.get(),
                   [raw = socket.get(), failure](QAbstractSocket::SocketError) {
                     if (!*failure) *failure = raw->errorString();
                   });
  QCoro::Task<bool> opening = qCoro(socket.get()).open(url, timeout);
  const bool open = co_await std::move(opening);
  if ((open && socket->state() == QAbstractSocket::ConnectedState) || *opened) co_return socket;
  socket->abort();
  if (*failure) throw RelaySocketError(scrubbed(**failure, url));
  throw TimeoutException("relay socket timed out");
}

WebSocketSshSocket::WebSocketSshSocket(std::unique_ptr<QWebSocket> socket) : socket_(std::move(socket)) {
  // Frames are passed on as they come: QByteArray shares the buffer, nothing is copied.
  connect(socket_.get(), &QWebSocket::binaryMessageReceived, this, &RelaySocket::received);
  connect(socket_.get(), &QWebSocket::bytesWritten, this, &RelaySocket::sent);
  connect(socket_.get(), &QWebSocket::disconnected, this, &WebSocketSshSocket::finish);
  // Frames that came before: passed on from the event loop, once the caller holds this socket.
  const QList<QByteArray> early = takeEarlyFrames(*socket_);
  if (!early.isEmpty()) {
    QMetaObject::invokeMethod(
        this,
        [this, early] {
          for (const QByteArray& bytes : early) Q_EMIT received(bytes);
        },
        Qt::QueuedConnection);
  }
  // done() emitted here comes before anyone can have connected to it, so the creator has to look
  // at isDone() as well.
  if (socket_->state() != QAbstractSocket::ConnectedState) finish();
}

WebSocketSshSocket::~WebSocketSshSocket() {
  // Without this, abort() could run finish() and emit done() from an object being destroyed.
  socket_->disconnect(this);
  if (socket_->state() != QAbstractSocket::UnconnectedState) socket_->abort();
}

void WebSocketSshSocket::write(const QByteArray& bytes) {
  if (done_ || socket_->state() != QAbstractSocket::ConnectedState) return;
  socket_->sendBinaryMessage(bytes);
}

void WebSocketSshSocket::close() {
  if (done_) return;
  // This only starts the closing: done() follows from finish() when the socket disconnects.
  socket_->close(QWebSocketProtocol::CloseCodeNormal);
}

void WebSocketSshSocket::destroy() {
  if (done_) return;
  socket_->close(QWebSocketProtocol::CloseCodeGoingAway);
}

qint64 WebSocketSshSocket::unsent() const { return socket_->bytesToWrite(); }

void WebSocketSshSocket::finish() {
  if (done_) return;
  done_ = true;
  // 1005 and 1006 stand for "no code was sent".
  const int code = socket_->closeCode();
  if (code != QWebSocketProtocol::CloseCodeMissingStatusCode &&
      code != QWebSocketProtocol::CloseCodeAbnormalDisconnection)
    closeCode_ = code;
  Q_EMIT done();
}

}  // namespace quorindal
