#pragma once

#include "core/timestamp.h"

#include <QString>

#include <optional>

namespace quorindal {

// One of the engine's multiplexer sessions found on a host (or on this computer).
struct RemoteSessionInfo {
  QString sessionId;                   // without the "vo-" prefix
  std::optional<Timestamp> createdAt;  // tmux only, when reported
  int attachedClients = 0;             // screen: 1 when attached, else 0
  std::optional<QString> title;        // name of the first window, tmux only, when meaningful

  bool operator==(const RemoteSessionInfo&) const = default;
};

}  // namespace quorindal
