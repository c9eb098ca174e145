#pragma once

// What the SSH connector needs of the relay: a byte stream to one of the user's devices.

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quorindal {

// Past this many unsent bytes on one side, a relayed stream stops reading the other.
inline constexpr qint64 kRelayHighWater = 1024 * 1024;

// The SSH byte stream carried over a relay WebSocket.
class RelaySocket : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  virtual void write(const QByteArray& bytes) = 0;
  virtual void close() = 0;
  virtual bool isDone() const = 0;
  // The WebSocket close code once it has closed; none while open.
  virtual std::optional<int> closeCode() const = 0;
  // Bytes written but not yet sent; whoever feeds the socket pauses while this is large.
  virtual qint64 unsent() const { return 0; }

 Q_SIGNALS:
  void received(const QByteArray& bytes);
  void done();
  // Some unsent bytes went out.
  void sent();
};

class RelayDialer {
 public:
  virtual ~RelayDialer() = default;
  // Raises SshConnectException with details beginning with "relay " on its own failures.
  virtual QCoro::Task<std::unique_ptr<RelaySocket>> dial(QString deviceId, std::chrono::milliseconds timeout) = 0;
};

}  // namespace quorindal
