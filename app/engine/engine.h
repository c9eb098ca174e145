#pragma once

// The owner of every long-lived service of the application library. Engine::bootstrap creates
// them once, in a fixed order (each one may rely on those before it), and they live until the
// process ends. Services whose subsystems do not exist yet are absent: their accessors return
// null, and the bundle's list (engine_service_list.h) says why; nothing stands in for them.

#include "api/device_info.h"
#include "core/clock.h"
#include "core/device_reset.h"
#include "core/keychain_store.h"
#include "core/local_authentication.h"
#include "core/network_monitor.h"
#include "core/notifier.h"
#include "core/store_channel.h"
#include "engine/engine_texts.h"
#include "ssh/links/local_device_access.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AccountService;
class AccountServiceImpl;
class ApiClient;
class ConnectionLogImpl;
class FileVaultStore;
class KeyInstaller;
class LinkManager;
class EngineSessionLinker;
class SessionLinker;
class LocalVault;
class McpRelayActions;
class McpRelayClient;
class PresenceConfirmer;
class PtySpawner;
class QuickUnlockStore;
class PresenceMemory;
class RelayListener;
class RemoteRelayClient;
class TicketRelayListener;
class SecureAccountStateStore;
class SessionManager;
class SessionManagerImpl;
class SshClientConnector;
class VaultRepository;
class DeviceKeyKeeper;
class EngineLocalShareActions;
class EngineRemoteAccessActions;
class LocalShareActions;
class RemoteAccessActions;
class SystemLocalShare;
class VaultDeviceKeyKeeper;
class VaultLocalHostPublisher;

// A service the engine does not hold, and why.
struct AbsentService {
  QString name;
  QString reason;
};

// What the platform gives the engine. Tests replace some of it; whatever is left unset is the
// real thing of this computer.
struct EnginePlatform {
  Clock* clock = nullptr;                          // the system clock
  std::unique_ptr<KeychainStore> keychain;         // the Secret Service
  std::unique_ptr<LocalAuthentication> localAuth;  // none on Linux
  std::unique_ptr<NetworkMonitor> networkMonitor;  // the system's connectivity reports
  std::unique_ptr<LocalDeviceAccess> localDevice;  // this computer's account, as links reach it
  std::optional<QString> dataFolder;               // the folder that holds ours (~/.local/share)
  StoreChannel channel = currentStoreChannel();
  std::chrono::milliseconds resetStepLimit = DeviceReset::kDefaultStepLimit;
  // The account server address to judge in place of this build's VO_API_URL.
  std::optional<QString> apiUrlDefine;
  // Google's OAuth client in place of this build's (QUORINDAL_GOOGLE_CLIENT_ID and
  // QUORINDAL_GOOGLE_CLIENT_SECRET); an empty id turns Google sign-in off.
  std::optional<QString> googleClientId;
  std::optional<QString> googleClientSecret;
  // Told the name of each service as it is created, in order.
  std::function<void(const QString& service)> onCreated;
};

class Engine : public QObject {
  Q_OBJECT

 public:
  // Creates every service, strictly one after the other. A damaged vault file does not stop
  // it: the vault stays uninitialized, the file is left as it is, and vaultLoadFailure() and
  // standard error say why. Any other failure reaches the caller.
  static QCoro::Task<std::unique_ptr<Engine>> bootstrap(EngineTexts texts, EnginePlatform platform = {});

  // The account server's base address of this build (see api_base_url.h).
  static const QString& defaultApiBaseUrl();
  // The account server address this engine's clients use: defaultApiBaseUrl(), or the
  // platform's own define judged by the same rule.
  const QString& apiBaseUrl() const { return apiBaseUrl_; }
  // The platform's Google client in place of this build's, when it gave one.
  const std::optional<QString>& googleClientIdOverride() const { return googleClientId_; }
  const std::optional<QString>& googleClientSecretOverride() const { return googleClientSecret_; }

  ~Engine() override;

  const EngineTexts& texts() const { return texts_; }
  // Switches the engine's own texts (the quick-unlock prompt, the title of new local terminals)
  // to another language.
  void setLanguage(const AppLocalizations& localizations);
  const QString& supportFolder() const { return supportFolder_; }
  const DeviceInfo& device() const { return device_; }
  Clock& clock() const { return clock_; }

  VaultRepository& vault();
  LocalVault& localVault() { return *vault_; }
  ConnectionLogImpl& connectionLog() { return *connectionLog_; }
  NetworkMonitor& networkMonitor() { return *networkMonitor_; }
  PtySpawner& ptySpawner() { return *ptySpawner_; }
  SshClientConnector& connector() { return *connector_; }
  SessionManager& sessions();
  SessionManagerImpl& sessionManager() { return *sessionManager_; }
  // The session manager's link manager; null while session links do not exist.
  LinkManager* links() const;
  // The screens' way to session links; null while they do not exist.
  SessionLinker* sessionLinker() const;

  // Installs public keys through the session engine; stateless, one for every engine.
  KeyInstaller* keyInstaller() const;

  AccountService* account() const;
  AccountServiceImpl* accountImpl() const { return account_.get(); }
  // The one client of the account server (the relay and MCP clients share it).
  ApiClient& api() const { return *api_; }

  // The MCP connector's calls to the account server.
  McpRelayActions* mcpRelay() const;
  // Null where this computer cannot be shared (no local terminals).
  RelayListener* relayListener() const;
  VaultLocalHostPublisher* localHostPublisher() const { return publisher_.get(); }
  LocalShareActions* localShareActions() const;
  RemoteAccessActions* remoteAccess() const;
  // This device's own SSH key.
  DeviceKeyKeeper& deviceKeys() const;
  PresenceConfirmer* presenceConfirmer() const;

  // Why the vault file could not be read; none when it could (or there is none).
  const Notifier<std::optional<QString>>& vaultLoadFailure() const;
  // Whether an account is signed in on this device; follows the account service's status.
  // Sessions publish live records and the relay works only while it is true.
  const Notifier<bool>& signedIn() const { return signedIn_; }
  // This device's id on the account; none without one.
  std::optional<QString> deviceId() const;

  // The application went to the background (a minimised or hidden window) and came back:
  // the vault's auto-lock and the sessions follow.
  void onAppPaused();
  void onAppResumed();

  // What signing out runs (the account service runs it when it exists): every step within
  // its time limit, failures reported and passed over; with `wipe` the connection log is
  // cleared. Returns the names of the steps that failed or ran out of time.
  QCoro::Task<QStringList> resetDevice(bool wipe);
  // Erases this device's data while no account is signed in: the reset with a wipe, then the
  // local vault (its file and quick-unlock entries), which runs whatever happened before.
  QCoro::Task<QStringList> wipeDeviceData();

 private:
  Engine(EngineTexts texts, EnginePlatform& platform);
  QCoro::Task<void> start(EnginePlatform& platform);
  void created(const QString& service);
  // The name the presence prompt shows for a device: its presence record's, else its id.
  QString relayDeviceName(const QString& deviceId) const;

  EngineTexts texts_;
  Clock& clock_;
  std::function<void(const QString&)> onCreated_;
  std::chrono::milliseconds resetStepLimit_;
  QString supportFolder_;
  DeviceInfo device_;
  QString apiBaseUrl_;
  std::optional<QString> googleClientId_;
  std::optional<QString> googleClientSecret_;
  Notifier<bool> signedIn_{false};

  // Declared in creation order, so they are destroyed in the reverse one.
  std::unique_ptr<NetworkMonitor> networkMonitor_;
  std::unique_ptr<ConnectionLogImpl> connectionLog_;
  std::unique_ptr<FileVaultStore> vaultStore_;
  std::unique_ptr<KeychainStore> keychain_;
  std::unique_ptr<LocalAuthentication> localAuth_;
  std::unique_ptr<QuickUnlockStore> quickUnlock_;
  std::unique_ptr<LocalVault> vault_;
  std::unique_ptr<SecureAccountStateStore> accountStore_;
  std::unique_ptr<ApiClient> api_;
  std::unique_ptr<AccountServiceImpl> account_;
  std::unique_ptr<McpRelayClient> mcpRelay_;
  std::unique_ptr<PtySpawner> ptySpawner_;
  std::unique_ptr<VaultDeviceKeyKeeper> deviceKeys_;
  std::unique_ptr<SystemLocalShare> localShare_;
  std::unique_ptr<VaultLocalHostPublisher> publisher_;
  std::unique_ptr<PresenceMemory> presence_;
  std::unique_ptr<RemoteRelayClient> relayTickets_;
  std::unique_ptr<TicketRelayListener> relayListener_;
  std::unique_ptr<SshClientConnector> connector_;
  std::unique_ptr<LocalDeviceAccess> localDevice_;
  std::unique_ptr<SessionManagerImpl> sessionManager_;
  std::unique_ptr<EngineSessionLinker> sessionLinker_;
  std::unique_ptr<EngineLocalShareActions> localShareActions_;
  std::unique_ptr<EngineRemoteAccessActions> remoteAccess_;
  std::unique_ptr<DeviceReset> deviceReset_;
};

}  // namespace quorindal
