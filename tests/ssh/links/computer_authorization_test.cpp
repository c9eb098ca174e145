// Who may log in to this computer: device lines that follow the account's device list, a
// chosen key's line, and what revoking takes away, on a real authorized_keys in a temporary
// home and a real vault.
#include "ssh/links/computer_authorization.h"

#include "core/invalid_argument_error.h"
#include "ssh/local/system_local_share.h"
#include "ssh/manager/session_vault_fixture.h"
#include "vault/device_key_item.h"
#include "vault/device_key_lines.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace quorindal::test {
namespace {

const QString kDeviceA = "0b7f8a52-45a3-4c8e-9f5e-1a2b3c4d5e01";
const QString kDeviceB = "0b7f8a52-45a3-4c8e-9f5e-1a2b3c4d5e02";
const QString kThisDevice = "0b7f8a52-45a3-4c8e-9f5e-1a2b3c4d5e03";
// Neither this line nor the next carries the "@quorindal" marker, so no operation of the class may
// touch them.
const QString kUserLine = "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQC7 ana@laptop";
const QString kLinkLine =
    "expiry-time=\"20990101\",restrict,pty ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIMxAJT4lKE1VtTDnGdQ2XbGJ0/vNmHqFRIjRnRAtJPnB "
    "quorindal-link:l1";

// Hands out whatever the test put in it. ensure() creates nothing, so a null `key` stays null,
// which is how a test plays a device without a key.
struct FixedKeeper : DeviceKeyKeeper {
  SshKeyItemPtr key;
  std::optional<QString> id;
  SshKeyItemPtr current() const override { return key; }
  std::optional<QString> deviceId() const override { return id; }
  QCoro::Task<SshKeyItemPtr> ensure() override { co_return SshKeyItemPtr(key); }
};

QString newPublicKey(const QString& comment) {
  return runTask(SshKeychain::generate(SshKeyAlgorithm::ed25519, comment)).publicKey();
}

// Wires the class under test to a temporary home, the base fixture's vault and a fixed device key.
// `authorization` is the last member because its initializer calls services(), which takes the
// addresses of the share, the keeper and the sign-in flag. The constructor body fills the keeper
// only afterwards; that works since the services hold a pointer to it.
class ComputerAuthorizationTest : public SessionVaultTest {
 protected:
  ComputerAuthorizationTest() {
    keeper.id = kThisDevice;
    keeper.key = std::make_shared<const SshKeyItem>(
        "device-key:" + kThisDevice, now(),
        SshKeyItem::Fields{.publicKey = newPublicKey("desk"),
                           .comment = DeviceKeyLines::comment("Desk PC", kThisDevice)});
    // This device's key is also put in the vault, next to those of the other devices, as it would
    // be once published.
    publishDeviceKey(kThisDevice, "Desk PC", keeper.key->publicKey());
  }

  Timestamp now() const { return Timestamp::fromDateTime(clock.now()); }

  // The device list is read from `accountDevices` at each call, so a test can set it after the
  // fixture is built.
  ComputerAuthorization::Services services() {
    return {.share = &share,
            .vault = vault.get(),
            .deviceKeys = &keeper,
            .accountSignedIn = &signedIn,
            .listActiveDevices = [this]() -> QCoro::Task<QStringList> { co_return accountDevices; },
            .deviceName = [] { return QStringLiteral("Desk PC"); },
            .localHostId = [] { return QStringLiteral("5e0d7c61-4d0f-5b6e-9a57-3c1f0e2d9a11"); }};
  }

  // As sync delivers another device's published key.
  QString publishDeviceKey(const QString& deviceId, const QString& name, const QString& publicKey) {
    put(std::make_shared<const DeviceKeyItem>(
        VaultIds::deviceKey(deviceId), now(),
        DeviceKeyItem::Fields{
            .deviceId = deviceId, .deviceName = name, .publicKey = publicKey, .fingerprintSha256 = "SHA256:x"}));
    // Returns the part of the key that the expected lines place between the options and the
    // marker, for finding its line later. The optional is dereferenced unchecked, so pass a
    // well-formed key.
    return *ComputerAuthorization::safePrefix(publicKey);
  }

  SshKeyItemPtr vaultKey(const QString& label, const QString& publicKey, std::optional<QString> comment = {}) {
    auto key = std::make_shared<const SshKeyItem>(
        VaultIds::random(), now(), SshKeyItem::Fields{.label = label, .publicKey = publicKey, .comment = comment});
    put(key);
    return key;
  }

  QString keysPath() const { return dir.root() + "/.ssh/authorized_keys"; }
  // Replaces the whole file. A failed open ends only this helper, not the test that called it.
  void writeKeys(const QStringList& lines) {
    QDir().mkpath(dir.root() + "/.ssh");
    QFile file(keysPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join('\n') + '\n').toUtf8());
  }
  // A missing file reads as no lines, so tests can compare contents before anything has been
  // written.
  QStringList keyLines() const {
    QFile file(keysPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // The lines holding `prefix`.
  QStringList linesWith(const QString& prefix) const { return keyLines().filter(prefix); }

  SystemLocalShare share{{.home = dir.root(), .username = "ana"}};
  FixedKeeper keeper;
  Notifier<bool> signedIn{true};
  QStringList accountDevices;
  ComputerAuthorization authorization{services()};
};

TEST_F(ComputerAuthorizationTest, DeviceLinesFollowTheAccountsDevicesAndLeaveOtherLinesAlone) {
  writeKeys({kUserLine, kLinkLine});
  const QString a = publishDeviceKey(kDeviceA, "Laptop", newPublicKey("a"));
  const QString b = publishDeviceKey(kDeviceB, "Phone  \tof Ana", newPublicKey("b"));
  accountDevices = {kDeviceA, kDeviceB, kThisDevice};

  runTask(authorization.authorizeDevices());
  const QString own = *ComputerAuthorization::safePrefix(keeper.key->publicKey());
  EXPECT_EQ(linesWith(own),
            QStringList{ComputerAuthorization::kOptions + " " + own + " @quorindal Desk-PC " + kThisDevice});
  EXPECT_EQ(linesWith(a), QStringList{ComputerAuthorization::kOptions + " " + a + " @quorindal Laptop " + kDeviceA});
  // The run of two spaces and a tab becomes a single hyphen. The name thus stays one word, and the
  // device id remains the last word of the line.
  EXPECT_EQ(linesWith(b),
            QStringList{ComputerAuthorization::kOptions + " " + b + " @quorindal Phone-of-Ana " + kDeviceB});
  EXPECT_EQ(authorization.lastActiveDevices(), (QSet<QString>{kDeviceA, kDeviceB, kThisDevice}));
  EXPECT_TRUE(runTask(authorization.shareOf(nullptr)).deviceMode);

  // B leaves the account, A gets a new key.
  const QString a2 = publishDeviceKey(kDeviceA, "Laptop", newPublicKey("a2"));
  // The set is passed in directly here, while authorizeDevices() above took it from
  // `accountDevices`.
  runTask(authorization.reconcile({kDeviceA, kThisDevice}));
  EXPECT_TRUE(linesWith(b).isEmpty());
  // A is still in the set, but its published key is now a2, so the line with the former key has to
  // go as well.
  EXPECT_TRUE(linesWith(a).isEmpty());
  EXPECT_EQ(linesWith(a2).size(), 1);
  EXPECT_EQ(linesWith(own).size(), 1);
  EXPECT_EQ(keyLines().filter(kUserLine).size(), 1);
  EXPECT_EQ(keyLines().filter(kLinkLine).size(), 1);

  // A set without this device is not this device's to act on.
  runTask(authorization.reconcile({kDeviceA}));
  EXPECT_EQ(linesWith(own).size(), 1);
}

TEST_F(ComputerAuthorizationTest, ADeviceWhoseIdWouldNotReadBackGetsNoLine) {
  // Such a line could never be replaced or revoked: no device id is found in it again.
  const QString odd = publishDeviceKey("0B7F8A52-45A3-4C8E-9F5E-1A2B3C4D5E09", "Odd", newPublicKey("odd"));
  const QString plain = publishDeviceKey("tablet", "Tablet", newPublicKey("tablet"));
  // This device is in the set because a set without it is not acted on, and the missing lines
  // would then prove nothing.
  runTask(authorization.reconcile({"0B7F8A52-45A3-4C8E-9F5E-1A2B3C4D5E09", "tablet", kThisDevice}));
  EXPECT_TRUE(linesWith(odd).isEmpty());
  EXPECT_TRUE(linesWith(plain).isEmpty());
}

TEST_F(ComputerAuthorizationTest, AChosenKeyGetsOneRestrictedLineAndAKeyTextThatIsNoKeyWritesNothing) {
  writeKeys({kUserLine});
  const SshKeyItemPtr key = vaultKey("ops", newPublicKey("ops@laptop"));
  runTask(authorization.authorizeKey(key));
  // The repeat must not add a second line for the same key.
  runTask(authorization.authorizeKey(key));
  const QString prefix = *ComputerAuthorization::safePrefix(key->publicKey());
  EXPECT_EQ(linesWith(prefix),
            QStringList{ComputerAuthorization::kOptions + " " + prefix + " @quorindal " + share.hostname()});

  const QString other = newPublicKey("x");
  // The first text would put a second line, without any options, into the file; the second has a
  // key type but no key data.
  const QString badTexts[] = {other + "\nssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIEvil evil", "ssh-ed25519", "not a key"};
  for (const QString& text : badTexts) {
    const QStringList before = keyLines();
    try {
      runTask(authorization.authorizeKey(vaultKey("bad", text)));
      ADD_FAILURE() << text.toStdString();
    } catch (const InvalidArgumentError& error) {
      EXPECT_EQ(error.message(), "not an authorized_keys line");
    }
    EXPECT_EQ(keyLines(), before) << text.toStdString();
  }
}

TEST_F(ComputerAuthorizationTest, RevokeTakesOnlyTheLinesThisSystemWrote) {
  const SshKeyItemPtr chosen = vaultKey("ops", newPublicKey("ops@laptop"));
  const SshKeyItemPtr userKey = vaultKey("mine", newPublicKey("ana@laptop"));
  const QString userOwnLine = userKey->publicKey();  // written by hand before sharing
  // This key is in no vault record, so the line can be recognised only by its marker and device
  // id.
  const QString departed =
      "restrict " + *ComputerAuthorization::safePrefix(newPublicKey("gone")) + " @quorindal Old-phone " + kDeviceB;
  const QString ownLine = DeviceKeyLines::line(keeper.key->publicKey(), *keeper.key->comment());
  writeKeys({kUserLine, kLinkLine, userOwnLine, departed, ownLine});
  runTask(authorization.authorizeKey(chosen));
  // Five lines written by hand plus the one for the chosen key.
  ASSERT_EQ(keyLines().size(), 6);

  HostItem host("h", now(), HostItem::Fields{.label = "desk", .sshKeyId = chosen->id()});
  runTask(authorization.revoke(&host));
  // Of the six lines, three go: the departed device's, this device's own and the chosen key's.
  EXPECT_EQ(keyLines(), (QStringList{kUserLine, kLinkLine, userOwnLine}));

  // The user's own line for the host's key stays too.
  HostItem userHost("h", now(), HostItem::Fields{.label = "desk", .sshKeyId = userKey->id()});
  // The host names a key that does have a line, but that line lacks the marker, so revoking leaves
  // it in place.
  runTask(authorization.revoke(&userHost));
  EXPECT_EQ(keyLines(), (QStringList{kUserLine, kLinkLine, userOwnLine}));
  EXPECT_FALSE(runTask(authorization.shareOf(&host)).shared);
  EXPECT_EQ(runTask(authorization.shareOf(&userHost)).keyId, userKey->id());
}

TEST_F(ComputerAuthorizationTest, TheLegacyKeyCountsAsDeviceModeUntilAReconciliationReplacesIt) {
  // The line written below has the same form as the one authorizeKey() writes for a chosen key;
  // what sets this key apart here is its label, "Quorindal" and the host name.
  const SshKeyItemPtr legacy = vaultKey("Quorindal " + share.hostname(), newPublicKey("old"));
  const QString legacyPrefix = *ComputerAuthorization::safePrefix(legacy->publicKey());
  writeKeys({ComputerAuthorization::kOptions + " " + legacyPrefix + " @quorindal " + share.hostname()});
  const QString hostId = services().localHostId();
  put(std::make_shared<const HostItem>(
      hostId, now(), HostItem::Fields{.label = "desk", .address = "10.0.0.5", .sshKeyId = legacy->id()}));

  const auto host = vault->byId<HostItem>(hostId);
  EXPECT_EQ(runTask(authorization.shareOf(host.get())),
            (ComputerAuthorization::Share{.deviceMode = true, .keyId = legacy->id(), .shared = true}));

  runTask(authorization.reconcile({kThisDevice}));
  EXPECT_TRUE(linesWith(legacyPrefix).isEmpty());
  EXPECT_EQ(linesWith(*ComputerAuthorization::safePrefix(keeper.key->publicKey())).size(), 1);
  // The host is fetched again because `host` still points to the record read before the
  // reconciliation. Its key reference must go together with the line.
  EXPECT_FALSE(vault->byId<HostItem>(hostId)->sshKeyId());
}

TEST_F(ComputerAuthorizationTest, WithoutADeviceKeyAuthorisingTheDevicesIsLockedAndThePreviewSaysSo) {
  // `authorization` already exists but sees the change, as it holds a pointer to the keeper.
  keeper.key = nullptr;
  keeper.id.reset();
  try {
    runTask(authorization.authorizeDevices());
    ADD_FAILURE();
  } catch (const VaultException& error) {
    EXPECT_EQ(error.code(), "locked");
  }
  // The preview still works without a key: it shows placeholders for the key and the id, and the
  // device name in its hyphenated form.
  EXPECT_EQ(authorization.linePreview(nullptr),
            ComputerAuthorization::kOptions + " ssh-ed25519 <new key> @quorindal Desk-PC <device>");
  // The refused call must not have left a line behind, and neither may the preview.
  EXPECT_TRUE(keyLines().isEmpty());
}

}  // namespace
}  // namespace quorindal::test
