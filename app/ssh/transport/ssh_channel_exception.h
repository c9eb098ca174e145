#pragma once

#include <QString>

#include <stdexcept>

namespace quorindal {

// A failure of the SSH library on an open connection: a refused channel, a failed request,
// a connection that ended with an error. The text is the library's own message.
class SshChannelException : public std::runtime_error {
 public:
  explicit SshChannelException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

}  // namespace quorindal
