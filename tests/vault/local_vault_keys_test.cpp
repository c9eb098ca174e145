#include "local_vault_fixture.h"

#include "core/crypto/bytes.h"
#include "core/crypto/recovery_key.h"
#include "core/crypto/seal.h"

#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

struct HookCall {
  QByteArray currentAuthKey;
  QByteArray authKey;
  KdfParams kdf;
  QByteArray kdfSalt;
  QString wrappedVaultKey;
  bool revokeOthers = false;
  std::optional<QString> totp;
};

// Records what the account service would send; fails when told to.
struct PasswordHook {
  QList<HookCall> calls;
  bool fail = false;

  QCoro::Task<void> forward(const PasswordChangeMaterial& material) {
    calls.append({deepCopy(material.currentAuthKey()), deepCopy(material.authKey()), material.kdf(), material.kdfSalt(),
                  material.wrappedVaultKey(), material.options().revokeOtherDevices, material.options().totp});
    if (fail) throw std::runtime_error("server refused the change");
    co_return;
  }
};

QByteArray authKeyFor(const QString& password, const QByteArray& salt, const KdfParams& kdf) {
  MasterKeys keys = runTask(deriveMasterKeys(salt, password, kdf));
  return deepCopy(keys.authKey());
}

}  // namespace

TEST_F(LocalVaultTest, PasswordChangeSwitchesPasswordsAndKeepsRecordsAndRecovery) {
  const QString recovery = runTask(vault->create(kPassword));
  runTask(vault->upsert(host("web")));
  // An older vault with stronger-than-default parameters is moved to the defaults.
  VaultDocument document = readDocument();
  const QByteArray oldSalt = randomBytes(16);
  const KdfParams older{"argon2id", 65536, 3, 1};
  {
    MasterKeys keys = runTask(deriveMasterKeys(oldSalt, kPassword, older));
    document.kdf = older;
    document.kdfSalt = QString::fromLatin1(oldSalt.toBase64());
    document.wrappedVaultKey = seal(keys.wrapKey(), vaultKey(), SealAad::vaultKey());
  }
  writeDocument(document);
  restart();
  runTask(vault->unlock(kPassword));

  PasswordHook hook;
  vault->setPasswordChangeHook([&hook](const PasswordChangeMaterial& material) { return hook.forward(material); });
  const qint64 revision = vault->revision().value();
  runTask(vault->changeMasterPassword(kPassword, "new password", {.revokeOtherDevices = false, .totp = "123456"}));
  EXPECT_EQ(vault->revision().value(), revision + 1);

  ASSERT_EQ(hook.calls.size(), 1);
  const HookCall& call = hook.calls.first();
  const VaultDocument changed = readDocument();
  EXPECT_EQ(call.currentAuthKey, authKeyFor(kPassword, oldSalt, older));
  EXPECT_EQ(call.authKey, authKeyFor("new password", call.kdfSalt, LocalVault::defaultKdf()));
  EXPECT_EQ(call.kdf, LocalVault::defaultKdf());
  EXPECT_EQ(call.kdfSalt.size(), 16);
  EXPECT_EQ(call.wrappedVaultKey, changed.wrappedVaultKey);
  EXPECT_FALSE(call.revokeOthers);
  EXPECT_EQ(call.totp, "123456");
  EXPECT_EQ(changed.kdf, (KdfParams{"argon2id", 19456, 2, 1}));
  EXPECT_EQ(changed.recoveryWrappedVaultKey, document.recoveryWrappedVaultKey);

  restart();
  EXPECT_EQ(vaultError(vault->unlock(kPassword)).code(), "wrong_password");
  runTask(vault->unlock("new password"));
  EXPECT_EQ(vault->all().size(), 1);
  restart();
  runTask(vault->unlockWithRecoveryKey(recovery));
  EXPECT_EQ(vault->all().size(), 1);
}

TEST_F(LocalVaultTest, PasswordChangeFailuresKeepTheOldPassword) {
  runTask(vault->create(kPassword));
  PasswordHook hook;
  vault->setPasswordChangeHook([&hook](const PasswordChangeMaterial& material) { return hook.forward(material); });

  EXPECT_EQ(vaultError(vault->changeMasterPassword("wrong", "new password")).code(), "wrong_password");
  EXPECT_TRUE(hook.calls.isEmpty());

  hook.fail = true;
  EXPECT_THROW(runTask(vault->changeMasterPassword(kPassword, "new password")), std::runtime_error);
  EXPECT_EQ(hook.calls.size(), 1);
  EXPECT_TRUE(hook.calls.first().revokeOthers);
  EXPECT_TRUE(vault->isUnlocked());
  restart();
  runTask(vault->unlock(kPassword));
  EXPECT_TRUE(vault->isUnlocked());
}

TEST_F(LocalVaultTest, RecoveryUnlockThenResetNeverCallsTheHook) {
  const QString recovery = runTask(vault->create(kPassword));
  runTask(vault->upsert(host("web")));
  PasswordHook hook;
  vault->setPasswordChangeHook([&hook](const PasswordChangeMaterial& material) { return hook.forward(material); });
  runTask(vault->lock());

  runTask(vault->unlockWithRecoveryKey(recovery.toLower()));
  EXPECT_EQ(vault->all().size(), 1);
  runTask(vault->resetMasterPasswordAfterRecovery("after recovery"));
  EXPECT_TRUE(hook.calls.isEmpty());
  restart();
  EXPECT_EQ(vaultError(vault->unlock(kPassword)).code(), "wrong_password");
  runTask(vault->unlock("after recovery"));
}

TEST_F(LocalVaultTest, RecoveryKeyFailures) {
  runTask(vault->create(kPassword));
  runTask(vault->lock());
  QList<VaultStatus> seen;
  QObject::connect(&vault->status(), &NotifierSignals::changed,
                   [this, &seen] { seen.append(vault->status().value()); });

  EXPECT_THROW(runTask(vault->unlockWithRecoveryKey(QString(51, 'A'))), RecoveryKeyFormatException);
  EXPECT_TRUE(seen.isEmpty());
  EXPECT_EQ(vaultError(vault->unlockWithRecoveryKey(formatRecoveryKey(newRecoveryKey()))).code(), "wrong_password");
  EXPECT_EQ(seen, QList<VaultStatus>({VaultStatus::unlocking, VaultStatus::locked}));

  VaultDocument document = readDocument();
  document.recoveryWrappedVaultKey.reset();
  writeDocument(document);
  restart();
  const VaultException none = vaultError(vault->unlockWithRecoveryKey(formatRecoveryKey(newRecoveryKey())));
  EXPECT_EQ(none.code(), "corrupted");
  EXPECT_EQ(none.message(), "no recovery material on this device");
}

TEST_F(LocalVaultTest, RotatedRecoveryKeyReplacesTheOldOne) {
  const QString first = runTask(vault->create(kPassword));
  const qint64 revision = vault->revision().value();
  const QString second = runTask(vault->rotateRecoveryKey());
  EXPECT_EQ(second.size(), 64);
  EXPECT_NE(second, first);
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_NE(readDocument().recoveryAuthKey, std::nullopt);

  restart();
  EXPECT_EQ(vaultError(vault->unlockWithRecoveryKey(first)).code(), "wrong_password");
  runTask(vault->unlockWithRecoveryKey(second));
  EXPECT_TRUE(vault->isUnlocked());
  // The auth key the account service sends for recovery derives from the printed key.
  const QByteArray r = parseRecoveryKey(second);
  EXPECT_EQ(readDocument().recoveryAuthKey,
            QString::fromLatin1(hkdfSha256(r, QString::fromLatin1(kHkdfRecoveryAuthLabel)).toBase64()));
}

TEST_F(LocalVaultTest, DeviceSecretsAreSealedUnderTheirOwnContextAndNeverCounted) {
  runTask(vault->create(kPassword));
  const Json secret{{"private_key", "PEM"}, {"comment", "device"}};
  const qint64 revision = vault->revision().value();
  runTask(vault->writeLocalDeviceKey("device-1", secret));
  EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-1")), secret);
  EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-2")), std::nullopt);
  EXPECT_EQ(vault->revision().value(), revision);

  const QString blob = *readDocument().localDeviceKeys.find("device-1");
  const QByteArray key = vaultKey();
  EXPECT_EQ(openJson(key, blob, SealAad::deviceKey("device-1")), secret);
  EXPECT_THROW(openJson(key, blob, SealAad::item("device-1")), SealException);
  EXPECT_TRUE(readDocument().items.isEmpty());

  runTask(vault->lock());
  EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-1")), std::nullopt);
  EXPECT_EQ(vaultError(vault->writeLocalDeviceKey("device-1", secret)).code(), "locked");

  // An entry sealed under another key reads as none.
  VaultDocument document = readDocument();
  document.localDeviceKeys.insert("device-3", sealJson(randomBytes(32), secret, SealAad::deviceKey("device-3")));
  writeDocument(document);
  restart();
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-3")), std::nullopt);
  EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-1")), secret);
}

TEST(SshKeyComment, TidiesTheLabel) {
  struct Case {
    QString label;
    QString comment;
  };
  const Case cases[] = {
      {"  Deploy key (prod) ", "Deploy-key-prod@quorindal"},
      {"   ", "key@quorindal"},
      {QStringLiteral("ops+ci \u00e9"), "opsci-@quorindal"},
      {"me@laptop_2.local", "me@laptop_2.local@quorindal"},
      {"a\t\n b", "a-b@quorindal"},
  };
  for (const Case& c : cases) EXPECT_EQ(sshKeyComment(c.label), c.comment) << c.label.toStdString();
}

TEST_F(LocalVaultTest, GeneratedAndImportedKeysBecomeRecords) {
  runTask(vault->create(kPassword));
  const SshKeyItemPtr generated = runTask(vault->generateSshKey(SshKeyAlgorithm::ed25519, " Deploy key "));
  ASSERT_NE(generated, nullptr);
  EXPECT_EQ(generated->label(), " Deploy key ");
  EXPECT_EQ(generated->comment(), "Deploy-key@quorindal");
  EXPECT_EQ(generated->createdOnDevice(), "test-mac");
  EXPECT_TRUE(generated->publicKey().startsWith("ssh-ed25519 "));
  EXPECT_TRUE(generated->publicKey().endsWith(" Deploy-key@quorindal"));
  EXPECT_EQ(vault->byId<SshKeyItem>(generated->id()), generated);

  // An encrypted key made by ssh-keygen.
  const QString path = dir.filePath("id_test");
  QProcess keygen;
  keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-N", "secret", "-C", "", "-f", path});
  ASSERT_TRUE(keygen.waitForFinished(20000));
  ASSERT_EQ(keygen.exitCode(), 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString pem = QString::fromLatin1(file.readAll());

  const SshKeyItemPtr imported = runTask(vault->importSshKey(pem, "ci", QString("secret")));
  EXPECT_EQ(imported->privateKey(), pem);
  EXPECT_EQ(imported->passphrase(), "secret");
  EXPECT_EQ(imported->comment(), "ci@quorindal");
  EXPECT_EQ(imported->createdOnDevice(), std::nullopt);
  EXPECT_EQ(imported->algorithm(), SshKeyAlgorithm::ed25519);

  struct Case {
    QString text;
    std::optional<QString> passphrase;
    const char* code;
  };
  const Case failures[] = {
      {pem, std::nullopt, "passphrase_required"},
      {pem, QString("not it"), "wrong_passphrase"},
      {"-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n", std::nullopt, "invalid_key"},
  };
  for (const Case& c : failures) {
    EXPECT_EQ(vaultError(vault->importSshKey(c.text, "x", c.passphrase)).code(), c.code);
  }
  EXPECT_EQ(vault->all(VaultItemType::sshKey).size(), 2);

  runTask(vault->lock());
  EXPECT_EQ(vaultError(vault->generateSshKey(SshKeyAlgorithm::ed25519, "x")).code(), "locked");
}

// Opening an encrypted key costs seconds of derivation at most; the event loop runs meanwhile.
TEST_F(LocalVaultTest, AnEncryptedKeyIsOpenedOffTheEventLoop) {
  runTask(vault->create(kPassword));
  const QString path = dir.filePath("slow_key");
  QProcess keygen;
  keygen.start("ssh-keygen", {"-q", "-t", "ed25519", "-a", "64", "-N", "secret", "-C", "", "-f", path});
  ASSERT_TRUE(keygen.waitForFinished(60000));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString pem = QString::fromLatin1(file.readAll());

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(1);
  auto importing = vault->importSshKey(pem, "slow", QString("secret"));
  EXPECT_FALSE(importing.isReady()) << "the key was opened on the caller's thread";
  const SshKeyItemPtr imported = runTask(std::move(importing), std::chrono::seconds(60));
  EXPECT_GT(ticks, 0);
  EXPECT_EQ(imported->algorithm(), SshKeyAlgorithm::ed25519);
}

TEST_F(LocalVaultTest, ConfigImportSkipsHostsAlreadyInTheVault) {
  runTask(vault->create(kPassword));
  runTask(vault->upsert(std::make_shared<const HostItem>(
      vault->newId(), Timestamp::epoch(),
      HostItem::Fields{.label = "web", .address = "web.example", .port = 22, .username = "deploy"})));
  int syncCalls = 0;
  vault->setSyncHook([&syncCalls](bool) { ++syncCalls; });
  const qint64 revision = vault->revision().value();

  const QString text =
      "Host *\n    User nobody\n"
      "Host web\n    HostName web.example\n    User deploy\n"  // already there
      "Host web-alt\n    HostName web.example\n    Port 2222\n    User deploy\n"
      "Host web-nouser\n    HostName web.example\n"  // no user against "deploy"
      "Host db\n    HostName db.example\n"
      "Host db\n    HostName db.example\n";  // repeated: both taken
  EXPECT_EQ(runTask(vault->importSshConfig(text)), 4);
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_EQ(syncCalls, 1);
  EXPECT_EQ(vault->all(VaultItemType::host).size(), 5);
  EXPECT_EQ(readDocument().items.size(), 5);

  EXPECT_EQ(runTask(vault->importSshConfig(text)), 0);
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_EQ(syncCalls, 1);
}

TEST_F(LocalVaultTest, ConfigExportResolvesIdentitiesAndNamesTheHostsItLeavesOut) {
  runTask(vault->create(kPassword));
  const QString identityId = vault->newId();
  runTask(vault->upsert(std::make_shared<const IdentityItem>(identityId, Timestamp::epoch(),
                                                             IdentityItem::Fields{.label = "ops", .username = "ops"})));
  runTask(vault->upsert(std::make_shared<const HostItem>(
      vault->newId(), Timestamp::epoch(), HostItem::Fields{.label = "web", .address = "w", .identityId = identityId})));
  const HostItemPtr injected = host("evil", "10.0.0.1\nProxyCommand touch /tmp/owned");
  runTask(vault->upsert(injected));

  const SshConfigExport exported = vault->exportSshConfig();
  EXPECT_TRUE(exported.text.contains("Host web\n    HostName w\n    User ops\n"));
  EXPECT_FALSE(exported.text.contains("ProxyCommand"));
  ASSERT_EQ(exported.skipped.size(), 1);
  EXPECT_EQ(exported.skipped.first()->id(), injected->id());
  runTask(vault->lock());
  EXPECT_THROW(vault->exportSshConfig(), VaultException);
}
