#pragma once

// The progress of the connection under way: its stage and one probe per access path.

#include "vault/host_path.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace quorindal {

// In the order in which one connection passes through them.
enum class ConnectStage { idle, probing, openingRelay, handshake, authenticating, openingShell, connected };

enum class PathProbeState { waiting, trying, reached, failed, skipped };

QString connectStageName(ConnectStage stage);
QString toString(ConnectStage stage);  // "ConnectStage." and the name
QString pathProbeStateName(PathProbeState state);
QString toString(PathProbeState state);  // "PathProbeState." and the name

struct PathProbe {
  HostPath path;
  PathProbeState state = PathProbeState::waiting;
  std::optional<QString> reason;
  std::optional<std::chrono::milliseconds> elapsed;
  std::optional<QString> detail;

  // Keeps the path, sets the state; every value given replaces the current one, none keeps it.
  PathProbe copyWith(PathProbeState newState, const std::optional<QString>& newReason = std::nullopt,
                     const std::optional<std::chrono::milliseconds>& newElapsed = std::nullopt,
                     const std::optional<QString>& newDetail = std::nullopt) const;
};

struct ConnectProgress {
  ConnectStage stage = ConnectStage::idle;
  QList<PathProbe> probes;
  std::optional<HostPath> path;  // the winner of the last race

  ConnectProgress copyWith(const std::optional<ConnectStage>& newStage,
                           const std::optional<QList<PathProbe>>& newProbes = std::nullopt,
                           const std::optional<HostPath>& newPath = std::nullopt) const;
};

}  // namespace quorindal
