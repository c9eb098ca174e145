#pragma once

// What screens create and revoke session links through (none where links are unavailable).

#include "ssh/links/agent_sign_prompt.h"
#include "ssh/links/session_link.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace quorindal {

class TerminalSession;

class SessionLinker {
 public:
  virtual ~SessionLinker() = default;

  // The plan for a vault host under its default alias.
  virtual LinkTargetPlan planFor(const QString& hostId) const = 0;
  // The plan for this computer, alias "this-device".
  virtual LinkTargetPlan planForDevice() const = 0;
  virtual bool deviceTargetSupported() const = 0;
  // The link's final form; a refused or failed target is told in it, never thrown.
  virtual QCoro::Task<SessionLink> link(TerminalSession& session, QList<LinkTargetRequest> requests,
                                        std::chrono::milliseconds duration) = 0;
  // The whole link, or only the target with `alias`.
  virtual QCoro::Task<void> revoke(TerminalSession& session, QString linkId,
                                   std::optional<QString> alias = std::nullopt) = 0;
  // Decides agent signatures that need the user's consent; none refuses them.
  virtual void setSignDecider(AgentSignDecider decider) = 0;
};

}  // namespace quorindal
