/*
 * Describes credentials by whether a password is set and how many keys there are.
 */
#include "ssh/transport/ssh_credentials.h"

namespace quorindal {

QString SshCredentials::toString() const {
  return QStringLiteral("SshCredentials(password: %1, keys: %2)")
      .arg(password ? QStringLiteral("yes") : QStringLiteral("no"))
      .arg(keys.size());
}

}  // namespace quorindal
