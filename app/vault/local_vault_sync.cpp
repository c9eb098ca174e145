// What the sync engine and the account service call on the local vault. None of it calls
// the sync hook: these changes come from synchronisation itself.

#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "core/diagnostics.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"
#include "vault/vault_sealing.h"

#include <QSet>

namespace quorindal {

QCoro::Task<QString> LocalVault::sealEnvelope(QString id, Json map) {
  co_return sealJson(requireKey(), map, SealAad::item(id));
}

QCoro::Task<Json> LocalVault::openEnvelope(QString id, QString blob) {
  co_return openJson(requireKey(), blob, SealAad::item(id));
}

SealedBlob LocalVault::sealRowMap(const QString& id, const Json& map) const {
  return sealJsonToBlob(requireKey(), map, SealAad::item(id));
}

Json LocalVault::openRowMap(const QString& id, const SealedBlob& blob) const {
  return openJson(requireKey(), blob, SealAad::item(id));
}

QCoro::Task<void> LocalVault::commitRows() {
  requireDocument();
  requireKey();
  rebuildCache();
  co_await save();
  bumpRevision();
}

QCoro::Task<void> LocalVault::commitRows(QStringList ids) {
  requireDocument();
  requireKey();
  refreshCached(ids);
  co_await save();
  bumpRevision();
}

QCoro::Task<void> LocalVault::saveDocument() {
  requireDocument();
  co_await save();
}

QCoro::Task<void> LocalVault::adoptKeyMaterial(std::optional<QString> email, std::optional<QString> accountId,
                                               KdfParams kdf, QByteArray salt, QByteArray newKey,
                                               QString wrappedVaultKey) {
  if (newKey.size() != kSealKeyLength) throw VaultException("corrupted", "vault key length");
  if (loadFailure_.value()) {
    zeroBytes(newKey);
    refuseOverDamagedFile();
  }
  if (document_ && document_->boundToOther(accountId, accountId ? std::nullopt : email)) {
    throw VaultException("other_account", "this vault belongs to another account");
  }

  VaultDocument target = document_ ? *document_ : VaultDocument(kdf, QString(), QString());
  // The key the rows are sealed under now. A locked vault does not have it in memory: the new
  // key may still be that key (this vault registered the account), which its rows prove; any
  // other key would leave every row sealed under a key nobody holds.
  QByteArray old;
  if (document_ && isUnlocked()) {
    old = deepCopy(vaultKey_);
  } else if (document_ && keyOpensVault(newKey)) {
    old = deepCopy(newKey);
  }
  const bool hasSealedContent = [this] {
    if (!document_) return false;
    for (const auto& [id, row] : document_->items) {
      if (!row.deleted && row.blob) return true;
    }
    return !document_->localDeviceKeys.isEmpty();
  }();
  if (old.isEmpty() && hasSealedContent) {
    throw VaultException("locked", "unlock the vault before it takes an account's keys");
  }

  try {
    const bool rekey = !old.isEmpty() && !constantTimeEquals(old, newKey);
    QHash<QString, SealedBlob> resealed;
    // Rows that do not open under the old key (damaged, or sealed under a key gone before) stay
    // as they are, kept on this device and never sent: they would block the account's keys for
    // every other record, and no one holding the new key could open them.
    QSet<QString> unopened;
    if (rekey) {
      for (const auto& [id, row] : target.items) {
        if (row.deleted || !row.blob) continue;
        try {
          const Json map = openJson(old, *row.blob, SealAad::item(id));
          resealed.insert(id, sealJsonToBlob(newKey, map, SealAad::item(id)));
        } catch (const SealException&) {
          unopened.insert(id);
        }
      }
      if (!unopened.isEmpty()) {
        diag(QStringLiteral("vault: %1 stored records could not be opened and were left as they are")
                 .arg(unopened.size()));
      }
    }

    // A device secret that opens under neither key stays as it is too, for whoever holds its key:
    // it is never sent, and reading it meanwhile finds nothing.
    InsertionOrderedMap<QString> deviceKeys;
    int unopenedSecrets = 0;
    for (const auto& [id, blob] : target.localDeviceKeys) {
      const QString context = SealAad::deviceKey(id);
      if (rekey && opensUnder(old, blob, context)) {
        QByteArray plain = open(old, blob, context);
        deviceKeys.insert(id, seal(newKey, plain, context));
        zeroBytes(plain);
        continue;
      }
      if (!opensUnder(newKey, blob, context) && (old.isEmpty() || !opensUnder(old, blob, context))) ++unopenedSecrets;
      deviceKeys.insert(id, blob);
    }
    if (unopenedSecrets > 0) {
      diag(QStringLiteral("vault: %1 device secrets could not be opened and were left as they are")
               .arg(unopenedSecrets));
    }
    target.localDeviceKeys = std::move(deviceKeys);

    for (auto& [id, row] : target.items) {
      if (const auto blob = resealed.constFind(id); blob != resealed.constEnd()) row.blob = *blob;
      row.revision = 0;
      row.baseRevision = 0;
      row.dirty = !unopened.contains(id);
    }

    target.kdf = kdf;
    target.kdfSalt = QString::fromLatin1(salt.toBase64());
    target.wrappedVaultKey = wrappedVaultKey;
    // The recovery material wraps the key the rows were sealed under; once that key is
    // replaced it would open an empty-looking vault, so it goes with it.
    if (old.isEmpty() || rekey) {
      target.recoveryWrappedVaultKey.reset();
      target.recoveryAuthKey.reset();
    }
    target.syncCursor = 0;
    target.lastSyncedAt.reset();
    if (accountId) {
      target.accountId = accountId;
      target.accountEmail = email;
    }

    document_ = std::move(target);
    ++documentEpoch_;
    zeroBytes(old);
    keepVaultKey(newKey);
    zeroBytes(newKey);
  } catch (...) {
    zeroBytes(old);
    zeroBytes(newKey);
    throw;
  }

  const QuickUnlockMode mode = co_await quickUnlock_.storedMode();
  if (mode != QuickUnlockMode::off) {
    QByteArray key = deepCopy(vaultKey_);
    try {
      co_await quickUnlock_.enable(key, mode);
    } catch (...) {
      zeroBytes(key);
      throw;
    }
    zeroBytes(key);
  }

  rebuildCache();
  co_await save();
  setStatus(VaultStatus::unlocked);
  bumpRevision();
}

QCoro::Task<void> LocalVault::bindAccount(QString accountId, std::optional<QString> email) {
  if (!document_) co_return;
  if (document_->boundToOther(accountId))
    throw VaultException("other_account", "this vault belongs to another account");
  if (document_->accountId == accountId && (!email || email == document_->accountEmail)) co_return;
  document_->accountId = accountId;
  if (email) document_->accountEmail = email;
  co_await save();
}

QCoro::Task<void> LocalVault::unbindAccount() {
  if (!document_ || !document_->accountId) co_return;
  document_->accountId.reset();
  document_->accountEmail.reset();
  co_await save();
}

QCoro::Task<void> LocalVault::resetSyncState() {
  if (!document_) co_return;
  ++documentEpoch_;
  document_->syncCursor = 0;
  document_->lastSyncedAt.reset();
  for (auto& [id, row] : document_->items) {
    row.revision = 0;
    row.baseRevision = 0;
    row.dirty = !row.deleted;
  }
  co_await save();
}

QCoro::Task<void> LocalVault::wipeDevice() {
  if (autoLockTimer_) autoLockTimer_->cancel();
  autoLockTimer_.reset();
  pausedAt_.reset();
  dropVaultKey();
  cache_.clear();
  co_await store_.wipe();
  try {
    co_await quickUnlock_.disable();
  } catch (const std::exception& error) {
    diag(QStringLiteral("vault: quick-unlock entries not removed: ") + QString::fromUtf8(error.what()));
  }
  document_.reset();
  ++documentEpoch_;
  setStatus(VaultStatus::uninitialized);
  loadFailure_.set(std::nullopt);  // the damaged file went with the wipe
  bumpRevision();
}

}  // namespace quorindal
