#include "ssh/links/relay_splice.h"

#include "ssh/links/relay_web_socket.h"

namespace quorindal {

RelaySplice::RelaySplice(std::unique_ptr<QWebSocket> accept, std::unique_ptr<QTcpSocket> local, QObject* parent)
    : QObject(parent), accept_(std::move(accept)), local_(std::move(local)) {
  // Bytes the WebSocket cannot take yet wait in the kernel, not in our buffer.
  local_->setReadBufferSize(kRelayHighWater);
  // What the relay passes on goes to sshd at once, not behind the previous segment's
  // acknowledgement (the relay's own WebSockets are set so by Qt).
  local_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  for (const QByteArray& bytes : takeEarlyFrames(*accept_)) local_->write(bytes);
  connect(accept_.get(), &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& bytes) {
    if (!closed_) local_->write(bytes);
  });
  connect(accept_.get(), &QWebSocket::bytesWritten, this, &RelaySplice::pumpLocal);
  connect(accept_.get(), &QWebSocket::disconnected, this, &RelaySplice::close);
  connect(accept_.get(), QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &RelaySplice::close);
  connect(local_.get(), &QTcpSocket::readyRead, this, &RelaySplice::pumpLocal);
  connect(local_.get(), &QTcpSocket::disconnected, this, [this] {
    // What sshd said last still goes out before the close frame.
    if (!closed_ && accept_->state() == QAbstractSocket::ConnectedState && local_->bytesAvailable() > 0)
      accept_->sendBinaryMessage(local_->readAll());
    close();
  });
  connect(local_.get(), &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    if (error != QAbstractSocket::RemoteHostClosedError) close();
  });
  if (accept_->state() != QAbstractSocket::ConnectedState || local_->state() != QAbstractSocket::ConnectedState) {
    close();
    return;
  }
  pumpLocal();
}

RelaySplice::~RelaySplice() {
  accept_->disconnect(this);
  local_->disconnect(this);
  local_->abort();
  accept_->abort();
}

void RelaySplice::pumpLocal() {
  while (!closed_ && local_->bytesAvailable() > 0 && accept_->bytesToWrite() <= kRelayHighWater) {
    if (accept_->state() != QAbstractSocket::ConnectedState) {
      local_->readAll();  // the WebSocket is going: nothing more can be sent
      return;
    }
    accept_->sendBinaryMessage(local_->read(64 * 1024));
  }
}

void RelaySplice::close() {
  if (closed_) return;
  closed_ = true;
  local_->disconnect(this);
  local_->abort();
  if (accept_->state() == QAbstractSocket::ConnectedState) accept_->close(QWebSocketProtocol::CloseCodeNormal);
  Q_EMIT finished();
}

}  // namespace quorindal
