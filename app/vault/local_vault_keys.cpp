// The local vault's keys and key-like secrets: master password, recovery key, per-device
// secrets, SSH keys and hosts from an OpenSSH configuration.

#include "core/crypto/bytes.h"
#include "core/crypto/recovery_key.h"
#include "core/crypto/seal.h"
#include "core/worker.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"
#include "vault/vault_sealing.h"

#include <QCoroFuture>
#include <QRegularExpression>

namespace quorindal {

// Wraps the vault key under whatever opens it, a master password or a recovery key, and keeps
// key-like records sealed beneath that vault key. A password change replaces only the wrapping, so
// no record is sealed again. Password checks open the stored wrapping and compare the result with
// the key in memory, which is why they need an unlocked vault. Recovery unlocks first, and
// resetMasterPasswordAfterRecovery can then set a new password. Changes go into the shared
// document, then save(), then a revision bump. State is fetched again after a co_await, because
// the vault may be locked or wiped meanwhile.
QCoro::Task<void> LocalVault::rewrapUnderPassword(QString newPassword, std::optional<QByteArray> currentAuthKey,
                                                  PasswordChangeOptions options) {
  requireDocument();
  requireKey();
  const QByteArray salt = randomBytes(16);
  std::optional<MasterKeys> keys;
  try {
    keys.emplace(co_await deriveMasterKeys(salt, newPassword, defaultKdf()));
    // requireKey() runs again here because the vault may have been locked during the derivation.
    const QString wrapped = seal(keys->wrapKey(), requireKey(), SealAad::vaultKey());
    // The hook runs before the document is touched, so if it throws, the old wrapping stays.
    // Without a current auth key, as after recovery, it is skipped.
    if (passwordChangeHook_ && currentAuthKey) {
      const PasswordChangeMaterial material(*currentAuthKey, keys->authKey(), defaultKdf(), salt, wrapped,
                                            std::move(options));
      co_await passwordChangeHook_(material);
    }
    VaultDocument& document = requireDocument();
    const KdfParams previousKdf = document.kdf;
    const QString previousSalt = document.kdfSalt;
    const QString previousWrapped = document.wrappedVaultKey;
    document.kdf = defaultKdf();
    document.kdfSalt = QString::fromLatin1(salt.toBase64());
    document.wrappedVaultKey = wrapped;
    keys->dispose();
    if (currentAuthKey) zeroBytes(*currentAuthKey);
    try {
      co_await save();
    } catch (...) {
      // The file still holds the old wrapping: so must the document, or the next save of any
      // record would write a password the user was told did not take.
      if (document_) {
        // Reached through document_ and not the reference above, since a wipe during the save
        // leaves no document to restore.
        document_->kdf = previousKdf;
        document_->kdfSalt = previousSalt;
        document_->wrappedVaultKey = previousWrapped;
      }
      throw;
    }
    bumpRevision();
  } catch (...) {
    // A failed save arrives here with the keys already disposed, so dispose() has to tolerate a
    // second call.
    if (keys) keys->dispose();
    if (currentAuthKey) zeroBytes(*currentAuthKey);
    throw;
  }
}

// Proves the current password by opening the stored wrapping with it, then leaves the new salt,
// wrapping and save to rewrapUnderPassword.
QCoro::Task<void> LocalVault::changeMasterPassword(QString currentPassword, QString newPassword,
                                                   PasswordChangeOptions options) {
  const VaultDocument& document = requireDocument();
  requireKey();
  // Salt and parameters are copied before the first suspension, so the derivation does not depend
  // on the document staying in place.
  const QByteArray salt = QByteArray::fromBase64(document.kdfSalt.toLatin1());
  const KdfParams kdf = document.kdf;
  std::optional<MasterKeys> keys;
  QByteArray opened;
  try {
    keys.emplace(co_await deriveMasterKeys(salt, currentPassword, kdf));
    opened = openWrappedVaultKey(keys->wrapKey(), requireDocument().wrappedVaultKey, SealAad::vaultKey());
    const bool same = constantTimeEquals(opened, requireKey());
    zeroBytes(opened);
    if (!same) throw VaultException("wrong_password");
    // QByteArray copies share their buffer; a deep copy keeps the auth key usable after the
    // dispose below.
    QByteArray currentAuthKey = deepCopy(keys->authKey());
    keys->dispose();
    co_await rewrapUnderPassword(std::move(newPassword), std::move(currentAuthKey), std::move(options));
  } catch (...) {
    if (keys) keys->dispose();
    zeroBytes(opened);
    throw;
  }
}

// Same proof as changeMasterPassword, but nothing is changed: returning normally means the
// password matches.
QCoro::Task<void> LocalVault::checkMasterPassword(QString password) {
  const VaultDocument& document = requireDocument();
  requireKey();
  const QByteArray salt = QByteArray::fromBase64(document.kdfSalt.toLatin1());
  const KdfParams kdf = document.kdf;
  std::optional<MasterKeys> keys;
  QByteArray opened;
  try {
    keys.emplace(co_await deriveMasterKeys(salt, password, kdf));
    opened = openWrappedVaultKey(keys->wrapKey(), requireDocument().wrappedVaultKey, SealAad::vaultKey());
    const bool same = constantTimeEquals(opened, requireKey());
    // Both secrets are cleared before the result is acted on, so a mismatch leaves no more behind
    // than a match.
    zeroBytes(opened);
    keys->dispose();
    if (!same) throw VaultException("wrong_password");
  } catch (...) {
    if (keys) keys->dispose();
    zeroBytes(opened);
    throw;
  }
}

QCoro::Task<void> LocalVault::unlockWithRecoveryKey(QString recoveryKey) {
  const VaultDocument& document = requireDocument();
  // Checked before the status changes, so a vault without recovery material never shows as
  // unlocking.
  if (!document.recoveryWrappedVaultKey) throw VaultException("corrupted", "no recovery material on this device");
  QByteArray recovery = parseRecoveryKey(recoveryKey);
  QByteArray recoveryWrap;
  QByteArray key;
  setStatus(VaultStatus::unlocking);
  try {
    recoveryWrap = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryWrapLabel));
    zeroBytes(recovery);
    key = openWrappedVaultKey(recoveryWrap, *document.recoveryWrappedVaultKey, SealAad::vaultKeyRecovery());
    zeroBytes(recoveryWrap);
    co_await becomeUnlocked(key);
    zeroBytes(key);
  } catch (...) {
    zeroBytes(recovery);
    zeroBytes(recoveryWrap);
    zeroBytes(key);
    // Only a status still at unlocking is put back; one that has moved on belongs to whoever set
    // it. With the document wiped meanwhile, the vault becomes uninitialized instead of locked.
    if (status_.value() == VaultStatus::unlocking)
      setStatus(document_ ? VaultStatus::locked : VaultStatus::uninitialized);
    throw;
  }
}

QCoro::Task<void> LocalVault::resetMasterPasswordAfterRecovery(QString newPassword) {
  // No auth key is passed because the old password is unknown, so the password change hook does
  // not run. The vault must already be unlocked.
  co_await rewrapUnderPassword(std::move(newPassword), std::nullopt, PasswordChangeOptions{});
}

// Replaces the recovery wrapping, so the previous recovery key no longer opens the saved vault.
// The printable key is returned only once the save has succeeded.
QCoro::Task<QString> LocalVault::rotateRecoveryKey() {
  VaultDocument& document = requireDocument();
  const QByteArray& key = requireKey();
  QByteArray recovery = newRecoveryKey();
  QByteArray recoveryWrap;
  try {
    recoveryWrap = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryWrapLabel));
    const QByteArray recoveryAuth = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryAuthLabel));
    const std::optional<QString> previousWrapped = document.recoveryWrappedVaultKey;
    const std::optional<QString> previousAuth = document.recoveryAuthKey;
    // The references to document and key are used only up to the save, with no suspension in
    // between.
    document.recoveryWrappedVaultKey = seal(recoveryWrap, key, SealAad::vaultKeyRecovery());
    document.recoveryAuthKey = QString::fromLatin1(recoveryAuth.toBase64());
    zeroBytes(recoveryWrap);
    try {
      co_await save();
    } catch (...) {
      // The old key still opens the file; a later save must not replace it with a key nobody saw.
      if (document_) {
        document_->recoveryWrappedVaultKey = previousWrapped;
        document_->recoveryAuthKey = previousAuth;
      }
      throw;
    }
    bumpRevision();
    const QString printed = formatRecoveryKey(recovery);
    zeroBytes(recovery);
    co_return printed;
  } catch (...) {
    zeroBytes(recovery);
    zeroBytes(recoveryWrap);
    throw;
  }
}

// --- per-device secrets

QCoro::Task<std::optional<Json>> LocalVault::readLocalDeviceKey(QString id) {
  // A locked or absent vault reads as having no secret, where writeLocalDeviceKey throws.
  if (!document_ || !isUnlocked()) co_return std::nullopt;
  const QString* blob = document_->localDeviceKeys.find(id);
  if (!blob) co_return std::nullopt;
  try {
    co_return openJson(vaultKey_, *blob, SealAad::deviceKey(id));
  } catch (const SealException&) {
    // A blob sealed under another key counts as absent. adoptKeyMaterial can leave such blobs in
    // place.
    co_return std::nullopt;
  }
}

QCoro::Task<void> LocalVault::writeLocalDeviceKey(QString id, Json map) {
  VaultDocument& document = requireDocument();
  const QByteArray& key = requireKey();
  // The id is part of the sealing context, so a blob has to be opened under the id it was written
  // with.
  document.localDeviceKeys.insert(id, sealJson(key, map, SealAad::deviceKey(id)));
  co_await save();
}

// --- SSH keys and OpenSSH configuration

QString sshKeyComment(const QString& label) {
  static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
  static const QRegularExpression disallowed(QStringLiteral("[^A-Za-z0-9._@-]"));
  QString comment = label.trimmed();
  // White space becomes hyphens before other characters are dropped, or words would run together:
  // " Work laptop (home) " gives "Work-laptop-home" before the suffix.
  comment.replace(whiteSpace, QStringLiteral("-"));
  comment.remove(disallowed);
  // A label made up only of disallowed characters, such as "***", is empty by now.
  if (comment.isEmpty()) comment = QStringLiteral("key");
  return comment + QStringLiteral("@quorindal");
}

QCoro::Task<SshKeyItemPtr> LocalVault::generateSshKey(SshKeyAlgorithm algorithm, QString label) {
  requireKey();
  const SshKeyMaterial material = co_await SshKeychain::generate(algorithm, sshKeyComment(label));
  const QString id = VaultIds::random();
  // The item keeps the label as typed; only the key's comment uses the reduced form.
  co_await upsert(material.toItem(id, Timestamp::fromDateTime(clock_.now()), label, deviceName_));
  co_return byId<SshKeyItem>(id);
}

QCoro::Task<SshKeyItemPtr> LocalVault::importSshKey(QString privateKeyText, QString label,
                                                    std::optional<QString> passphrase) {
  requireKey();
  std::optional<SshKeyMaterial> material;
  try {
    // Opening an encrypted key can take seconds of derivation: never on this thread.
    const QString comment = sshKeyComment(label);
    // The lambda captures copies and not this, so the worker never touches vault state.
    QFuture<std::optional<SshKeyMaterial>> opening = runOnWorker<std::optional<SshKeyMaterial>>(
        [comment, privateKeyText, passphrase] { return SshKeychain::importKey(comment, privateKeyText, passphrase); });
    material = co_await opening;
  } catch (const SshKeyImportException& error) {
    // Import errors keep their code, so callers handle one exception type; a missing detail
    // becomes an empty string.
    throw VaultException(error.code(), error.detail().value_or(QString()));
  }
  const QString id = VaultIds::random();
  co_await upsert(material->toItem(id, Timestamp::fromDateTime(clock_.now()), label));
  co_return byId<SshKeyItem>(id);
}

SshConfigExport LocalVault::exportSshConfig() const {
  requireKey();
  // The codec gets a lookup by id, so it can resolve the identities that hosts refer to.
  return SshConfigCodec::exportHosts(allOf<HostItem>(), [this](const QString& id) { return byId<IdentityItem>(id); });
}

QCoro::Task<int> LocalVault::importSshConfig(QString text) {
  requireKey();
  const QList<ParsedSshHost> parsed = SshConfigCodec::import(text);
  const QList<HostItemPtr> existing = allOf<HostItem>();
  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  QList<VaultItemPtr> added;
  for (const ParsedSshHost& entry : parsed) {
    // An entry without a host name is reached by its alias: "Host web" alone gives the address
    // "web".
    const QString address = entry.hostName.value_or(entry.alias);
    const QString user = entry.user.value_or(QString());
    const bool known = std::any_of(existing.begin(), existing.end(), [&](const HostItemPtr& host) {
      return host->address() == address && host->port() == entry.port && host->username().value_or(QString()) == user;
    });
    if (!known) added.append(entry.toHostItem(VaultIds::random(), now));
  }
  co_await putAll(added);
  // Counts the hosts added, not the entries parsed; zero means everything was already known or the
  // text held no hosts.
  co_return int(added.size());
}

}  // namespace quorindal
