// Sharing this computer: a refresh publishes it as a vault host with its paths, in the devices
// group, with its host key pinned, authorises the devices with remote access on, and beats a
// presence record; this computer's SSH server is the real sshd fixture, authorized_keys a real
// file in a temporary home, this device's key the real keeper's.
#include "ssh/links/vault_local_host_publisher.h"

#include "ssh/links/vault_device_key_keeper.h"
#include "ssh/local/system_local_share.h"
#include "ssh/manager/session_vault_fixture.h"
#include "support/test_pty_spawner.h"
#include "support/test_ssh_server.h"
#include "vault/device_key_lines.h"
#include "vault/device_presence_item.h"
#include "vault/known_host_item.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

const QString kThisDevice = "0b7f8a52-45a3-4c8e-9f5e-1a2b3c4d5e03";

class VaultLocalHostPublisherTest : public SessionVaultTest {
 protected:
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // A publisher whose SSH server answers on `port`, its host key in `hostKeyFile`.
  std::unique_ptr<VaultLocalHostPublisher> publisher(int port, const QString& hostKeyFile = {},
                                                     PtySpawner* spawner = nullptr) {
    SystemLocalShare* share =
        shares
            .emplace_back(std::make_unique<SystemLocalShare>(SystemLocalDevice::Options{
                .home = dir.root(), .username = "ana", .sshPort = port, .hostKeyPaths = {hostKeyFile}}))
            .get();
    return std::make_unique<VaultLocalHostPublisher>(VaultLocalHostPublisher::Services{
        .share = share,
        .device = &share->device(),
        .vault = vault.get(),
        .spawner = spawner ? spawner : &spawner_,
        .deviceKeys = &keeper,
        .accountSignedIn = &signedIn,
        .listActiveDevices = []() -> QCoro::Task<QStringList> { co_return QStringList{kThisDevice}; },
        .currentDeviceId = [] { return std::optional<QString>(kThisDevice); },
        .deviceName = [] { return QStringLiteral("Desk PC"); },
        .clock = &clock});
  }

  QList<std::shared_ptr<const DevicePresenceItem>> beats() const { return vault->allOf<DevicePresenceItem>(); }

  TestPtySpawner spawner_{testUserShell(dir.root())};
  std::vector<std::unique_ptr<SystemLocalShare>> shares;  // one per publisher, outliving it
  Notifier<bool> signedIn{true};
  VaultDeviceKeyKeeper keeper{{.vault = vault.get(),
                               .accountSignedIn = &signedIn,
                               .currentDeviceId = [] { return std::optional<QString>(kThisDevice); },
                               .deviceName = [] { return QStringLiteral("Desk PC"); },
                               .clock = &clock}};
};

TEST_F(VaultLocalHostPublisherTest, ARefreshPublishesPinsAuthorisesAndBeats) {
  TestSshServer sshd;
  const QString hostKeyFile = dir.root() + "/ssh_host_ed25519_key.pub";
  {
    QFile file(hostKeyFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sshd.hostPublicKey().toUtf8() + "\n");
  }
  auto published = publisher(sshd.port(), hostKeyFile);
  runTask(published->setRemoteAccess(true));
  settle();

  const LocalShareInfo info = published->info();
  EXPECT_EQ(info.state, LocalShareState::shared);
  EXPECT_EQ(info.hostId, published->localHostId());
  EXPECT_EQ(published->sshdPort(), sshd.port());
  const HostItemPtr host = vault->byId<HostItem>(published->localHostId());
  ASSERT_TRUE(host);
  EXPECT_EQ(host->groupId(), VaultIds::myDevicesGroup());
  EXPECT_EQ(host->username(), "ana");
  QStringList labels;
  for (const HostPath& path : host->paths()) labels.append(path.label());
  EXPECT_EQ(labels.filter("LAN").size(), labels.size() - 2);
  EXPECT_EQ(labels.mid(labels.size() - 2), (QStringList{"mDNS", "Relais"}));
  EXPECT_EQ(host->paths().last().address(), "relay:" + kThisDevice);
  // Every path leads to the port the server answered on.
  EXPECT_EQ(host->port(), sshd.port());
  for (const HostPath& path : host->paths()) EXPECT_EQ(path.port(), sshd.port()) << path.address().toStdString();
  for (const HostPath& path : host->accessPaths()) {
    int pins = 0;
    for (const auto& pin : vault->allOf<KnownHostItem>()) {
      if (pin->address() != path.address() || pin->port() != path.port()) continue;
      ++pins;
      EXPECT_EQ(pin->keyType(), "ssh-ed25519");
      EXPECT_EQ(pin->fingerprintSha256(), sshd.hostKeyFingerprint());
    }
    EXPECT_EQ(pins, 1) << path.address().toStdString();
  }

  QFile keys(dir.root() + "/.ssh/authorized_keys");
  ASSERT_TRUE(keys.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(keys.readAll()).contains("@quorindal Desk-PC " + kThisDevice));

  // One beat, online; asked again within 30 s it writes nothing, the minute's tick does.
  ASSERT_EQ(beats().size(), 1);
  EXPECT_TRUE(beats()[0]->online());
  const Timestamp first = beats()[0]->lastSeenAt();
  clock.advance(20s);
  published->resumePresence();
  settle();
  EXPECT_EQ(beats()[0]->lastSeenAt(), first);
  clock.advance(40s);
  settle();
  EXPECT_GT(beats()[0]->lastSeenAt(), first);

  runTask(published->goOffline());
  EXPECT_FALSE(beats()[0]->online());
  const Timestamp offline = beats()[0]->lastSeenAt();
  clock.advance(120s);
  settle();
  EXPECT_EQ(beats()[0]->lastSeenAt(), offline);  // no timer after going offline
}

TEST_F(VaultLocalHostPublisherTest, WithoutTerminalsALockedVaultOrNoServerNothingIsPublished) {
  NoPty noPty;
  auto unsupported = publisher(1, {}, &noPty);
  runTask(unsupported->refresh());
  EXPECT_EQ(unsupported->info(), LocalShareInfo{});

  // A port where nothing listens: taken and let go again.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const int closedPort = probe.serverPort();
  probe.close();
  auto offline = publisher(closedPort);
  runTask(offline->refresh());
  EXPECT_EQ(offline->info().state, LocalShareState::sshdOff);
  EXPECT_EQ(offline->sshdPort(), std::nullopt);
  EXPECT_FALSE(offline->info().hostId);

  lockVault();
  runTask(offline->refresh());
  EXPECT_EQ(offline->info().state, LocalShareState::notShared);
  EXPECT_FALSE(offline->info().hostId);
  EXPECT_FALSE(vault->byId<HostItem>(offline->localHostId()));
  EXPECT_THROW(runTask(offline->authorize(std::nullopt)), VaultException);
}

}  // namespace
}  // namespace quorindal::test
