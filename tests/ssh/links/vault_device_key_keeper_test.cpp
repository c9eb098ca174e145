// This device's own key: made once per device and vault, sealed away from sync, published so
// the other devices can authorise it, and held only while the vault is unlocked.
#include "ssh/links/vault_device_key_keeper.h"

#include "ssh/manager/session_vault_fixture.h"
#include "vault/device_key_item.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const QString kDevice = "0b7f8a52-45a3-4c8e-9f5e-1a2b3c4d5e03";

class VaultDeviceKeyKeeperTest : public SessionVaultTest {
 protected:
  QList<std::shared_ptr<const DeviceKeyItem>> published() const { return vault->allOf<DeviceKeyItem>(); }

  // The keeper reads the id and the name through functions over these members, so a test changes
  // them in place and the next ensure() sees it. They stand before the keeper because they must
  // outlive it.
  std::optional<QString> deviceId = kDevice;
  QString name = "Desk PC";
  Notifier<bool> signedIn{false};
  VaultDeviceKeyKeeper keeper{{.vault = vault.get(),
                               .accountSignedIn = &signedIn,
                               .currentDeviceId = [this] { return deviceId; },
                               .deviceName = [this] { return name; },
                               .clock = &clock}};
};

TEST_F(VaultDeviceKeyKeeperTest, SigningInMakesOneKeyPublishesItAndKeepsItAcrossLocks) {
  signedIn.set(true);
  const SshKeyItemPtr first = runTask(keeper.ensure());  // joins the run the sign-in started
  ASSERT_TRUE(first);
  settle();
  EXPECT_EQ(first->id(), "device-key:" + kDevice);
  EXPECT_EQ(first->label(), "Quorindal Desk PC");
  // The blank in the name becomes a hyphen, so the comment keeps three parts split by blanks:
  // marker, name and device id.
  EXPECT_EQ(first->comment(), "@quorindal Desk-PC " + kDevice);
  EXPECT_TRUE(first->privateKey().contains("OPENSSH PRIVATE KEY"));
  ASSERT_EQ(published().size(), 1);
  EXPECT_EQ(published()[0]->id(), VaultIds::deviceKey(kDevice));
  EXPECT_EQ(published()[0]->publicKey(), first->publicKey());
  const Timestamp stamped = published()[0]->updatedAt();

  lockVault();
  EXPECT_FALSE(keeper.current());
  // The clock moves on so that a second write would carry a later stamp; without this the
  // comparison below would prove nothing.
  clock.advance(std::chrono::minutes(5));
  unlockVault();
  const SshKeyItemPtr again = runTask(keeper.ensure());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->publicKey(), first->publicKey());
  EXPECT_EQ(published()[0]->updatedAt(), stamped);  // nothing written again

  // A new name republishes the same key under it.
  name = "Office";
  // The new name takes effect when ensure() is called, without a new sign-in or unlock.
  const SshKeyItemPtr renamed = runTask(keeper.ensure());
  EXPECT_EQ(renamed->publicKey(), first->publicKey());
  ASSERT_EQ(published().size(), 1);
  EXPECT_EQ(published()[0]->deviceName(), "Office");
}

TEST_F(VaultDeviceKeyKeeperTest, CallsDuringOneRunShareItAndWithoutADeviceIdNothingIsMade) {
  // Both calls start before either is awaited; two separate runs could each make a key. The
  // account is signed out here, so a direct call makes a key without it.
  QCoro::Task<SshKeyItemPtr> one = keeper.ensure();
  QCoro::Task<SshKeyItemPtr> two = keeper.ensure();
  const SshKeyItemPtr a = runTask(std::move(one));
  const SshKeyItemPtr b = runTask(std::move(two));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->publicKey(), b->publicKey());
  EXPECT_EQ(published().size(), 1);

  // An empty id counts as no id. The key published before stays, so the count remains at one.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("")}) {
    deviceId = none;
    EXPECT_FALSE(keeper.deviceId());
    EXPECT_FALSE(runTask(keeper.ensure()));
  }
  EXPECT_EQ(published().size(), 1);
}

}  // namespace
}  // namespace quorindal::test
