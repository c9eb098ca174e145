/*
 * Names the stages of a connection and the states of its path probes, and makes changed copies of
 * progress values. The copies leave the original untouched, so a holder of an earlier value still
 * sees it as it was.
 */
#include "ssh/session/connect_progress.h"

namespace quorindal {

QString connectStageName(ConnectStage stage) {
  switch (stage) {
    case ConnectStage::idle:
      return QStringLiteral("idle");
    case ConnectStage::probing:
      return QStringLiteral("probing");
    case ConnectStage::openingRelay:
      return QStringLiteral("openingRelay");
    case ConnectStage::handshake:
      return QStringLiteral("handshake");
    case ConnectStage::authenticating:
      return QStringLiteral("authenticating");
    case ConnectStage::openingShell:
      return QStringLiteral("openingShell");
    case ConnectStage::connected:
      return QStringLiteral("connected");
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers can
  // warn when a new stage lacks a name.
  return {};
}

QString toString(ConnectStage stage) { return QStringLiteral("ConnectStage.") + connectStageName(stage); }

QString pathProbeStateName(PathProbeState state) {
  switch (state) {
    case PathProbeState::waiting:
      return QStringLiteral("waiting");
    case PathProbeState::trying:
      return QStringLiteral("trying");
    case PathProbeState::reached:
      return QStringLiteral("reached");
    case PathProbeState::failed:
      return QStringLiteral("failed");
    case PathProbeState::skipped:
      return QStringLiteral("skipped");
  }
  return {};
}

QString toString(PathProbeState state) { return QStringLiteral("PathProbeState.") + pathProbeStateName(state); }

// An optional field can be set or replaced here but not emptied. A probe in `trying` with 40 ms
// elapsed, copied to `failed` with only a reason, still has its 40 ms.
PathProbe PathProbe::copyWith(PathProbeState newState, const std::optional<QString>& newReason,
                              const std::optional<std::chrono::milliseconds>& newElapsed,
                              const std::optional<QString>& newDetail) const {
  PathProbe copy = *this;
  copy.state = newState;
  if (newReason) copy.reason = newReason;
  if (newElapsed) copy.elapsed = newElapsed;
  if (newDetail) copy.detail = newDetail;
  return copy;
}

ConnectProgress ConnectProgress::copyWith(const std::optional<ConnectStage>& newStage,
                                          const std::optional<QList<PathProbe>>& newProbes,
                                          const std::optional<HostPath>& newPath) const {
  ConnectProgress copy = *this;
  if (newStage) copy.stage = *newStage;
  // An empty list counts as given and clears the probes; only an absent one keeps them.
  if (newProbes) copy.probes = *newProbes;
  // The path cannot be cleared this way: a copy set back to `idle` still carries the last winner
  // unless a new one is given.
  if (newPath) copy.path = newPath;
  return copy;
}

}  // namespace quorindal
