/*
 * Derives the device id for kept records from deviceId(), with a fixed fallback when that is
 * empty.
 */
#include "ssh/session/live_session_store.h"

namespace quorindal {

QString LiveSessionStore::keptDeviceId() const {
  const QString id = deviceId();
  return id.isEmpty() ? QStringLiteral("local") : id;
}

}  // namespace quorindal
