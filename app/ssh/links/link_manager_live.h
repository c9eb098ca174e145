#pragma once

// The live record of one link inside the link manager.

#include "core/clock.h"
#include "ssh/links/link_manager_impl.h"
#include "ssh/transport/ssh_transport.h"

#include <QHash>

namespace quorindal {

struct LinkManagerImpl::Live {
  SessionLink link;
  std::optional<QString> folder;                           // on the session's host, once set up
  QHash<QString, int> ports;                               // this computer's tunnels, by alias
  QHash<QString, std::shared_ptr<ForwardHandle>> tunnels;  // open ones, by alias
  QHash<QString, QStringList> knownHosts;                  // written for each target
  std::optional<QString> localUser;
  ScheduledCallHandle dropTimer;
  ScheduledCallHandle expiryTimer;
  bool expired = false;  // past expiresAt: no key lent, no tunnel open
};

}  // namespace quorindal
