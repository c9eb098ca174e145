#pragma once

// A plain TCP echo server on the test's event loop, a client that sends bytes through a
// forwarded port (optionally speaking SOCKS5 first), and the kernel's view of listening ports.

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcoroiodevice.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace quorindal::test {

// Answers every byte it gets with the same byte, on the test's event loop.
class EchoServer {
 public:
  EchoServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->write(socket->readAll()); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }

 private:
  QTcpServer server_;
};

// Connects to `port`, optionally speaks SOCKS5 to reach `socksTarget`, then sends `payload`
// and returns what came back (as much as was sent).
inline QCoro::Task<QByteArray> roundTrip(quint16 port, QByteArray payload, std::optional<quint16> socksTarget = {},
                                         QHostAddress address = QHostAddress(QHostAddress::LocalHost)) {
  QTcpSocket socket;
  if (!co_await qCoro(socket).connectToHost(address, port, QIODevice::ReadWrite, std::chrono::seconds(5))) {
    co_return QByteArray("connect failed");
  }
  auto readExactly = [&socket](qsizetype count) -> QCoro::Task<QByteArray> {
    QByteArray got;
    while (got.size() < count && socket.state() == QAbstractSocket::ConnectedState) {
      if (socket.bytesAvailable() == 0) co_await qCoro(socket).waitForReadyRead(std::chrono::seconds(5));
      got += socket.read(count - got.size());
      if (socket.bytesAvailable() == 0 && socket.state() != QAbstractSocket::ConnectedState) break;
    }
    co_return got;
  };
  if (socksTarget) {
    socket.write(QByteArray("\x05\x01\x00", 3));
    if (co_await readExactly(2) != QByteArray("\x05\x00", 2)) co_return QByteArray("socks greeting refused");
    QByteArray request("\x05\x01\x00\x01\x7f\x00\x00\x01", 8);
    request.append(char(*socksTarget >> 8)).append(char(*socksTarget & 0xff));
    socket.write(request);
    const QByteArray reply = co_await readExactly(10);
    if (reply.size() != 10 || reply[1] != 0) co_return QByteArray("socks connect refused");
  }
  socket.write(payload);
  co_return co_await readExactly(payload.size());
}

// The addresses a TCP port is listened on, from the kernel's table ("0100007F" is 127.0.0.1).
inline QStringList listeningAddresses(int port) {
  QFile table("/proc/net/tcp");
  EXPECT_TRUE(table.open(QIODevice::ReadOnly));
  QStringList addresses;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 4 || fields[3] != "0A") continue;
    const QList<QByteArray> local = fields[1].split(':');
    if (local.size() == 2 && local[1].toInt(nullptr, 16) == port) addresses << QString::fromLatin1(local[0]);
  }
  return addresses;
}

}  // namespace quorindal::test
