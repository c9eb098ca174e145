#pragma once

// Shares this computer with the user's other devices: publishes it as a vault host with its
// host key pinned, authorises the devices (or one chosen key) in authorized_keys, beats a
// presence record every minute while published, and keeps the local multiplexer of persistent
// local terminals.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/notifier.h"
#include "core/single_flight.h"
#include "ssh/links/computer_authorization.h"
#include "ssh/links/local_host_publisher.h"
#include "ssh/links/published_local_host.h"
#include "ssh/local/local_multiplexer_commands.h"

#include <QSet>

namespace quorindal {

class VaultLocalHostPublisher final : public LocalHostPublisher {
  Q_OBJECT
 public:
  struct Services {
    LocalShareAccess* share = nullptr;
    const LocalDeviceAccess* device = nullptr;  // the local user name
    VaultRepository* vault = nullptr;
    PtySpawner* spawner = nullptr;
    DeviceKeyKeeper* deviceKeys = nullptr;
    const Notifier<bool>* accountSignedIn = nullptr;
    std::function<QCoro::Task<QStringList>()> listActiveDevices;  // may throw
    std::function<std::optional<QString>()> currentDeviceId;      // none or "" when not known
    std::function<QString()> deviceName;
    QString devicesGroupLabel = QStringLiteral("My devices");
    Clock* clock = &Clock::system();
  };

  static constexpr std::chrono::seconds kBeatInterval{60};

  explicit VaultLocalHostPublisher(Services services);
  ~VaultLocalHostPublisher() override;

  bool supported() const override;
  QCoro::Task<void> refresh() override;
  LocalShareInfo info() const override { return info_; }
  std::optional<LocalMultiplexer> localMultiplexer() const override { return commands_.multiplexer(); }
  bool multiplexerResolved() const override { return commands_.resolved(); }
  QString localHostId() const override;
  QCoro::Task<bool> killLocalSession(QString sessionId) override { return commands_.kill(std::move(sessionId)); }
  QCoro::Task<bool> hasOtherLocalClients(QString sessionId) override {
    return commands_.hasOtherClients(std::move(sessionId));
  }
  QCoro::Task<QList<RemoteSessionInfo>> listLocalSessions() override { return commands_.list(); }

  // The port the SSH server answered on (22 unless the engine was told another), none after it
  // did not answer.
  std::optional<int> sshdPort() const { return sshdPort_; }
  bool remoteAccessOn() const { return remoteAccessOn_; }
  // Stores the flag (which decides the relay path and the automatic authorisation) and
  // refreshes when it changed.
  QCoro::Task<void> setRemoteAccess(bool on);
  // Stops the beat and records this device offline.
  QCoro::Task<void> goOffline();
  // Beats again when published.
  void resumePresence();

  // VaultException "locked", "local_sshd_unavailable", "local_write_denied" (kept as the
  // info's error); InvalidArgumentError "unknown key", "not an authorized_keys line".
  QCoro::Task<void> authorize(std::optional<QString> keyId);
  QCoro::Task<void> revoke();
  QCoro::Task<void> reconcileDevices(QSet<QString> deviceIds);
  QString authorizedLinePreview(const SshKeyItemPtr& key) const { return authorization_.linePreview(key); }
  SshKeyItemPtr quorindalKey() const;
  // Looks for tmux again (the user installs it); true when a multiplexer is found.
  QCoro::Task<bool> installMultiplexer();
  static QString installMultiplexerHint() { return QStringLiteral("sudo apt install tmux"); }

 private:
  QCoro::Task<void> refreshOnce();
  QCoro::Task<void> beat(bool online);
  void tick();
  void startBeatTimer();
  void publish(LocalShareInfo info);
  void recordError(const QString& code);
  LocalShareInfo freshState() const;
  bool vaultUnlocked() const;
  bool signedIn() const;

  Services s_;
  LocalMultiplexerCommands commands_;
  PublishedLocalHost host_;
  ComputerAuthorization authorization_;
  LocalShareInfo info_;
  bool remoteAccessOn_ = false;
  std::optional<int> sshdPort_;
  ScheduledCallHandle beatTimer_;
  SingleFlight refreshing_;
  Lifetime life_;  // last: ends before the others go
};

}  // namespace quorindal
