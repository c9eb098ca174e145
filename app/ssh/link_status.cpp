#include "ssh/link_status.h"

#include <QSet>

namespace quorindal {

QString linkStateName(LinkState state) {
  switch (state) {
    case LinkState::connecting: return QStringLiteral("connecting");
    case LinkState::connected: return QStringLiteral("connected");
    case LinkState::reconnecting: return QStringLiteral("reconnecting");
    case LinkState::offline: return QStringLiteral("offline");
    case LinkState::failed: return QStringLiteral("failed");
    case LinkState::closed: return QStringLiteral("closed");
  }
  return {};
}

QString toString(LinkState state) { return QStringLiteral("LinkState.") + linkStateName(state); }

LinkStatus LinkStatus::copyWith(const std::optional<HostPath>& path) const {
  LinkStatus copy = *this;
  if (path) copy.forcedPath = path;
  return copy;
}

ReasonEffect reasonEffect(const QString& reason) {
  static const QSet<QString> fatal = {reasons::authFailed,         reasons::deviceKeyRefused,
                                      reasons::hostKeyChanged,     reasons::hostKeyRejected,
                                      reasons::relayTotpRequired,  reasons::relayNotConfirmed,
                                      reasons::relayPresenceError, reasons::relaySessionExpired,
                                      reasons::localShellFailed,   reasons::hostRemoved};
  if (fatal.contains(reason)) return ReasonEffect::fail;
  if (reason == reasons::shellExited) return ReasonEffect::close;
  if (reason == reasons::pathSwitch || reason == reasons::suspended) return ReasonEffect::attemptNow;
  if (reason == reasons::vaultLocked) return ReasonEffect::waitForVault;
  return ReasonEffect::retry;
}

}  // namespace quorindal
