// Quick unlock and the encrypted export file, as operations of the local vault.

#include "core/crypto/bytes.h"
#include "core/diagnostics.h"
#include "vault/encrypted_vault_export.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

#include <QHash>

namespace quorindal {

namespace {

constexpr qsizetype kVaultKeyLength = 32;

}  // namespace

QCoro::Task<QuickUnlockInfo> LocalVault::quickUnlockInfo() {
  const QuickUnlockInfo info = co_await quickUnlock_.info();
  co_return info;
}

QCoro::Task<bool> LocalVault::setQuickUnlockMode(QuickUnlockMode mode) {
  requireKey();
  SettingsItemPtr current = settings();
  if (!current) {
    current = std::make_shared<const SettingsItem>(VaultIds::kSettingsId, Timestamp::fromDateTime(clock_.now()));
  }
  // The settings upsert stores or removes the keychain entries.
  QCoro::Task<void> saving = upsert(current->copyWith(mode));
  co_await saving;
  if (mode == QuickUnlockMode::off) co_return true;

  // Read the key back the way a later unlock will, so a keychain that accepts entries but
  // cannot give them back never leaves a mode that does not work.
  std::optional<QByteArray> readBack;
  try {
    if (mode == QuickUnlockMode::automatic) {
      readBack = co_await quickUnlock_.readWithoutPrompt();
    } else {
      readBack = co_await quickUnlock_.read(unlockPrompt_);
    }
  } catch (const std::exception& error) {
    diag(QStringLiteral("quick unlock: the stored key cannot be read back: ") + QString::fromUtf8(error.what()));
  }
  const bool tookEffect =
      readBack && readBack->size() == kVaultKeyLength && isUnlocked() && constantTimeEquals(*readBack, vaultKey_);
  if (readBack) zeroBytes(*readBack);
  if (tookEffect) co_return true;
  if (isUnlocked()) {
    QCoro::Task<void> turningOff = upsert(current->copyWith(QuickUnlockMode::off));
    co_await turningOff;
  } else {
    co_await forgetQuickUnlock();
  }
  co_return false;
}

QCoro::Task<bool> LocalVault::unlockWithBiometrics() {
  requireDocument();
  if (isUnlocked()) co_return true;
  const bool enabled = co_await quickUnlock_.isEnabled();
  if (!enabled) co_return false;
  // The reader only starts the store's read; it is no coroutine itself, so its capture is safe.
  // Tasks are held in named locals: g++ 12 mishandles temporaries that live across co_await.
  KeyReader reader = [this] { return quickUnlock_.read(unlockPrompt_); };
  QCoro::Task<KeyUnlockOutcome> unlocking = unlockWithKeyFrom(std::move(reader));
  const KeyUnlockOutcome outcome = co_await unlocking;
  QCoro::Task<bool> settling = settleQuickUnlock(outcome);
  const bool unlocked = co_await settling;
  co_return unlocked;
}

QCoro::Task<bool> LocalVault::unlockAutomatically() {
  requireDocument();
  if (isUnlocked()) co_return true;
  std::optional<QByteArray> key;
  // The keychain read takes a while (a call to its service): the rows are read meanwhile.
  std::shared_ptr<ReadRows> read = startReadingRows();
  try {
    key = co_await quickUnlock_.readWithoutPrompt();
  } catch (const std::exception&) {
    read.reset();  // not kept while the caller holds this task
    co_return false;
  }
  if (!key || key->size() != kVaultKeyLength) {
    if (key) zeroBytes(*key);
    read.reset();
    co_return false;
  }
  QCoro::Task<KeyUnlockOutcome> unlocking = unlockWithVaultKey(std::move(*key), std::move(read));
  const KeyUnlockOutcome outcome = co_await unlocking;
  QCoro::Task<bool> settling = settleQuickUnlock(outcome);
  const bool unlocked = co_await settling;
  co_return unlocked;
}

QCoro::Task<bool> LocalVault::settleQuickUnlock(KeyUnlockOutcome outcome) {
  if (outcome == KeyUnlockOutcome::unlocked) co_return true;
  if (outcome == KeyUnlockOutcome::wrongKey) {
    // A key from before a key change (or from another vault): it can never open this one,
    // and unlocking with it would show an empty vault and seal new records under it.
    diag(QStringLiteral("quick unlock: the stored key does not open this vault; it was removed"));
    co_await forgetQuickUnlock();
  }
  co_return false;
}

QCoro::Task<void> LocalVault::forgetQuickUnlock() {
  try {
    co_await quickUnlock_.disable();
  } catch (const std::exception& error) {
    diag(QStringLiteral("quick unlock: the keychain entries could not be removed: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<QByteArray> LocalVault::exportEncrypted(QString passphrase) {
  requireKey();
  QCoro::Task<QByteArray> writing = EncryptedVaultExport::write(all(), std::move(passphrase));
  QByteArray bytes = co_await writing;
  co_return bytes;
}

QCoro::Task<int> LocalVault::importEncrypted(QByteArray bytes, QString passphrase) {
  requireKey();
  QCoro::Task<QList<VaultItemPtr>> reading = EncryptedVaultExport::read(std::move(bytes), std::move(passphrase));
  const QList<VaultItemPtr> imported = co_await reading;
  // The vault may have been locked while the key was derived.
  requireKey();

  // Compared record by record, in file order, against the vault as this import changes it.
  QHash<QString, Timestamp> newest;
  for (const auto& [id, item] : cache_) newest.insert(id, item->updatedAt());
  QList<VaultItemPtr> taken;
  for (const VaultItemPtr& item : imported) {
    const auto existing = newest.constFind(item->id());
    if (existing != newest.constEnd() && !(*existing < item->updatedAt())) continue;
    newest.insert(item->id(), item->updatedAt());
    taken.append(item);
  }
  co_await putAll(taken);
  co_return int(taken.size());
}

}  // namespace quorindal
