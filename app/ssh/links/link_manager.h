#pragma once

// The session links of every SSH session, as far as the session engine drives them. The
// engine builds the one link manager through a factory the session manager calls with its
// host lookup; without a factory sessions simply have no links.

#include "ssh/links/link_hosts.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace quorindal {

class ResilientSession;

class LinkManager {
 public:
  virtual ~LinkManager() = default;

  // Binds the session's link agent; called when the session is registered, before it starts.
  virtual void attachSession(ResilientSession& session) = 0;
  // Drops a closed session's link records and their expiry timers.
  virtual void forget(ResilientSession& session) = 0;
  // After a reconnection, re-points the session's agent links at its new agent socket;
  // nothing on a first attach.
  virtual QCoro::Task<void> onAttached(ResilientSession& session, bool reconnection) = 0;
  // Every link of the session that is neither revoked nor failed, one after the other.
  virtual QCoro::Task<void> revokeAll(ResilientSession& session) = 0;
  // Every link of every session (sign-out).
  virtual QCoro::Task<void> revokeEverything() = 0;
};

// Builds the link manager over the session manager's host lookup, which outlives it.
using LinkManagerFactory = std::function<std::unique_ptr<LinkManager>(LinkHosts& hosts)>;

}  // namespace quorindal
