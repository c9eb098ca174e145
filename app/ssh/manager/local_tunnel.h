#pragma once

#include <QCoroTask>

namespace quorindal {

// A TCP port on 127.0.0.1 forwarded through a host to an address and port seen from there.
// It owns its own SSH connection; whoever opened it must close it.
class LocalTunnel {
 public:
  virtual ~LocalTunnel() = default;
  virtual int port() const = 0;
  // Stops listening and ends the connection; never throws.
  virtual QCoro::Task<void> close() = 0;
};

}  // namespace quorindal
