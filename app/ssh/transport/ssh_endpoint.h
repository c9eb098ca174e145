#pragma once

#include <QString>

namespace quorindal {

// Where one SSH connection goes. `host` may be a relay address ("relay:" and a device id),
// for which `port` is ignored.
struct SshEndpoint {
  QString host;
  int port = 22;
  QString username;

  // user@host:port
  QString toString() const;
  friend bool operator==(const SshEndpoint&, const SshEndpoint&) = default;
};

}  // namespace quorindal
