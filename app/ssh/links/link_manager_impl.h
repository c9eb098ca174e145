#pragma once

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/lifetime.h"
#include "ssh/links/link_manager.h"
#include "ssh/links/link_scripts.h"
#include "ssh/links/local_device_access.h"
#include "ssh/transport/ssh_connector.h"

#include <QHash>
#include <QPointer>
#include <QRandomGenerator>

#include <memory>
#include <vector>

namespace quorindal {

class ForwardHandle;

// The engine of session links: plans targets, prepares them (pins and throwaway keys on vault
// hosts, a reverse tunnel to this computer), writes the link's client configuration on the
// session's host, lends vault keys to the session's agent, publishes every change to the
// session, logs, revokes and repairs after a reconnection. At a link's expiry the agent stops
// lending its keys and its tunnels close; the link stays listed until revoked. UI thread only.
class LinkManagerImpl final : public LinkManager {
 public:
  struct Services {
    SshClientConnector* connector = nullptr;
    ConnectionLog* log = nullptr;
    LocalDeviceAccess* device = nullptr;  // none: this computer cannot be a target
    Clock* clock = &Clock::system();
    QRandomGenerator* random = QRandomGenerator::system();
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds dropDelay{12000};
  };

  // Every pointer, and `hosts`, must outlive the manager.
  LinkManagerImpl(LinkHosts& hosts, Services services);
  ~LinkManagerImpl() override;

  void attachSession(ResilientSession& session) override;
  void forget(ResilientSession& session) override;
  QCoro::Task<void> onAttached(ResilientSession& session, bool reconnection) override;
  QCoro::Task<void> revokeAll(ResilientSession& session) override;
  QCoro::Task<void> revokeEverything() override;

  LinkTargetPlan planFor(const QString& hostId, const std::optional<QString>& alias = std::nullopt) const override;
  LinkTargetPlan planForDevice(const QString& alias) const override;
  QCoro::Task<SessionLink> link(ResilientSession& session, QList<LinkTargetRequest> requests,
                                std::chrono::milliseconds duration) override;
  QCoro::Task<std::optional<SessionLink>> revoke(ResilientSession& session, QString linkId,
                                                 std::optional<QString> alias = std::nullopt) override;
  QList<SessionLink> linksOf(const ResilientSession& session) const override;
  void setSignDecider(AgentSignDecider decider) override { signDecider_ = std::move(decider); }

  // The base of a link folder, kept for the agent re-point after a reconnection.
  static constexpr std::chrono::milliseconds kProbeTimeout{10000};
  static constexpr std::chrono::milliseconds kSetupTimeout{20000};
  static constexpr std::chrono::milliseconds kScriptTimeout{15000};
  static constexpr std::chrono::milliseconds kRevokeAllLimit{30000};

 private:
  struct Live;
  struct TargetOutcome {
    std::optional<LinkConfigBlock> block;
    QStringList knownHosts;
    std::optional<QString> errorCode;
    bool hostKeyKnown = true;
    static TargetOutcome failed(QString code) { return {std::nullopt, {}, std::move(code), true}; }
  };
  using LiveList = std::vector<std::shared_ptr<Live>>;

  bool ephemeralAllowed() const { return hosts_.ephemeralKeyAllowed(); }
  std::shared_ptr<Live> liveOf(const ResilientSession& session, const QString& linkId) const;
  bool isCurrent(const ResilientSession* session, const std::shared_ptr<Live>& live) const;
  void update(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live, SessionLink link);
  void publish(ResilientSession& session);
  void logEvent(ResilientSession* session, const QString& event, const QString& detail);
  void scheduleDrop(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live);
  void scheduleExpiry(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live);
  void expire(const std::shared_ptr<Live>& live);
  SessionLink failLink(QPointer<ResilientSession> session, const std::shared_ptr<Live>& live, const QString& code,
                       const std::optional<QString>& detail = std::nullopt);

  // Targets.
  QCoro::Task<TargetOutcome> prepareHost(SessionLinkTarget target, QString publicKey, QString linkId, QDateTime expiry);
  QCoro::Task<TargetOutcome> prepareDevice(QPointer<ResilientSession> session, std::shared_ptr<Live> live,
                                           SessionLinkTarget target, QString publicKey, QDateTime expiry);
  QCoro::Task<std::unique_ptr<SshTransport>> connectTo(const HostItem& host, QString user, KnownHostItemPtr pin,
                                                       SshCredentials credentials);
  QCoro::Task<bool> removeKeyFromHost(QString hostId, QString linkId);
  QCoro::Task<std::optional<int>> openTunnel(QPointer<ResilientSession> session, std::shared_ptr<Live> live,
                                             QString alias);
  void closeTunnel(Live& live, const QString& alias);
  QCoro::Task<void> undo(std::shared_ptr<Live> live, QList<SessionLinkTarget> targets);
  std::optional<LinkConfigBlock> blockOf(const Live& live, const SessionLinkTarget& target) const;

  LinkHosts& hosts_;
  Services services_;
  AgentSignDecider signDecider_;
  QHash<const ResilientSession*, LiveList> links_;  // each session's links in creation order
  Lifetime life_;
};

}  // namespace quorindal
