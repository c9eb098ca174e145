#pragma once

#include "vault/host_path.h"

#include <QString>

#include <optional>

namespace quorindal {

// Addresses that reach one of the user's own computers through the account server's relay:
// "relay:" followed by the device id.
struct RelayPaths {
  static bool isRelay(const QString& address);  // case-sensitive prefix
  static bool isRelayPath(const HostPath& path) { return isRelay(path.address()); }
  // The device id of a relay address; none for other addresses and for an empty id.
  static std::optional<QString> deviceIdOf(const QString& address);
  static QString address(const QString& deviceId);
};

}  // namespace quorindal
