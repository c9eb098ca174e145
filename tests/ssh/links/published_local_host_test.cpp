// The published host's housekeeping in a real vault: pins for every path (but not over a pin
// another vault host relies on), the devices group merged on one device only, and the conflict
// copies sync makes folded back.
#include "ssh/links/published_local_host.h"

#include "ssh/manager/session_vault_fixture.h"
#include "vault/device_presence_item.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/known_host_item.h"
#include "vault/live_session_item.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Checks PublishedLocalHost by what it leaves in the vault of the session fixture. The helpers put
// hosts, pins and presence records there, stamped with the fixture's clock; a test then runs one
// operation of published and reads the items back. kOwnDevice is the id published takes for the
// current device, which decides the merge election, and kDesk is the id of the host whose pins and
// conflict copies are handled.
const QString kOwnDevice = "7f000000-0000-4000-8000-000000000001";
const QString kDesk = "d35c0000-0000-4000-8000-000000000001";

class PublishedLocalHostTest : public SessionVaultTest {
 protected:
  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // paths needs at least one entry, because the first one also supplies the host's address.
  HostItemPtr host(const QString& id, const QString& label, QList<HostPath> paths,
                   std::optional<QString> groupId = std::nullopt) {
    auto item = std::make_shared<const HostItem>(id, now(),
                                                 HostItem::Fields{.label = label,
                                                                  .address = paths.first().address(),
                                                                  .paths = paths,
                                                                  .groupId = groupId,
                                                                  .username = QStringLiteral("ana")});
    put(item);
    return item;
  }
  // Pins made here have the type ssh-rsa and a random id, so a test can tell a kept pin from one
  // written for an ed25519 key.
  KnownHostItemPtr pin(const QString& address, const QString& fingerprint) {
    auto item = std::make_shared<const KnownHostItem>(
        VaultIds::random(), now(),
        KnownHostItem::Fields{.address = address, .port = 22, .keyType = "ssh-rsa", .fingerprintSha256 = fingerprint});
    put(item);
    return item;
  }
  // The item id is derived from the device and the fixed host "h", so a second call for the same
  // device addresses the same record with a new state instead of adding another device.
  void presence(const QString& deviceId, bool online, qint64 secondsAgo) {
    put(std::make_shared<const DevicePresenceItem>(
        VaultIds::devicePresence(deviceId, "h"), now(),
        DevicePresenceItem::Fields{
            .hostId = "h", .deviceId = deviceId, .online = online, .lastSeenAt = now().addSecs(-secondsAgo)}));
  }
  // Matches on the address alone and returns the first hit, whatever its port or key type. The
  // tests dereference the result directly, so the pin has to exist.
  std::optional<KnownHostItemPtr> pinAt(const QString& address) const {
    for (const auto& item : vault->allOf<KnownHostItem>()) {
      if (item->address() == address) return item;
    }
    return std::nullopt;
  }

  // vault.get() is read while the fixture is being constructed, so the base class must have made
  // the vault by then.
  PublishedLocalHost published{{.vault = vault.get(),
                                .clock = &clock,
                                .currentDeviceId = [] { return std::optional<QString>(kOwnDevice); },
                                .devicesGroupLabel = "My devices"}};
};

TEST_F(PublishedLocalHostTest, PinsEveryPathButLeavesAPinAnotherHostUses) {
  const QString ed25519 = runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, "")).publicKey();
  // The expected fingerprint is computed from the same public key line that is handed to
  // pinHostKey below.
  const QString fingerprint = SshKeychain::fingerprintOfPublicLine(ed25519);
  // The user confirmed another machine at the same private address on another network.
  host(VaultIds::random(), "nas at the office", {HostPath("", "192.168.1.20")});
  // This address is also the desk's first LAN path, which makes it the contested pin; the address
  // of the stale pin belongs to no other host.
  const KnownHostItemPtr office = pin("192.168.1.20", "SHA256:office");
  const KnownHostItemPtr stale = pin("deskpc.local", "SHA256:old");
  const HostItemPtr desk =
      host(kDesk, "deskpc",
           {HostPath("LAN", "192.168.1.20"), HostPath("LAN", "10.0.0.7"), HostPath("mDNS", "deskpc.local")});

  // The ed25519 key stands second in the list, yet it is the one the pins below carry, so the
  // choice does not go by position.
  runTask(published.pinHostKey(desk, {.username = "ana", .hostKeys = {"ssh-rsa AAAAB3NzaC1yc2E=", ed25519}}));
  EXPECT_EQ((*pinAt("192.168.1.20"))->fingerprintSha256(), "SHA256:office");
  EXPECT_EQ((*pinAt("10.0.0.7"))->fingerprintSha256(), fingerprint);
  EXPECT_EQ((*pinAt("10.0.0.7"))->keyType(), "ssh-ed25519");
  // A changed host key replaces this computer's own pin, which keeps its id and first sighting.
  EXPECT_EQ((*pinAt("deskpc.local"))->fingerprintSha256(), fingerprint);
  EXPECT_EQ((*pinAt("deskpc.local"))->id(), stale->id());
  EXPECT_EQ((*pinAt("deskpc.local"))->firstSeenAt(), stale->firstSeenAt());

  runTask(published.pinHostKey(desk, {.username = "ana", .hostKeys = {}}));
  EXPECT_EQ(vault->allOf<KnownHostItem>().size(), 3);
}

TEST_F(PublishedLocalHostTest, DuplicateDeviceGroupsMergeOnlyOnTheElectedDevice) {
  const QString duplicate = VaultIds::random();
  // This group counts as a duplicate although its label differs from the configured "My devices",
  // so a comparison with that label alone would miss it.
  put(std::make_shared<const GroupItem>(duplicate, now(), GroupItem::Fields{.label = "Mes appareils"}));
  // A member of the duplicate group, so that the merge has a host to move.
  const HostItemPtr laptop = host(VaultIds::random(), "laptop", {HostPath("", "10.0.0.8")}, duplicate);
  EXPECT_TRUE(published.hasDuplicateDevicesGroups());

  // A fresh online device with a smaller id merges; a stale or offline one does not count.
  presence("1b000000-0000-4000-8000-000000000001", true, 10);
  // The id starting with 1b sorts before our own 7f and was seen 10 seconds ago, so that device is
  // elected. devicesGroup() still returns a group here but leaves the duplicate in place.
  ASSERT_TRUE(runTask(published.devicesGroup()));
  EXPECT_TRUE(vault->byId<GroupItem>(duplicate));

  presence("1b000000-0000-4000-8000-000000000001", true, 200);
  // The id 0a is smaller still and was seen just as recently as 1b at first, but it is offline.
  // With 1b now 200 seconds old, neither stands before our own device.
  presence("0a000000-0000-4000-8000-000000000001", false, 10);
  EXPECT_TRUE(published.electedForMerge());
  const GroupItemPtr group = runTask(published.devicesGroup());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->id(), VaultIds::myDevicesGroup());
  EXPECT_EQ(group->color(), GroupColor::graphite);
  EXPECT_FALSE(vault->byId<GroupItem>(duplicate));
  // The host has to move along with the merge, or it would name a group that is gone.
  EXPECT_EQ(vault->byId<HostItem>(laptop->id())->groupId(), VaultIds::myDevicesGroup());
  EXPECT_FALSE(published.hasDuplicateDevicesGroups());
}

TEST_F(PublishedLocalHostTest, AConflictCopyIsFoldedInWithItsSessions) {
  const HostItemPtr desk = host(kDesk, "deskpc", {HostPath("LAN", "192.168.1.20"), HostPath("mDNS", "deskpc.local")});
  const HostItemPtr copy = host(VaultIds::random(), "deskpc (conflict)", {HostPath("LAN", "192.168.1.20")});
  // Shares the copy's label and address but logs in as bob, so it is a host of its own and must
  // survive the folding.
  auto otherUser = std::make_shared<const HostItem>(
      VaultIds::random(), now(),
      HostItem::Fields{.label = "deskpc (conflict)", .address = "192.168.1.20", .username = QStringLiteral("bob")});
  put(otherUser);
  // The first title repeats the copy's label and the second is independent of it. After the
  // folding the first follows the desk's label, "deskpc", while "build logs" stays as it is.
  for (const QString& title : {QString("deskpc (conflict)"), QString("build logs")}) {
    put(std::make_shared<const LiveSessionItem>(
        VaultIds::random(), now(),
        LiveSessionItem::Fields{.hostId = copy->id(), .sessionId = "abcdefghijkl", .title = title}));
  }
  // Unlike the sessions, a presence record of the copy is not moved to the desk but removed, as
  // the last check shows.
  put(std::make_shared<const DevicePresenceItem>(
      VaultIds::random(), now(), DevicePresenceItem::Fields{.hostId = copy->id(), .deviceId = kOwnDevice}));

  runTask(published.absorbConflictCopies(desk));
  EXPECT_FALSE(vault->byId<HostItem>(copy->id()));
  EXPECT_TRUE(vault->byId<HostItem>(otherUser->id()));
  QStringList titles;
  for (const auto& live : vault->allOf<LiveSessionItem>()) {
    EXPECT_EQ(live->hostId(), kDesk);
    titles.append(live->title());
  }
  // Sorted because the order in which the vault lists the sessions is not part of the check.
  titles.sort();
  EXPECT_EQ(titles, (QStringList{"build logs", "deskpc"}));
  EXPECT_TRUE(vault->allOf<DevicePresenceItem>().isEmpty());
}

}  // namespace
}  // namespace quorindal::test
