#pragma once

// The vault of this device: one document in vault.json, every record sealed under a 32-byte
// vault key that is itself wrapped under the master password and under the recovery key.
// While unlocked it keeps the decrypted records in memory and answers every read from there;
// each change seals one record and rewrites the whole document.

#include "core/clock.h"
#include "core/crypto/kdf.h"
#include "core/json.h"
#include "vault/host_path.h"
#include "vault/insertion_ordered_map.h"
#include "vault/quick_unlock_store.h"
#include "vault/ssh_config_codec.h"
#include "vault/vault_document.h"
#include "vault/vault_repository.h"
#include "vault/vault_store.h"

#include <QByteArray>
#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

// What became of an unlock with a raw vault key (quick unlock).
enum class KeyUnlockOutcome {
  unlocked,
  noKey,     // no key, or not 32 bytes: nothing was tried
  wrongKey,  // the key opens nothing in this vault; it was refused and the vault stays locked
};

class LocalVault final : public VaultRepository {
 public:
  using SyncHook = std::function<void(bool immediate)>;
  using IdRenameHook = std::function<void(const QMap<QString, QString>& oldToNew)>;
  using PasswordChangeHook = std::function<QCoro::Task<void>(const PasswordChangeMaterial&)>;

  LocalVault(QString deviceName, QuickUnlockStore& quickUnlock, QString unlockPrompt, VaultStore& store, Clock& clock);
  ~LocalVault() override;
  LocalVault(const LocalVault&) = delete;
  LocalVault& operator=(const LocalVault&) = delete;

  // Loads the document: locked with one, uninitialized without. A failing load reaches the
  // caller and is kept in loadFailure(): the vault then stays uninitialized and refuses to
  // create or adopt a document, so the damaged file is never written over.
  QCoro::Task<void> init();
  // Why the existing vault file could not be read (never its content); none when it was.
  const Notifier<std::optional<QString>>& loadFailure() const { return loadFailure_; }
  // Renames the damaged vault file to a name beside it and loads again, so that a new vault can
  // be made; returns the file's new path. Without a load failure nothing moves (empty path).
  QCoro::Task<QString> setDamagedFileAside();

  // --- VaultRepository
  const Notifier<VaultStatus>& status() const override { return status_; }
  const Notifier<qint64>& revision() const override { return revision_; }
  QCoro::Task<QString> create(QString password) override;
  QCoro::Task<void> unlock(QString password) override;
  QCoro::Task<void> unlockWithRecoveryKey(QString recoveryKey) override;
  QCoro::Task<void> resetMasterPasswordAfterRecovery(QString newPassword) override;
  QCoro::Task<void> changeMasterPassword(QString currentPassword, QString newPassword,
                                         PasswordChangeOptions options = {}) override;
  QCoro::Task<QString> rotateRecoveryKey() override;
  // Throws "locked" without a vault or while locked, and "wrong_password" when `password` does
  // not open this vault's key; changes nothing.
  QCoro::Task<void> checkMasterPassword(QString password);
  QCoro::Task<bool> unlockWithBiometrics() override;
  QCoro::Task<bool> unlockAutomatically() override;
  QCoro::Task<QuickUnlockInfo> quickUnlockInfo() override;
  QCoro::Task<bool> setQuickUnlockMode(QuickUnlockMode mode) override;
  QCoro::Task<QByteArray> exportEncrypted(QString passphrase) override;
  QCoro::Task<int> importEncrypted(QByteArray bytes, QString passphrase) override;
  QCoro::Task<void> lock() override;
  QList<VaultItemPtr> all(std::optional<VaultItemType> type = std::nullopt) const override;
  VaultItemPtr byId(VaultItemType type, const QString& id) const override;
  using VaultRepository::byId;
  QCoro::Task<void> upsert(VaultItemPtr item) override;
  QCoro::Task<void> remove(QString id) override;
  QString newId() const override;
  SettingsItemPtr settings() const override;
  SshConfigExport exportSshConfig() const override;
  QCoro::Task<int> importSshConfig(QString text) override;
  QCoro::Task<SshKeyItemPtr> generateSshKey(SshKeyAlgorithm algorithm, QString label) override;
  QCoro::Task<SshKeyItemPtr> importSshKey(QString privateKeyText, QString label,
                                          std::optional<QString> passphrase) override;

  bool isUnlocked() const { return status_.value() == VaultStatus::unlocked; }
  const QString& deviceName() const { return deviceName_; }
  const QString& unlockPrompt() const { return unlockPrompt_; }
  // The language changed: later quick unlocks show this prompt.
  void setUnlockPrompt(QString prompt) { unlockPrompt_ = std::move(prompt); }
  QuickUnlockStore& quickUnlockStore() { return quickUnlock_; }

  // --- Quick unlock
  // Becomes unlocked with a vault key read from elsewhere (the keychain), but only after the
  // key proved itself by opening something this vault sealed: a stale key is refused instead
  // of showing an empty vault and later sealing records nobody else can open. A vault with
  // nothing sealed cannot prove any key, so it refuses them all. Already unlocked: unlocked.
  QCoro::Task<KeyUnlockOutcome> unlockWithVaultKey(QByteArray key);
  // The same, with the status unlocking while `readKey` runs (a keychain read behind a prompt).
  using KeyReader = std::function<QCoro::Task<std::optional<QByteArray>>()>;
  QCoro::Task<KeyUnlockOutcome> unlockWithKeyFrom(KeyReader readKey);
  // True when `key` opens at least one sealed record or device secret of the document.
  bool keyOpensVault(const QByteArray& key) const;
  // Removes the quick-unlock keychain entries, ignoring failures (sign-out).
  QCoro::Task<void> forgetQuickUnlock();

  // --- Imports
  // Seals every record as given (its updatedAt kept), then saves once, counts one revision and
  // schedules a synchronisation. Nothing happens for an empty list.
  QCoro::Task<void> putAll(QList<VaultItemPtr> items);

  // --- Device-local host state (works while locked; never sealed or synchronised)
  QCoro::Task<void> touchHost(QString hostId, std::optional<QDateTime> connectedAt, std::optional<HostPath> path);
  std::optional<HostPath> lastPathOf(const QString& hostId) const;

  // --- Auto-lock, driven by the engine's pause and resume hooks
  void onAppPaused();
  void onAppResumed();
  int autoLockMinutes() const;

  // --- Per-device secrets (never synchronised)
  QCoro::Task<std::optional<Json>> readLocalDeviceKey(QString id);
  QCoro::Task<void> writeLocalDeviceKey(QString id, Json map);

  // --- Synchronisation (the sync engine and the account service)
  // The document the sync engine changes in place; null without one.
  VaultDocument* document() { return document_ ? &*document_ : nullptr; }
  const VaultDocument* document() const { return document_ ? &*document_ : nullptr; }
  // Changes whenever the document is replaced, wiped, locked or has its sync state reset: a
  // sync that waited compares it to know the rows it holds are still the ones it started with.
  quint64 documentEpoch() const { return documentEpoch_; }
  QCoro::Task<QString> sealEnvelope(QString id, Json map);
  QCoro::Task<Json> openEnvelope(QString id, QString blob);
  // The same without a wait, for merges that must not let an edit in between. Both throw
  // VaultException "locked" without the key; opening throws SealException for a bad blob.
  SealedBlob sealRowMap(const QString& id, const Json& map) const;
  Json openRowMap(const QString& id, const SealedBlob& blob) const;
  // The rows' changes reach the records, then the document is saved: every row, or only the
  // rows named (added, changed or removed ones).
  QCoro::Task<void> commitRows();
  QCoro::Task<void> commitRows(QStringList ids);
  QCoro::Task<void> saveDocument();
  // Moves the vault onto an account's key material. A locked vault whose records do not open
  // under `newKey` is refused with "locked": unlock it first, so that its records are re-sealed.
  QCoro::Task<void> adoptKeyMaterial(std::optional<QString> email, std::optional<QString> accountId, KdfParams kdf,
                                     QByteArray salt, QByteArray newKey, QString wrappedVaultKey);
  QCoro::Task<void> bindAccount(QString accountId, std::optional<QString> email);
  QCoro::Task<void> unbindAccount();
  QCoro::Task<void> resetSyncState();
  QCoro::Task<void> wipeDevice();

  void setSyncHook(SyncHook hook) { syncHook_ = std::move(hook); }
  void setIdRenameHook(IdRenameHook hook) { idRenameHook_ = std::move(hook); }
  void setPasswordChangeHook(PasswordChangeHook hook) { passwordChangeHook_ = std::move(hook); }

  // The parameters of every new master-password derivation.
  static KdfParams defaultKdf() { return KdfParams::forMasterPassword(); }

 private:
  // Turns a quick unlock's outcome into its answer; a stored key that opened nothing is removed.
  QCoro::Task<bool> settleQuickUnlock(KeyUnlockOutcome outcome);

  VaultDocument& requireDocument();
  // Throws "corrupted" while a damaged vault file sits where a new document would go.
  void refuseOverDamagedFile() const;
  const QByteArray& requireKey() const;
  void setStatus(VaultStatus status) { status_.set(status); }
  void bumpRevision() { revision_.set(revision_.value() + 1); }
  void keepVaultKey(const QByteArray& key);
  void dropVaultKey();
  void callSyncHook();
  QCoro::Task<void> save();

  // The stored rows with their sealed bytes read from the vault file into memory, read on the
  // pool while the key is derived or read from the keychain: opening them then only decrypts.
  struct ReadRows;
  std::shared_ptr<ReadRows> startReadingRows() const;
  // Opens the records under `key` from the rows `read` read (read now without it), and shows
  // the vault unlocked.
  QCoro::Task<void> becomeUnlocked(QByteArray key, std::shared_ptr<ReadRows> read = nullptr);
  // unlockWithVaultKey, opening the rows from what `read` read when they are still listed so.
  QCoro::Task<KeyUnlockOutcome> unlockWithVaultKey(QByteArray key, std::shared_ptr<ReadRows> read);
  // Opens every stored record again; gives the ids of the old form among those that opened.
  // Rows `read` still holds as the document does are opened from what it read.
  QStringList rebuildCache(ReadRows* read = nullptr);
  // The records of these rows only, opened again from their sealed content.
  void refreshCached(const QStringList& ids);
  QCoro::Task<bool> migrateLegacyIds(QStringList legacy);
  // Seals and stores a record as it is, without saving, stamping or counting.
  void put(const VaultItemPtr& item);
  SealedBlob sealRow(const VaultItem& item) const;
  void putSealed(const VaultItemPtr& item, SealedBlob blob);
  VaultItemPtr withLocalState(VaultItemPtr item) const;
  void forgetLocalState(const QString& id);
  void lockNow();

  QCoro::Task<void> rewrapUnderPassword(QString newPassword, std::optional<QByteArray> currentAuthKey,
                                        PasswordChangeOptions options);

  QString deviceName_;
  QuickUnlockStore& quickUnlock_;
  QString unlockPrompt_;
  VaultStore& store_;
  Clock& clock_;

  Notifier<VaultStatus> status_{VaultStatus::uninitialized};
  Notifier<qint64> revision_{0};
  Notifier<std::optional<QString>> loadFailure_;
  std::optional<VaultDocument> document_;
  quint64 documentEpoch_ = 0;
  QByteArray vaultKey_;  // empty while locked
  InsertionOrderedMap<VaultItemPtr> cache_;
  ScheduledCallHandle autoLockTimer_;
  std::optional<QDateTime> pausedAt_;

  SyncHook syncHook_;
  IdRenameHook idRenameHook_;
  PasswordChangeHook passwordChangeHook_;
};

// The comment written into generated and imported SSH keys: the label tidied to letters,
// digits, ".", "_", "-" and "@" ("key" when nothing is left), then "@quorindal".
QString sshKeyComment(const QString& label);

}  // namespace quorindal
