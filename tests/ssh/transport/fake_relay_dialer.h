#pragma once

// A relay dialler of the tests' own: its "relay" is a plain TCP connection to a target (the
// sshd fixture), which can also fail the dial or close the relay with a code of its choice.

#include "ssh/links/relay_dialer.h"
#include "ssh/transport/ssh_connect_exception.h"

#include <QTcpSocket>

#include <optional>
#include <vector>

namespace quorindal::test {

// A relay socket that is really a TCP connection to sshd. With `closeWith`, the relay ends
// the stream with that close code as soon as the client speaks.
class FakeRelaySocket : public RelaySocket {
 public:
  FakeRelaySocket(const QString& host, quint16 port, std::optional<int> closeWith) : closeWith_(closeWith) {
    connect(&tcp_, &QTcpSocket::readyRead, this, [this] { Q_EMIT received(tcp_.readAll()); });
    connect(&tcp_, &QTcpSocket::disconnected, this, [this] { finish(1000); });
    tcp_.connectToHost(host, port);
    tcp_.waitForConnected(5000);
  }
  void write(const QByteArray& bytes) override {
    written += bytes.size();
    if (closeWith_) {
      finish(*closeWith_);
      return;
    }
    tcp_.write(bytes);
  }
  void close() override { finish(1000); }
  bool isDone() const override { return done_; }
  std::optional<int> closeCode() const override { return code_; }

  qint64 written = 0;

 private:
  void finish(int code) {
    if (done_) return;
    done_ = true;
    code_ = code;
    tcp_.abort();
    Q_EMIT done();
  }
  QTcpSocket tcp_;
  std::optional<int> closeWith_;
  bool done_ = false;
  std::optional<int> code_;
};

class FakeRelayDialer : public RelayDialer {
 public:
  FakeRelayDialer(QString host, quint16 port) : host_(std::move(host)), port_(port) {}

  QCoro::Task<std::unique_ptr<RelaySocket>> dial(QString deviceId, std::chrono::milliseconds) override {
    dialled.push_back(deviceId);
    if (failWith) throw *failWith;
    co_return std::make_unique<FakeRelaySocket>(host_, port_, closeWith);
  }

  // Where later dials go.
  void setTarget(QString host, quint16 port) {
    host_ = std::move(host);
    port_ = port;
  }

  std::vector<QString> dialled;
  std::optional<int> closeWith;
  std::optional<SshConnectException> failWith;

 private:
  QString host_;
  quint16 port_;
};

}  // namespace quorindal::test
