#pragma once

// A session manager over the real vault of SessionVaultTest, with the engine's real connector
// and a network monitor and link manager the test drives or reads.

#include "ssh/manager/session_manager_impl.h"
#include "ssh/manager/session_vault_fixture.h"
#include "support/fake_network_monitor.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorindal::test {

// Records what the session manager asks of the link manager, as "call:session id" lines.
class RecordingLinkManager : public LinkManager {
 public:
  void attachSession(ResilientSession& session) override;
  void forget(ResilientSession& session) override;
  QCoro::Task<void> onAttached(ResilientSession& session, bool reconnection) override;
  QCoro::Task<void> revokeAll(ResilientSession& session) override;
  QCoro::Task<void> revokeEverything() override;
  LinkTargetPlan planFor(const QString&, const std::optional<QString>& alias) const override {
    return {alias.value_or("host"), std::nullopt, "unknown_host"};
  }
  LinkTargetPlan planForDevice(const QString& alias) const override { return {alias, std::nullopt, "no_target"}; }
  QCoro::Task<SessionLink> link(ResilientSession& session, QList<LinkTargetRequest> requests,
                                std::chrono::milliseconds duration) override;
  QCoro::Task<std::optional<SessionLink>> revoke(ResilientSession& session, QString linkId,
                                                 std::optional<QString> alias) override;
  QList<SessionLink> linksOf(const ResilientSession&) const override { return {}; }
  void setSignDecider(AgentSignDecider) override {}

  QStringList calls;
  LinkHosts* hosts = nullptr;
};

class SessionManagerTest : public SessionVaultTest {
 protected:
  SessionManagerTest();
  ~SessionManagerTest() override;

  // A new manager with the fixture's services, changed by `adjust` first.
  void rebuild(const std::function<void(SessionManagerImpl::Services&)>& adjust = {});

  Notifier<bool> signedIn{false};
  std::optional<QString> deviceId;
  SshClientConnector connector{nullptr};
  FakeNetworkMonitor network;
  NoPty noPty;
  PtySpawner* pty = &noPty;
  RecordingLinkManager* links = nullptr;  // owned by the manager
  std::unique_ptr<SessionManagerImpl> manager;
};

}  // namespace quorindal::test
