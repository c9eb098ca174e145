/*
 * Maps the reason code of a failure or loss to what the session does next, and copies a status
 * with another path.
 */
#include "ssh/session/link_status.h"

#include <QSet>

namespace quorindal {

LinkStatus LinkStatus::copyWith(const std::optional<HostPath>& path) const {
  LinkStatus copy = *this;
  if (path) copy.forcedPath = path;
  return copy;
}

ReasonEffect reasonEffect(const QString& reason) {
  static const QSet<QString> fatal = {
      reasons::authFailed,        reasons::deviceKeyRefused,  reasons::hostKeyChanged,     reasons::hostKeyRejected,
      reasons::relayTotpRequired, reasons::relayNotConfirmed, reasons::relayPresenceError, reasons::relaySessionExpired,
      reasons::localShellFailed,  reasons::hostRemoved};
  if (fatal.contains(reason)) return ReasonEffect::fail;
  if (reason == reasons::shellExited) return ReasonEffect::close;
  if (reason == reasons::pathSwitch || reason == reasons::suspended) return ReasonEffect::attemptNow;
  if (reason == reasons::vaultLocked) return ReasonEffect::waitForVault;
  // Reached by the codes not tested above, such as timeout and unreachable, and by an empty reason
  // too.
  return ReasonEffect::retry;
}

}  // namespace quorindal
