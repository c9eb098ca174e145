#include "core/link_state.h"

namespace quorindal {

QString linkStateName(LinkState state) {
  switch (state) {
    case LinkState::connecting:
      return QStringLiteral("connecting");
    case LinkState::connected:
      return QStringLiteral("connected");
    case LinkState::reconnecting:
      return QStringLiteral("reconnecting");
    case LinkState::offline:
      return QStringLiteral("offline");
    case LinkState::failed:
      return QStringLiteral("failed");
    case LinkState::closed:
      return QStringLiteral("closed");
  }
  return {};
}

QString toString(LinkState state) { return QStringLiteral("LinkState.") + linkStateName(state); }

}  // namespace quorindal
