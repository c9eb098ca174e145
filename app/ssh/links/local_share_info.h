#pragma once

// What the local-share publisher tells about sharing this computer with the user's devices.

#include "ssh/session/active_persistence.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

enum class LocalShareState {
  unsupported,  // this build cannot share the computer
  sshdOff,      // no SSH server answers here, or no local user name is known
  notShared,    // not published, or published without any access line
  shared,       // published, and at least one access line is present
};

struct LocalShareInfo {
  LocalShareState state = LocalShareState::unsupported;
  ActivePersistence multiplexer = ActivePersistence::none;  // tmux, screen or none
  std::optional<QString> hostId;                            // the published host, once published
  QString hostname;
  QString username;
  QStringList addresses;  // IPv4, Tailscale ones last
  std::optional<QString> keyId;
  std::optional<QString> error;  // code of the last failed authorisation step

  bool operator==(const LocalShareInfo&) const = default;
};

}  // namespace quorindal
