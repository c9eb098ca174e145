/*
 * Recognises, splits and builds relay addresses by their prefix; a bare "relay:" still counts as a
 * relay address but yields no device id.
 */
#include "ssh/links/relay_paths.h"

namespace quorindal {
namespace {

const QString kPrefix = QStringLiteral("relay:");

}  // namespace

bool RelayPaths::isRelay(const QString& address) { return address.startsWith(kPrefix); }

std::optional<QString> RelayPaths::deviceIdOf(const QString& address) {
  if (!isRelay(address)) return std::nullopt;
  const QString id = address.mid(kPrefix.size());
  if (id.isEmpty()) return std::nullopt;
  return id;
}

QString RelayPaths::address(const QString& deviceId) { return kPrefix + deviceId; }

}  // namespace quorindal
