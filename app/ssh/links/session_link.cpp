#include "ssh/links/session_link.h"

namespace quorindal {

QStringList SessionLink::activeAliases() const {
  QStringList aliases;
  for (const SessionLinkTarget& target : targets) {
    if (target.state == SessionLinkState::active) aliases.append(target.alias);
  }
  return aliases;
}

}  // namespace quorindal
