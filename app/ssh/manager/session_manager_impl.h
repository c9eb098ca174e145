#pragma once

#include "core/clock.h"
#include "core/connection_log.h"
#include "core/lifetime.h"
#include "core/network_monitor.h"
#include "ssh/links/device_key_keeper.h"
#include "ssh/links/link_manager.h"
#include "ssh/links/vault_link_hosts.h"
#include "ssh/local/pty.h"
#include "ssh/manager/host_session_targets.h"
#include "ssh/manager/kept_sessions.h"
#include "ssh/manager/one_shot_commands.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/session_environment.h"
#include "ssh/session/vault_host_key_store.h"
#include "ssh/session/vault_live_session_store.h"
#include "vault/local_vault.h"

#include <QObject>
#include <QRandomGenerator>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class LocalHostPublisher;
class ResilientSession;

// The one session manager of the engine: it creates every SSH session and local terminal, lists
// them until they close, hands each SSH session the engine's services, forwards pause, resume
// and network events to them, and keeps the live-session records in line with what runs (kept
// sessions, one-shot commands and tunnels have files of their own).
class SessionManagerImpl final : public SessionManager {
 public:
  using DeviceIdReader = VaultLiveSessionStore::DeviceIdReader;

  // What the engine hands over; every pointer must outlive the manager.
  struct Services {
    const Notifier<bool>* accountSignedIn = nullptr;  // the account status is signedIn
    std::chrono::milliseconds connectTimeout{20000};  // sessions, commands, ending kept sessions
    SshClientConnector* connector = nullptr;
    DeviceIdReader deviceId;                      // the account's id for this device
    const DeviceKeyKeeper* deviceKeys = nullptr;  // none: no device key is offered
    QString deviceName;
    LocalHostPublisher* localShare = nullptr;  // only where local terminals exist
    QString localTerminalTitle;                // "This device", in the system language
    ConnectionLog* log = nullptr;
    NetworkMonitor* network = nullptr;
    PtySpawner* ptySpawner = nullptr;
    std::optional<std::chrono::milliseconds> suspendThreshold;
    LocalVault* vault = nullptr;
    LinkManagerFactory linkManager;   // none: sessions have no links
    Clock* clock = &Clock::system();  // also outlives every SSH session the manager created
    QRandomGenerator* random = QRandomGenerator::system();
    // The tuning values of every SSH session; its service members are ignored.
    SessionEnvironment tuning;
    std::chrono::milliseconds tunnelConnectTimeout = OneShotCommands::kTunnelConnectTimeout;
  };

  explicit SessionManagerImpl(Services services);
  ~SessionManagerImpl() override;
  SessionManagerImpl(const SessionManagerImpl&) = delete;
  SessionManagerImpl& operator=(const SessionManagerImpl&) = delete;

  const Notifier<TerminalSessions>& sessions() const override { return sessions_; }
  QCoro::Task<TerminalSessionPtr> openHost(QString hostId, std::optional<HostPath> viaPath = std::nullopt) override;
  QCoro::Task<TerminalSessionPtr> openDirect(QString address, int port, QString username) override;
  QCoro::Task<TerminalSessionPtr> openLiveSession(QString liveSessionId) override;
  QCoro::Task<TerminalSessionPtr> reattachHost(QString hostId, QString sessionId) override;
  QCoro::Task<std::shared_ptr<LocalTerminalSession>> openLocalTerminal(
      std::optional<QString> sessionId = std::nullopt) override;
  bool localTerminalSupported() const override;
  void setHostKeyDecider(HostKeyDecider decider) override;
  QCoro::Task<CommandResult> runCommand(QString hostId, QString command, std::chrono::milliseconds timeout) override;
  QCoro::Task<std::shared_ptr<LocalTunnel>> openTunnel(QString hostId, QString destinationAddress,
                                                       int destinationPort) override;
  QCoro::Task<KeptTerminateOutcome> terminateKeptSession(QString liveSessionId) override;
  void onAppPaused() override;
  void onAppResumed() override;
  void onNetworkChanged() override;
  QCoro::Task<void> closeAll() override;
  bool closingAll() const override { return closingAll_; }

  // The language changed: local terminals opened from now on take this title.
  void setLocalTerminalTitle(QString title) { localTerminalTitle_ = std::move(title); }

  // The link manager, for the engine's session-link adapter and sign-out; null without one.
  LinkManager* links() const { return links_.get(); }
  LiveSessionStore& liveSessions() { return liveSessions_; }
  // What every new SSH session is handed: the engine's services and the tuning values.
  SessionEnvironment environment();

 private:
  using SshSessionPtr = std::shared_ptr<ResilientSession>;
  using LocalSessionPtr = std::shared_ptr<LocalTerminalSession>;

  bool unlocked() const { return vault_.isUnlocked(); }

  // Registration and close watching (session_manager_impl.cpp).
  std::function<SshCredentials()> credentialsOf(const QString& hostId) const;
  SshSessionPtr createSsh(SessionSpec spec, std::function<SshCredentials()> credentials, bool handoff = false,
                          std::optional<QString> liveItemId = std::nullopt,
                          std::optional<QString> sessionId = std::nullopt);
  void registerSsh(const SshSessionPtr& session);
  void add(TerminalSessionPtr session);
  void watchClose(TerminalSession* session, std::function<void()> onClosed);
  void drop(TerminalSession* session);
  TerminalSessionPtr find(const TerminalSession* session) const;
  QList<SshSessionPtr> sshSessions() const;
  QList<LocalSessionPtr> localSessions() const;

  // Local terminals (session_manager_local.cpp).
  QCoro::Task<void> startLocal(LocalSessionPtr session);
  void onLocalShareChanged();

  // Sessions are QObjects whose own signals may drop the last reference (a closed session
  // leaves the list from inside its status change): they go once the event loop is back.
  template <class T>
  static std::shared_ptr<T> owned(T* session) {
    return std::shared_ptr<T>(session, [](T* object) { object->deleteLater(); });
  }

  // What the environment calls back (session_manager_environment.cpp).
  QCoro::Task<void> attached(ResilientSession& session, bool reconnection);
  void touchHost(const QString& hostId, std::optional<HostPath> path, bool reconnection);
  bool closeKeepsSession() const;
  std::optional<QList<HostPath>> accessPathsForHost(const QString& hostId) const;

  // Kept sessions and live-record housekeeping (session_manager_kept.cpp); commands and tunnels
  // are in session_manager_remote.cpp.
  QCoro::Task<void> discoverKept(SshSessionPtr session);
  QCoro::Task<void> discoverLocalKept();
  void reconcileOwnLiveItems();
  QSet<QString> openSshIds() const;
  QSet<QString> openLocalIds() const;
  bool isLocalRecord(const LiveSessionItem& record) const;
  QCoro::Task<bool> localSessionInUse(QString sessionId);

  const Notifier<bool>& accountSignedIn_;
  std::chrono::milliseconds connectTimeout_;
  SshClientConnector& connector_;
  QString deviceName_;
  LocalHostPublisher* localShare_;
  QString localTerminalTitle_;
  ConnectionLog& log_;
  NetworkMonitor& network_;
  PtySpawner& ptySpawner_;
  std::optional<std::chrono::milliseconds> suspendThreshold_;
  LocalVault& vault_;
  Clock& clock_;
  QRandomGenerator* random_;
  SessionEnvironment tuning_;

  Notifier<TerminalSessions> sessions_;
  HostKeyDecider hostKeyDecider_;
  bool closingAll_ = false;
  HostSessionSpecs specs_;
  VaultHostKeyStore hostKeys_;
  VaultLiveSessionStore liveSessions_;
  VaultLinkHosts linkHosts_;
  std::unique_ptr<LinkManager> links_;
  KeptSessions kept_;
  OneShotCommands commands_;
  QObject context_;  // ends every connection of the manager with it
  // Sessions outlive the manager (they go with deleteLater): their starts and attachments
  // resumed after it went touch nothing of it.
  Lifetime life_;
};

}  // namespace quorindal
