#pragma once

// Two devices of one account, each with its own vault, signed-in account, device key and session
// manager, and the fake account server and relay between them. This computer ("desk") is wired
// as the engine wires it to share itself: local host publisher, device key keeper, relay listener;
// its SSH server is the sshd fixture (on a port of its own), its authorized_keys the fixture
// account's. The other device ("laptop") dials through the relay.

#include "core/connection_log_impl.h"
#include "ssh/links/presence_memory.h"
#include "ssh/links/relay_fixture.h"
#include "ssh/links/ticket_relay_dialer.h"
#include "ssh/links/vault_device_key_keeper.h"
#include "ssh/links/vault_local_host_publisher.h"
#include "ssh/local/system_local_share.h"
#include "ssh/manager/session_manager_impl.h"
#include "ssh/session/link_status.h"
#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"
#include "support/fake_network_monitor.h"
#include "support/fake_quick_unlock_store.h"
#include "support/temp_support_dir.h"
#include "support/test_pty_spawner.h"
#include "support/test_ssh_server.h"
#include "vault/device_key_item.h"
#include "vault/device_presence_item.h"
#include "vault/file_vault_store.h"
#include "vault/group_item.h"
#include "vault/known_host_item.h"
#include "vault/local_vault.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace quorindal::test {

using namespace std::chrono_literals;

inline const QString kDesk = "6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e01";
inline const QString kLaptop = "6f1c2d3e-4a5b-4c6d-8e7f-0a1b2c3d4e02";

inline bool sessionShows(TerminalSession& session, const QString& text) {
  return session.terminal().read([&](const TerminalModel& terminal) {
    for (qint64 line = terminal.firstLine(); line < terminal.firstLine() + terminal.lineCount(); ++line) {
      if (terminal.lineText(line).contains(text)) return true;
    }
    return false;
  });
}

// One device of the account: its own vault, connection log, signed-in account, device key and
// (once built) session manager.
struct Device {
  Device(FakeAccountServer& server, const QString& deviceId, const QString& deviceName)
      : id(deviceId), name(deviceName), account(server, clock, deviceId) {
    vault = std::make_unique<LocalVault>(name, quickUnlock, "Unlock", store, clock);
    runTask(vault->init());
    runTask(vault->create("device vault password"));
    log = std::make_unique<ConnectionLogImpl>(dir.filePath("connection_log.json"), clock);
    runTask(log->init());
    keeper = std::make_unique<VaultDeviceKeyKeeper>(
        VaultDeviceKeyKeeper::Services{.vault = vault.get(),
                                       .accountSignedIn = &signedIn,
                                       .currentDeviceId = [this] { return std::optional<QString>(id); },
                                       .deviceName = [this] { return name; },
                                       .clock = &clock});
  }
  ~Device() { runTask(vault->saveDocument()); }

  // Every session closed and the manager gone, before the services it was handed.
  void closeManager() {
    if (manager) runTask(manager->closeAll(), 30s);
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  void buildManager(SshClientConnector& connector, PtySpawner& pty, LocalHostPublisher* localShare) {
    manager = std::make_unique<SessionManagerImpl>(
        SessionManagerImpl::Services{.accountSignedIn = &signedIn,
                                     .connectTimeout = 10s,
                                     .connector = &connector,
                                     .deviceId = [this] { return std::optional<QString>(id); },
                                     .deviceKeys = keeper.get(),
                                     .deviceName = name,
                                     .localShare = localShare,
                                     .localTerminalTitle = "This device",
                                     .log = log.get(),
                                     .network = &network,
                                     .ptySpawner = &pty,
                                     .vault = vault.get()});
    manager->setHostKeyDecider([this](HostKeyPrompt prompt) -> QCoro::Task<bool> {
      hostKeyPrompts.append(prompt.fingerprint);
      co_return false;
    });
  }

  // Every record of `T` in `from`, as sync delivers it here.
  template <class T>
  void receive(const Device& from) {
    for (const auto& item : from.vault->allOf<T>()) runTask(vault->upsert(item));
  }

  QString id, name;
  TempSupportDir dir;
  ManualClock clock;
  FakeQuickUnlockStore quickUnlock;
  FileVaultStore store{dir.path()};
  std::unique_ptr<LocalVault> vault;
  std::unique_ptr<ConnectionLogImpl> log;
  RelayDevice account;
  Notifier<bool> signedIn{true};
  std::unique_ptr<VaultDeviceKeyKeeper> keeper;
  FakeNetworkMonitor network;
  QStringList hostKeyPrompts;
  std::unique_ptr<SessionManagerImpl> manager;
};

class DevicePairTest : public ::testing::Test {
 protected:
  DevicePairTest() {
    server.attachRelay(&relay);
    QFile hostKey(desk.dir.root() + "/ssh_host_ed25519_key.pub");
    hostKey.open(QIODevice::WriteOnly);
    hostKey.write(sshd.hostPublicKey().toUtf8() + "\n");
  }
  ~DevicePairTest() override {
    laptop.closeManager();
    desk.closeManager();
    runTask(listener.setEnabled(false));
  }

  // Both session managers built; the laptop's key synced to the desk, whose listener and remote
  // access are switched on; true once the desk listens at the relay and is shared.
  bool shareDesk() {
    presence.setConfirmation([](QString) -> QCoro::Task<bool> { co_return true; });
    desk.buildManager(deskConnector, deskPty, &publisher);
    laptop.buildManager(laptopConnector, laptopPty, nullptr);
    if (!runTask(laptop.keeper->ensure())) return false;
    desk.receive<DeviceKeyItem>(laptop);
    runTask(listener.setEnabled(true));
    runTask(publisher.setRemoteAccess(true));
    const bool shared =
        waitUntil([&] { return listener.state() == RelayListenState::listening && relay.isListening(kDesk); }) &&
        publisher.info().state == LocalShareState::shared;
    handKeysToTheAccount();
    return shared;
  }
  // The desk's program runs as the sshd's account; here the test (root) writes authorized_keys,
  // so after each write the file and its folder go to the account, as that program's would be.
  void handKeysToTheAccount() { QProcess::execute("chown", {"-R", sshd.user() + ":", sshd.home() + "/.ssh"}); }
  // What sync brings the laptop of the desk's sharing: the devices group, the published host,
  // its pins and presence; the published host.
  HostItemPtr syncDeskToLaptop() {
    laptop.receive<GroupItem>(desk);
    laptop.receive<HostItem>(desk);
    laptop.receive<KnownHostItem>(desk);
    laptop.receive<DevicePresenceItem>(desk);
    return laptop.vault->byId<HostItem>(publisher.localHostId());
  }

  QStringList authorizedLines() const {
    return QString::fromUtf8(sshd.readHomeFile(".ssh/authorized_keys")).split('\n', Qt::SkipEmptyParts);
  }

  TestSshServer sshd;
  FakeRelayServer relay;
  FakeAccountServer server;
  Device desk{server, kDesk, "Desk PC"};
  Device laptop{server, kLaptop, "Laptop"};
  QStringList accountDevices{kDesk, kLaptop};

  // The desk as the engine wires it, its SSH server the fixture.
  SystemLocalShare deskShare{{.home = sshd.home(),
                              .username = sshd.user(),
                              .sshPort = sshd.port(),
                              .hostKeyPaths = {desk.dir.root() + "/ssh_host_ed25519_key.pub"}}};
  TestPtySpawner deskPty{testUserShell(desk.dir.root())};
  VaultLocalHostPublisher publisher{
      {.share = &deskShare,
       .device = &deskShare.device(),
       .vault = desk.vault.get(),
       .spawner = &deskPty,
       .deviceKeys = desk.keeper.get(),
       .accountSignedIn = &desk.signedIn,
       .listActiveDevices = [this]() -> QCoro::Task<QStringList> { co_return accountDevices; },
       .currentDeviceId = [] { return std::optional<QString>(kDesk); },
       .deviceName = [] { return QStringLiteral("Desk PC"); },
       .clock = &desk.clock}};
  TicketRelayListener listener{{.tickets = &desk.account.tickets,
                                .sshdPort = [this] { return quint16(publisher.sshdPort().value_or(22)); },
                                .clock = &desk.clock}};
  SshClientConnector deskConnector{nullptr};

  // The laptop dials through the relay; its user confirms presence.
  PresenceMemory presence{laptop.clock};
  SshClientConnector laptopConnector{std::make_shared<TicketRelayDialer>(
      TicketRelayDialer::Services{.tickets = &laptop.account.tickets,
                                  .presence = &presence,
                                  .deviceName = [](const QString&) { return QStringLiteral("Desk PC"); },
                                  .clock = &laptop.clock})};
  NoPty laptopPty;
};

}  // namespace quorindal::test
