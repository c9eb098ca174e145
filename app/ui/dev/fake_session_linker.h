#pragma once

// Session links in the demo: nothing reaches a host. Plans follow the demo vault (a pinned host
// key, the host's key, the ephemeral-key setting); targets turn active one by one after a short
// pause, a host tagged "link-fail" is unreachable, and ended links leave the session's list a
// while later. Links live on the demo sessions themselves.

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/lifetime.h"
#include "ssh/links/session_linker.h"

namespace quorindal::demo {

class FakeTerminalSession;
class FakeVaultRepository;

class FakeSessionLinker final : public SessionLinker {
 public:
  static constexpr std::chrono::milliseconds kStep{250};         // provisioning or revoking one target
  static constexpr std::chrono::milliseconds kEndedFor{12'000};  // an ended link stays shown

  FakeSessionLinker(FakeVaultRepository& vault, ConnectionLog& log) : vault_(vault), log_(log) {}
  ~FakeSessionLinker() override { life_.end(); }

  LinkTargetPlan planFor(const QString& hostId) const override { return planFor(hostId, std::nullopt); }
  LinkTargetPlan planFor(const QString& hostId, const std::optional<QString>& alias) const;
  LinkTargetPlan planForDevice() const override { return planForDevice(kDeviceLinkAlias); }
  LinkTargetPlan planForDevice(const QString& alias) const;
  bool deviceTargetSupported() const override { return true; }
  QCoro::Task<SessionLink> link(TerminalSession& session, QList<LinkTargetRequest> requests,
                                std::chrono::milliseconds duration) override;
  QCoro::Task<void> revoke(TerminalSession& session, QString linkId, std::optional<QString> alias) override;
  // The demo never asks about agent signatures.
  void setSignDecider(AgentSignDecider) override {}

  // Revokes every live link of a closing session, one after the other.
  QCoro::Task<void> revokeAllOf(TerminalSession& session);

 private:
  bool ephemeralKeyAllowed() const;
  bool unreachable(const std::optional<QString>& hostId) const;
  void publish(FakeTerminalSession& session, const SessionLink& link);
  void scheduleRemoval(FakeTerminalSession& session, const QString& linkId);
  void logEvent(const TerminalSession& session, const QString& event, const QString& detail);

  FakeVaultRepository& vault_;
  ConnectionLog& log_;
  int counter_ = 0;
  Lifetime life_;
};

}  // namespace quorindal::demo
