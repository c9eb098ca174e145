#pragma once

#include "core/clock.h"
#include "ssh/links/link_manager.h"
#include "ssh/links/session_linker.h"

namespace quorindal {

// The screens' way to the link manager: SSH sessions link through it; any other session (a
// local terminal) gets a failed link at once, with nothing published or logged.
class EngineSessionLinker final : public SessionLinker {
 public:
  // Both must outlive the linker.
  EngineSessionLinker(LinkManager& manager, Clock& clock) : manager_(manager), clock_(clock) {}

  LinkTargetPlan planFor(const QString& hostId) const override { return manager_.planFor(hostId); }
  LinkTargetPlan planForDevice() const override { return manager_.planForDevice(kDeviceLinkAlias); }
  bool deviceTargetSupported() const override { return true; }
  QCoro::Task<SessionLink> link(TerminalSession& session, QList<LinkTargetRequest> requests,
                                std::chrono::milliseconds duration) override;
  QCoro::Task<void> revoke(TerminalSession& session, QString linkId, std::optional<QString> alias) override;
  void setSignDecider(AgentSignDecider decider) override { manager_.setSignDecider(std::move(decider)); }

 private:
  LinkManager& manager_;
  Clock& clock_;
};

}  // namespace quorindal
