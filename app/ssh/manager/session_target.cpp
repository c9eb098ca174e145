/*
 * Gives a session spec's access paths, never an empty list, and copies a spec with a forced path.
 */
#include "ssh/manager/session_target.h"

namespace quorindal {

QList<HostPath> SessionSpec::accessPaths() const {
  if (!paths.isEmpty()) return paths;
  return {HostPath(QString(), endpoint.host, endpoint.port)};
}

SessionSpec SessionSpec::copyWith(const std::optional<HostPath>& via) const {
  SessionSpec copy = *this;
  if (via) copy.viaPath = via;
  return copy;
}

}  // namespace quorindal
