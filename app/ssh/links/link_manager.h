#pragma once

// The session links of every SSH session, as far as the session engine drives them. The
// engine builds the one link manager through a factory the session manager calls with its
// host lookup; without a factory sessions simply have no links.

#include "ssh/links/agent_sign_prompt.h"
#include "ssh/links/link_hosts.h"
#include "ssh/links/session_link.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class ResilientSession;

class LinkManager {
 public:
  virtual ~LinkManager() = default;

  // Binds the session's link agent; called when the session is registered, before it starts.
  virtual void attachSession(ResilientSession& session) = 0;
  // Drops a closed session's link records and their timers.
  virtual void forget(ResilientSession& session) = 0;
  // After a reconnection, re-points the session's agent links at its new agent socket and
  // reopens this computer's tunnels; nothing on a first attach.
  virtual QCoro::Task<void> onAttached(ResilientSession& session, bool reconnection) = 0;
  // Every link of the session that is neither revoked nor failed, one after the other.
  virtual QCoro::Task<void> revokeAll(ResilientSession& session) = 0;
  // Every link of every session (sign-out).
  virtual QCoro::Task<void> revokeEverything() = 0;

  // What a link to a vault host, or to this computer, would use.
  virtual LinkTargetPlan planFor(const QString& hostId, const std::optional<QString>& alias = std::nullopt) const = 0;
  virtual LinkTargetPlan planForDevice(const QString& alias) const = 0;
  // Sets a link up and gives its final form: active with at least one active target, or
  // failed. A refused or failed target is told in the link, never thrown.
  virtual QCoro::Task<SessionLink> link(ResilientSession& session, QList<LinkTargetRequest> requests,
                                        std::chrono::milliseconds duration) = 0;
  // None when the session has no such link.
  virtual QCoro::Task<std::optional<SessionLink>> revoke(ResilientSession& session, QString linkId,
                                                         std::optional<QString> alias = std::nullopt) = 0;
  virtual QList<SessionLink> linksOf(const ResilientSession& session) const = 0;
  // Decides agent signatures that need the user's consent; none refuses them.
  virtual void setSignDecider(AgentSignDecider decider) = 0;
};

// Builds the link manager over the session manager's host lookup, which outlives it.
using LinkManagerFactory = std::function<std::unique_ptr<LinkManager>(LinkHosts& hosts)>;

}  // namespace quorindal
