/*
 * Classifies an SSH library error by its text alone: a disconnect message, or a socket failure,
 * bare or behind a known prefix, whose cause means that the connection ended.
 */
#include "ssh/transport/peer_closed.h"

#include <cerrno>
#include <cstring>

namespace quorindal {

bool saysThePeerClosed(const QString& libraryError) {
  if (libraryError.startsWith(QStringLiteral("Received SSH_MSG_DISCONNECT"))) return true;
  const auto isResetOrBrokenPipe = [](const QString& cause) {
    return cause == QString::fromLocal8Bit(std::strerror(ECONNRESET)) ||
           cause == QString::fromLocal8Bit(std::strerror(EPIPE));
  };
  // The library tells a socket's failure bare, or after one of these, reading and writing.
  static const QString kPrefixes[] = {QStringLiteral("Socket error: "),
                                      QStringLiteral("Writing packet: error on socket (or connection closed): ")};
  for (const QString& prefix : kPrefixes) {
    if (!libraryError.startsWith(prefix)) continue;
    const QString cause = libraryError.mid(prefix.size());
    // The cause must match in full, so "Socket error: disconnected" is accepted but the same
    // prefix with a timeout's wording is not. A bare "disconnected" is not accepted either.
    return cause == QStringLiteral("disconnected") || isResetOrBrokenPipe(cause);
  }
  return isResetOrBrokenPipe(libraryError);
}

}  // namespace quorindal
