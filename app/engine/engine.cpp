#include "engine/engine.h"

#include "api/account_service_impl.h"
#include "api/api_client.h"
#include "api/mcp_relay_client.h"
#include "api/remote_relay_client.h"
#include "api/secure_account_state_store.h"
#include "core/api_base_url.h"
#include "core/connection_log_impl.h"
#include "core/connectivity_network_monitor.h"
#include "core/diagnostics.h"
#include "core/ignoring_failure.h"
#include "core/no_local_authentication.h"
#include "core/qt_keychain_store.h"
#include "core/support_folder.h"
#include "engine/engine_key_installer.h"
#include "engine/engine_local_share_actions.h"
#include "engine/engine_remote_access_actions.h"
#include "engine/engine_session_linker.h"
#include "engine/local_ssh_port.h"
#include "ssh/links/link_manager_impl.h"
#include "ssh/links/presence_memory.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/links/ticket_relay_listener.h"
#include "ssh/links/vault_device_key_keeper.h"
#include "ssh/links/vault_local_host_publisher.h"
#include "ssh/local/system_local_device.h"
#include "ssh/local/system_local_share.h"
#include "ssh/local/system_pty_spawner.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/transport/ssh_connector.h"
#include "vault/device_presence_item.h"
#include "vault/file_vault_store.h"
#include "vault/legacy_data.h"
#include "vault/local_vault.h"
#include "vault/secure_quick_unlock_store.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace quorindal {

Engine::Engine(EngineTexts texts, EnginePlatform& platform)
    : texts_(std::move(texts)),
      clock_(platform.clock ? *platform.clock : Clock::system()),
      onCreated_(std::move(platform.onCreated)),
      resetStepLimit_(platform.resetStepLimit),
      googleClientId_(platform.googleClientId),
      googleClientSecret_(platform.googleClientSecret) {}

Engine::~Engine() = default;

const QString& Engine::defaultApiBaseUrl() { return quorindal::defaultApiBaseUrl(); }

void Engine::created(const QString& service) {
  if (onCreated_) onCreated_(service);
}

QCoro::Task<std::unique_ptr<Engine>> Engine::bootstrap(EngineTexts texts, EnginePlatform platform) {
  std::unique_ptr<Engine> engine(new Engine(std::move(texts), platform));
  co_await engine->start(platform);
  co_return engine;
}

QCoro::Task<void> Engine::start(EnginePlatform& platform) {
  // The support folder, and the data of earlier builds copied into it before anything opens it.
  const QString dataFolder = platform.dataFolder.value_or(platformDataFolder());
  supportFolder_ = dataFolder + QStringLiteral("/quorindal");
  co_await ensureOwnerOnlyFolder(supportFolder_);
  created(QStringLiteral("support_folder"));
  co_await LegacyData::migrate(LegacyData::candidates(dataFolder), supportFolder_);
  created(QStringLiteral("legacy_data"));

  networkMonitor_ =
      platform.networkMonitor ? std::move(platform.networkMonitor) : std::make_unique<ConnectivityNetworkMonitor>();
  created(QStringLiteral("network_monitor"));

  connectionLog_ = std::make_unique<ConnectionLogImpl>(supportFolder_ + QStringLiteral("/connection_log.json"), clock_);
  // Its file is read and redacted again on the log's own thread (the redaction's patterns take
  // milliseconds to compile): nothing here waits for it, so the first screen is built, and drawn
  // once, without that wait.
  ignoringFailure(connectionLog_->init());
  created(QStringLiteral("connection_log"));

  device_ = DeviceInfo::detect();
  created(QStringLiteral("device_info"));

  // The vault: its file, the quick-unlock key in the keychain, and the vault itself.
  vaultStore_ = std::make_unique<FileVaultStore>(supportFolder_, QStringLiteral("vault.json"));
  created(QStringLiteral("vault_store"));
  keychain_ = platform.keychain ? std::move(platform.keychain) : std::make_unique<QtKeychainStore>();
  localAuth_ = platform.localAuth ? std::move(platform.localAuth) : std::make_unique<NoLocalAuthentication>();
  quickUnlock_ = std::make_unique<SecureQuickUnlockStore>(*keychain_, *localAuth_);
  created(QStringLiteral("quick_unlock_store"));
  vault_ = std::make_unique<LocalVault>(device_.name, *quickUnlock_, texts_.unlockPrompt(), *vaultStore_, clock_);
  try {
    co_await vault_->init();
  } catch (const std::exception&) {
    // The application still starts; the file stays as it is for the user to repair or move.
    diag(QStringLiteral("the vault file ") + vaultStore_->documentPath() + QStringLiteral(" cannot be read (") +
         vault_->loadFailure().value().value_or(QStringLiteral("unknown failure")) +
         QStringLiteral("); it is left untouched and no vault is opened"));
  }
  vault_->setIdRenameHook([log = connectionLog_.get()](const QMap<QString, QString>& oldToNew) {
    QHash<QString, QString> newIdByOldId;
    for (auto it = oldToNew.cbegin(); it != oldToNew.cend(); ++it) newIdByOldId.insert(it.key(), it.value());
    log->renameHostIds(newIdByOldId);
  });
  created(QStringLiteral("local_vault"));

  // The account: its state in the keychain, the one client of its server, and the service.
  apiBaseUrl_ = platform.apiUrlDefine ? resolveApiBaseUrl(*platform.apiUrlDefine) : defaultApiBaseUrl();
  created(QStringLiteral("api_base_url"));
  accountStore_ = std::make_unique<SecureAccountStateStore>(*keychain_);
  created(QStringLiteral("account_state_store"));
  const QString language =
      QLocale::system().language() == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
  api_ = std::make_unique<ApiClient>(apiBaseUrl_, *accountStore_, clock_, language);
  created(QStringLiteral("api_client"));
  account_ = std::make_unique<AccountServiceImpl>(*api_, device_, language, *networkMonitor_, *accountStore_,
                                                  platform.channel, *vault_, clock_);
  QObject::connect(&account_->status(), &NotifierSignals::changed, this,
                   [this] { signedIn_.set(account_->status().value() == AccountStatus::signedIn); });
  // Its state is read from the system's keychain, which on a desktop takes tens of milliseconds
  // (a D-Bus exchange with the secret service) or waits for the user to unlock it: the first
  // screen does not wait. The account's operations wait for it, and its status follows.
  ignoringFailure(account_->init());
  created(QStringLiteral("account"));

  if (platform.channel == StoreChannel::apple) {
    ptySpawner_ = std::make_unique<NoPty>();
  } else {
    ptySpawner_ = std::make_unique<SystemPtySpawner>(clock_);
  }
  created(QStringLiteral("pty_spawner"));

  // This device's own key, and where local terminals exist, the publisher that shares this
  // computer with the user's other devices.
  const int localSshPort = localSshPortFromEnvironment();
  deviceKeys_ = std::make_unique<VaultDeviceKeyKeeper>(
      VaultDeviceKeyKeeper::Services{.vault = vault_.get(),
                                     .accountSignedIn = &signedIn_,
                                     .currentDeviceId = [this] { return account_->deviceId(); },
                                     .deviceName = [this] { return device_.name; },
                                     .clock = &clock_});
  created(QStringLiteral("device_key_keeper"));
  if (ptySpawner_->supported()) {
    localShare_ = std::make_unique<SystemLocalShare>(SystemLocalDevice::Options{.sshPort = localSshPort});
    publisher_ = std::make_unique<VaultLocalHostPublisher>(VaultLocalHostPublisher::Services{
        .share = localShare_.get(),
        .device = &localShare_->device(),
        .vault = vault_.get(),
        .spawner = ptySpawner_.get(),
        .deviceKeys = deviceKeys_.get(),
        .accountSignedIn = &signedIn_,
        .listActiveDevices = [this]() -> QCoro::Task<QStringList> {
          QCoro::Task<QList<AccountDevice>> listing = account_->devices();
          const QList<AccountDevice> devices = co_await std::move(listing);
          QStringList ids;
          for (const AccountDevice& device : devices) ids.append(device.id);
          co_return ids;
        },
        .currentDeviceId = [this] { return account_->deviceId(); },
        .deviceName = [this] { return device_.name; },
        .devicesGroupLabel =
            QLocale().language() == QLocale::French ? QStringLiteral("Mes appareils") : QStringLiteral("My devices"),
        .clock = &clock_});
    created(QStringLiteral("local_host_publisher"));
  }

  // The relay: presence on this device, tickets from the account server, and the dialler
  // that relay paths go through. The listener exists where this computer can be shared (it
  // has local terminals); it leads to the SSH server the publisher found.
  presence_ = std::make_unique<PresenceMemory>(clock_);
  created(QStringLiteral("presence_confirmer"));
  relayTickets_ = std::make_unique<ApiRemoteRelayClient>(*api_, clock_);
  created(QStringLiteral("relay_client"));
  if (publisher_) {
    relayListener_ = std::make_unique<TicketRelayListener>(TicketRelayListener::Services{
        .tickets = relayTickets_.get(),
        .sshdPort = [publisher = publisher_.get(),
                     localSshPort] { return quint16(publisher->sshdPort().value_or(localSshPort)); },
        .clock = &clock_});
    created(QStringLiteral("relay_listener"));
  }
  auto dialer = std::make_shared<TicketRelayDialer>(
      TicketRelayDialer::Services{.tickets = relayTickets_.get(),
                                  .presence = presence_.get(),
                                  .deviceName = [this](const QString& deviceId) { return relayDeviceName(deviceId); },
                                  .clock = &clock_});
  created(QStringLiteral("relay_dialer"));
  connector_ = std::make_unique<SshClientConnector>(std::move(dialer));
  created(QStringLiteral("ssh_connector"));

  // Sessions publish live records only while signed in; without device keys, a publisher or
  // session links, the manager offers no device key, shares nothing and gives sessions no links.
  SessionManagerImpl::Services services;
  services.accountSignedIn = &signedIn_;
  services.connectTimeout = std::chrono::seconds(20);
  services.connector = connector_.get();
  services.deviceId = [this] { return deviceId(); };
  services.deviceName = device_.name;
  services.localTerminalTitle = texts_.localTerminalTitle();
  services.log = connectionLog_.get();
  services.network = networkMonitor_.get();
  services.ptySpawner = ptySpawner_.get();
  services.vault = vault_.get();
  services.clock = &clock_;
  services.deviceKeys = deviceKeys_.get();
  services.localShare = publisher_.get();
  localDevice_ = platform.localDevice
                     ? std::move(platform.localDevice)
                     : std::make_unique<SystemLocalDevice>(SystemLocalDevice::Options{.sshPort = localSshPort});
  services.linkManager = [this](LinkHosts& hosts) -> std::unique_ptr<LinkManager> {
    return std::make_unique<LinkManagerImpl>(hosts, LinkManagerImpl::Services{.connector = connector_.get(),
                                                                              .log = connectionLog_.get(),
                                                                              .device = localDevice_.get(),
                                                                              .clock = &clock_});
  };
  sessionManager_ = std::make_unique<SessionManagerImpl>(std::move(services));
  created(QStringLiteral("session_manager"));
  // The MCP connector's calls share the account's one client of the server.
  mcpRelay_ = std::make_unique<McpRelayClient>(*api_, clock_);
  created(QStringLiteral("mcp_relay"));
  if (LinkManager* linkManager = links()) sessionLinker_ = std::make_unique<EngineSessionLinker>(*linkManager, clock_);
  if (publisher_) {
    localShareActions_ = std::make_unique<EngineLocalShareActions>(*publisher_);
    if (relayListener_) remoteAccess_ = std::make_unique<EngineRemoteAccessActions>(*relayListener_, *publisher_);
    // Device lines follow the account's device list whenever it is known.
    QObject::connect(&account_->deviceList(), &NotifierSignals::changed, this, [this] {
      const std::optional<QList<AccountDevice>>& devices = account_->deviceList().value();
      if (!devices) return;
      QSet<QString> ids;
      for (const AccountDevice& device : *devices) ids.insert(device.id);
      ignoringFailure(publisher_->reconcileDevices(ids));
    });
    ignoringFailure(publisher_->refresh());
  }

  // Signing out: links revoked, then every session closed, then on a wipe the log cleared.
  deviceReset_ = std::make_unique<DeviceReset>(clock_, resetStepLimit_);
  // Before the links go: no relayed session comes in any more, and this device shows offline.
  if (relayListener_) {
    deviceReset_->add({QStringLiteral("remote_access_off"),
                       [listener = relayListener_.get()] { return listener->setEnabled(false); }});
  }
  if (publisher_) {
    deviceReset_->add(
        {QStringLiteral("go_offline"), [publisher = publisher_.get()] { return publisher->goOffline(); }});
  }
  if (LinkManager* linkManager = links()) {
    deviceReset_->add({QStringLiteral("revoke_links"), [linkManager] { return linkManager->revokeEverything(); }});
  }
  deviceReset_->add(
      {QStringLiteral("close_sessions"), [manager = sessionManager_.get()] { return manager->closeAll(); }});
  deviceReset_->add({QStringLiteral("clear_connection_log"), [log = connectionLog_.get()] { return log->clear(); },
                     /*onlyWhenWiping=*/true});
  created(QStringLiteral("device_reset"));
  // Every sign-out runs the device reset first.
  account_->addDeviceResetHook([this](bool wipe) -> QCoro::Task<void> {
    QCoro::Task<QStringList> resetting = resetDevice(wipe);
    co_await std::move(resetting);
  });
}

AccountService* Engine::account() const { return account_.get(); }

McpRelayActions* Engine::mcpRelay() const { return mcpRelay_.get(); }

RelayListener* Engine::relayListener() const { return relayListener_.get(); }

PresenceConfirmer* Engine::presenceConfirmer() const { return presence_.get(); }

LocalShareActions* Engine::localShareActions() const { return localShareActions_.get(); }

RemoteAccessActions* Engine::remoteAccess() const { return remoteAccess_.get(); }

DeviceKeyKeeper& Engine::deviceKeys() const { return *deviceKeys_; }

QString Engine::relayDeviceName(const QString& deviceId) const {
  if (vault_->status().value() != VaultStatus::unlocked) return deviceId;
  for (const VaultItemPtr& item : vault_->all(VaultItemType::devicePresence)) {
    const auto* presence = static_cast<const DevicePresenceItem*>(item.get());
    if (presence->deviceId() == deviceId && !presence->deviceName().isEmpty()) return presence->deviceName();
  }
  return deviceId;
}

std::optional<QString> Engine::deviceId() const {
  if (!account_ || account_->status().value() != AccountStatus::signedIn) return std::nullopt;
  return account_->deviceId();
}

void Engine::setLanguage(const AppLocalizations& localizations) {
  texts_.setLocalizations(localizations);
  vault_->setUnlockPrompt(texts_.unlockPrompt());
  sessionManager_->setLocalTerminalTitle(texts_.localTerminalTitle());
}

VaultRepository& Engine::vault() { return *vault_; }

SessionManager& Engine::sessions() { return *sessionManager_; }

LinkManager* Engine::links() const { return sessionManager_->links(); }

SessionLinker* Engine::sessionLinker() const { return sessionLinker_.get(); }

KeyInstaller* Engine::keyInstaller() const {
  static EngineKeyInstaller installer;
  return &installer;
}

const Notifier<std::optional<QString>>& Engine::vaultLoadFailure() const { return vault_->loadFailure(); }

void Engine::onAppPaused() {
  vault_->onAppPaused();
  sessionManager_->onAppPaused();
}

void Engine::onAppResumed() {
  vault_->onAppResumed();
  sessionManager_->onAppResumed();
  account_->onAppResumed();
}

QCoro::Task<QStringList> Engine::resetDevice(bool wipe) {
  QCoro::Task<QStringList> run = deviceReset_->run(wipe);
  co_return co_await std::move(run);
}

QCoro::Task<QStringList> Engine::wipeDeviceData() {
  QCoro::Task<QStringList> reset = resetDevice(true);
  QStringList failed = co_await std::move(reset);
  DeviceReset vaultWipe(clock_, resetStepLimit_);
  vaultWipe.add({QStringLiteral("wipe_local_vault"), [vault = vault_.get()] { return vault->wipeDevice(); }, true});
  QCoro::Task<QStringList> wiped = vaultWipe.run(true);
  failed += co_await std::move(wiped);
  co_return failed;
}

}  // namespace quorindal
