#pragma once

#include <QByteArray>
#include <QCoroTask>

namespace quorindal {

// An SSH agent that a connection exposes to its server by agent forwarding. Each call gets
// one agent protocol message without its length prefix and answers with one message.
class ForwardedAgent {
 public:
  virtual ~ForwardedAgent() = default;
  virtual QCoro::Task<QByteArray> handleRequest(QByteArray message) = 0;
};

}  // namespace quorindal
