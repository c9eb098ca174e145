#include "vault/local_vault.h"

#include "core/crypto/bytes.h"
#include "core/crypto/recovery_key.h"
#include "core/crypto/seal.h"
#include "core/diagnostics.h"
#include "core/error_type_name.h"
#include "core/keychain_store.h"
#include "core/owner_only.h"
#include "core/sealed_blob_file.h"
#include "vault/vault_exception.h"
#include "vault/vault_id_migration.h"
#include "vault/vault_ids.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_item_copies.h"
#include "vault/vault_item_wipe.h"
#include "vault/vault_items.h"
#include "vault/vault_sealing.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <exception>
#include <numeric>
#include <vector>

namespace quorindal {

namespace {

// Removes the quick-unlock entries. Where there is no keychain nothing can be kept in it, so off
// is what it already is: every settings change turns it off again, and failing there failed each.
QCoro::Task<void> disableQuickUnlock(QuickUnlockStore& store) {
  try {
    co_await store.disable();
  } catch (const KeychainException& error) {
    if (error.code() != QStringLiteral("unavailable")) throw;
    diag(QStringLiteral("quick unlock: no keychain to clear: ") + QString::fromUtf8(error.what()));
  }
}

}  // namespace

LocalVault::LocalVault(QString deviceName, QuickUnlockStore& quickUnlock, QString unlockPrompt, VaultStore& store,
                       Clock& clock)
    : deviceName_(std::move(deviceName)),
      quickUnlock_(quickUnlock),
      unlockPrompt_(std::move(unlockPrompt)),
      store_(store),
      clock_(clock) {}

LocalVault::~LocalVault() {
  if (autoLockTimer_) autoLockTimer_->cancel();
  dropVaultKey();
}

namespace {

// A reason fit for logs and screens: parser messages may quote bytes of the file, so they
// are summed up instead.
QString loadFailureReason(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Json::exception&) {
    return QStringLiteral("not valid JSON");
  } catch (const VaultFormatException& error) {
    return error.message();
  } catch (const FileSystemException& error) {
    return error.message();
  } catch (const std::exception& error) {
    return errorTypeName(error);
  } catch (...) {
    // Not a known failure: the generic reason below.
  }
  return QStringLiteral("unknown failure");
}

}  // namespace

QCoro::Task<void> LocalVault::init() {
  std::optional<VaultDocument> loaded;
  try {
    loaded = co_await store_.load();
  } catch (...) {
    loadFailure_.set(loadFailureReason(std::current_exception()));
    document_.reset();
    ++documentEpoch_;
    setStatus(VaultStatus::uninitialized);
    throw;
  }
  loadFailure_.set(std::nullopt);
  document_ = std::move(loaded);
  ++documentEpoch_;
  setStatus(document_ ? VaultStatus::locked : VaultStatus::uninitialized);
}

QCoro::Task<QString> LocalVault::setDamagedFileAside() {
  if (!loadFailure_.value()) co_return QString();
  QCoro::Task<QString> moving = store_.setAside();
  const QString movedTo = co_await std::move(moving);
  QCoro::Task<void> loading = init();
  co_await std::move(loading);
  co_return movedTo;
}

// --- small helpers

VaultDocument& LocalVault::requireDocument() {
  if (!document_) throw VaultException("locked", "vault not created");
  return *document_;
}

void LocalVault::refuseOverDamagedFile() const {
  if (loadFailure_.value()) throw VaultException("corrupted", "the vault file on this device is damaged");
}

const QByteArray& LocalVault::requireKey() const {
  if (vaultKey_.isEmpty()) throw VaultException("locked");
  return vaultKey_;
}

void LocalVault::keepVaultKey(const QByteArray& key) {
  dropVaultKey();
  vaultKey_ = deepCopy(key);
}

void LocalVault::dropVaultKey() {
  zeroBytes(vaultKey_);
  vaultKey_.clear();
}

void LocalVault::callSyncHook() {
  if (syncHook_) syncHook_(false);
}

QCoro::Task<void> LocalVault::save() {
  QCoro::Task<SavedBlobs> saving = store_.save(requireDocument());
  const SavedBlobs saved = co_await std::move(saving);
  // Rows that still hold what was written keep only its place in the new file. Others changed
  // meanwhile (or the document went) and keep their own.
  if (!document_) co_return;
  for (const SavedBlob& blob : saved) {
    StoredItem* row = document_->items.find(blob.id);
    if (row && row->blob && row->blob->sameAs(blob.given)) row->blob = blob.written;
  }
}

namespace {

struct SealedRow {
  QString id;
  SealedBlob blob;
};

struct OpenedRow {
  VaultItemPtr item;  // null when the row was skipped
  std::exception_ptr failure;
  bool legacyId = false;  // an opened record under an id of the old form, told on the opening thread
};

OpenedRow openRow(const QByteArray& key, const SealedRow& row) {
  try {
    return {decodeRow(key, row.id, row.blob), nullptr, !VaultIds::isUuid(row.id)};
  } catch (const VaultException&) {
    return {nullptr, nullptr};
  } catch (...) {
    return {nullptr, std::current_exception()};
  }
}

// Below this many rows, handing them to other threads costs more than it saves.
constexpr qsizetype kParallelOpenThreshold = 256;

// Opens the rows, on every core at once when there are many: they are independent sealed values.
// Each row is opened into its own slot: no result is handed over in order under a lock, where a
// thread that a busy machine holds back stalls the others. The call returns before the event loop runs again, so
// nothing changes the rows meanwhile.
QList<OpenedRow> openRows(const QByteArray& key, const QList<SealedRow>& rows) {
  QList<OpenedRow> opened(rows.size());
  if (rows.size() < kParallelOpenThreshold) {
    for (qsizetype i = 0; i < rows.size(); ++i) opened[i] = openRow(key, rows[i]);
    return opened;
  }
  std::vector<qsizetype> indices(std::size_t(rows.size()));
  std::iota(indices.begin(), indices.end(), qsizetype(0));
  OpenedRow* into = opened.data();  // detached once, here: the threads write distinct slots
  QtConcurrent::blockingMap(indices, [&key, &rows, into](qsizetype i) { into[i] = openRow(key, rows[i]); });
  return opened;
}

// Rows a chunk of reading takes: about a read-ahead buffer of the file each, and enough chunks
// to keep every core busy.
constexpr qsizetype kReadChunk = 256;

// Reads the sealed bytes of rows kept only as their place in the vault file into memory. A row
// whose text cannot be read (the file changed) stays as it is: opening it tells, as it would have.
void readIntoMemory(SealedRow* rows, qsizetype count) {
  const SealedBlobFile::ReadAhead readingAhead;  // the rows stand in the file in this order
  for (qsizetype i = 0; i < count; ++i) {
    if (!rows[i].blob.isInFile()) continue;
    try {
      if (std::optional<QByteArray> sealed = rows[i].blob.bytes()) rows[i].blob = SealedBlob::fromBytes(*sealed);
    } catch (const FileSystemException&) {
      // Left in the file: opening reads it again.
    }
  }
}

}  // namespace

struct LocalVault::ReadRows {
  QList<SealedRow> rows;          // in the document's order, every live row with a blob
  QList<SealedBlob> listed;       // each row's blob as the document held it when listed
  std::vector<qsizetype> chunks;  // where each chunk of rows starts
  QFuture<void> done;
};

std::shared_ptr<LocalVault::ReadRows> LocalVault::startReadingRows() const {
  if (!document_) return nullptr;
  auto read = std::make_shared<ReadRows>();
  read->rows.reserve(document_->items.size());
  read->listed.reserve(document_->items.size());
  for (const auto& [id, row] : document_->items) {
    if (row.deleted || !row.blob) continue;
    read->rows.append({id, *row.blob});
    read->listed.append(*row.blob);
  }
  for (qsizetype at = 0; at < read->rows.size(); at += kReadChunk) read->chunks.push_back(at);
  SealedRow* rows = read->rows.data();  // detached once, here: the chunks write distinct rows
  const qsizetype count = read->rows.size();
  // The chunks hold the rows until they are done, also when the unlock no longer waits for them.
  read->done = QtConcurrent::map(read->chunks, [read, rows, count](qsizetype start) {
    readIntoMemory(rows + start, std::min(kReadChunk, count - start));
  });
  return read;
}

// --- create, unlock, lock

QCoro::Task<QString> LocalVault::create(QString password) {
  if (document_) throw VaultException("corrupted", "vault already exists");
  refuseOverDamagedFile();
  const QByteArray salt = randomBytes(16);
  QByteArray newKey = randomBytes(32);
  QByteArray recovery;
  QByteArray recoveryWrap;
  std::optional<MasterKeys> keys;
  try {
    keys.emplace(co_await deriveMasterKeys(salt, password, defaultKdf()));
    // Another create may have finished while the key was derived.
    if (document_) throw VaultException("corrupted", "vault already exists");
    recovery = newRecoveryKey();
    const QString wrapped = seal(keys->wrapKey(), newKey, SealAad::vaultKey());
    recoveryWrap = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryWrapLabel));
    const QByteArray recoveryAuth = hkdfSha256(recovery, QString::fromLatin1(kHkdfRecoveryAuthLabel));
    const QString recoveryWrapped = seal(recoveryWrap, newKey, SealAad::vaultKeyRecovery());
    zeroBytes(recoveryWrap);

    VaultDocument document(defaultKdf(), QString::fromLatin1(salt.toBase64()), wrapped);
    document.recoveryWrappedVaultKey = recoveryWrapped;
    document.recoveryAuthKey = QString::fromLatin1(recoveryAuth.toBase64());
    document_ = std::move(document);
    ++documentEpoch_;
    keepVaultKey(newKey);
    cache_.clear();
    try {
      co_await save();
    } catch (...) {
      // Nothing reached the disk: leave no half-made vault behind, so create can be retried.
      document_.reset();
      ++documentEpoch_;
      dropVaultKey();
      throw;
    }
    setStatus(VaultStatus::unlocked);
    bumpRevision();
    const QString printed = formatRecoveryKey(recovery);
    keys->dispose();
    zeroBytes(recovery);
    zeroBytes(newKey);
    co_return printed;
  } catch (...) {
    if (keys) keys->dispose();
    zeroBytes(recovery);
    zeroBytes(recoveryWrap);
    zeroBytes(newKey);
    throw;
  }
}

QCoro::Task<void> LocalVault::unlock(QString password) {
  const VaultDocument& document = requireDocument();
  if (isUnlocked()) co_return;
  const QByteArray salt = QByteArray::fromBase64(document.kdfSalt.toLatin1());
  const KdfParams kdf = document.kdf;
  setStatus(VaultStatus::unlocking);
  std::optional<MasterKeys> keys;
  QByteArray key;
  try {
    QCoro::Task<MasterKeys> deriving = deriveMasterKeys(salt, password, kdf);
    // The key derivation takes one core: the others read the rows meanwhile.
    std::shared_ptr<ReadRows> read = startReadingRows();
    keys.emplace(co_await std::move(deriving));
    key = openWrappedVaultKey(keys->wrapKey(), requireDocument().wrappedVaultKey, SealAad::vaultKey());
    keys->dispose();
    co_await becomeUnlocked(key, std::move(read));
    zeroBytes(key);
  } catch (...) {
    if (keys) keys->dispose();
    zeroBytes(key);
    if (status_.value() == VaultStatus::unlocking)
      setStatus(document_ ? VaultStatus::locked : VaultStatus::uninitialized);
    throw;
  }
}

QCoro::Task<void> LocalVault::becomeUnlocked(QByteArray key, std::shared_ptr<ReadRows> read) {
  // Read in chunks then opened, the rows cost less than read one by one as each is opened.
  if (!read) read = startReadingRows();
  if (read) co_await read->done;
  keepVaultKey(key);
  zeroBytes(key);
  QStringList legacyIds;
  try {
    legacyIds = rebuildCache(read.get());
    read.reset();
  } catch (...) {
    dropVaultKey();
    cache_.clear();
    throw;
  }
  bool migrated = false;
  try {
    migrated = co_await migrateLegacyIds(std::move(legacyIds));
  } catch (const std::exception& error) {
    // Old ids still open under the vault key; leaving them is better than refusing to unlock.
    diag(QStringLiteral("vault: legacy ids kept: ") + QString::fromUtf8(error.what()));
  }
  // The records change before the status: what the unlocked status builds (the shell) reads
  // them once, instead of once more at a revision bump right after.
  bumpRevision();
  setStatus(VaultStatus::unlocked);
  if (migrated) callSyncHook();
}

namespace {

// True when the document holds exactly the rows `read` listed, each with the same blob.
bool stillListed(const VaultDocument& document, const QList<SealedRow>& rows, const QList<SealedBlob>& listed) {
  qsizetype at = 0;
  for (const auto& [id, row] : document.items) {
    if (row.deleted || !row.blob) continue;
    if (at == rows.size() || !row.blob->sameAs(listed[at])) return false;
    // The listed id is a copy of the row's: the same text, not read again.
    const QString& listedId = rows[at].id;
    if (listedId.constData() != id.constData() && listedId != id) return false;
    ++at;
  }
  return at == rows.size();
}

}  // namespace

QStringList LocalVault::rebuildCache(ReadRows* read) {
  const VaultDocument& document = requireDocument();
  if (vaultKey_.isEmpty()) throw VaultException("locked");
  QList<SealedRow> rows;
  if (read && read->done.isFinished() && stillListed(document, read->rows, read->listed)) {
    rows = std::move(read->rows);
  } else {
    rows.reserve(document.items.size());
    for (const auto& [id, row] : document.items) {
      if (!row.deleted && row.blob) rows.append({id, *row.blob});
    }
  }
  const QList<OpenedRow> opened = openRows(vaultKey_, rows);
  cache_.clear();
  cache_.reserve(opened.size());
  QStringList legacyIds;
  int skipped = 0;
  for (const OpenedRow& row : opened) {
    if (row.failure) std::rethrow_exception(row.failure);
    if (row.item) {
      cache_.insert(row.item->id(), withLocalState(row.item));
      if (row.legacyId) legacyIds.append(row.item->id());
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    diag(QStringLiteral("vault: %1 stored records could not be opened and were left as they are").arg(skipped));
  }
  return legacyIds;
}

void LocalVault::refreshCached(const QStringList& ids) {
  const VaultDocument& document = requireDocument();
  if (vaultKey_.isEmpty()) throw VaultException("locked");
  QList<SealedRow> rows;
  QStringList gone;
  for (const QString& id : ids) {
    const StoredItem* row = document.items.find(id);
    if (row && !row->deleted && row->blob) {
      rows.append({id, *row->blob});
    } else {
      gone.append(id);
    }
  }
  const QList<OpenedRow> opened = openRows(vaultKey_, rows);
  for (const OpenedRow& row : opened) {
    if (row.failure) std::rethrow_exception(row.failure);
  }
  for (const QString& id : gone) cache_.remove(id);
  int skipped = 0;
  for (qsizetype i = 0; i < opened.size(); ++i) {
    if (opened[i].item) {
      cache_.insert(opened[i].item->id(), withLocalState(opened[i].item));
    } else {
      cache_.remove(rows[i].id);  // as a full rebuild would leave it: out of the records
      ++skipped;
    }
  }
  if (skipped > 0) {
    diag(QStringLiteral("vault: %1 stored records could not be opened and were left as they are").arg(skipped));
  }
}

VaultItemPtr LocalVault::withLocalState(VaultItemPtr item) const {
  if (item->type() != VaultItemType::host || !document_) return item;
  const Timestamp* connected = document_->lastConnectedAt.find(item->id());
  if (!connected) return item;
  HostItem::Changes changes;
  changes.lastConnectedAt = *connected;
  return std::static_pointer_cast<const HostItem>(item)->copyWith(changes);
}

void LocalVault::forgetLocalState(const QString& id) {
  if (!document_) return;
  document_->lastConnectedAt.remove(id);
  document_->lastPath.remove(id);
}

QCoro::Task<bool> LocalVault::migrateLegacyIds(QStringList legacy) {
  VaultDocument& document = requireDocument();
  // Only rows that opened move (`legacy` holds those, in the document's order): a row that does
  // not open under this key (or a tombstone) is never deleted by the local vault, and stays under
  // its old id.
  if (legacy.isEmpty()) co_return false;

  // Everything that can fail happens before the document changes.
  QList<VaultItemPtr> cached;
  cached.reserve(cache_.size());
  for (const auto& [id, item] : cache_) cached.append(item);
  const IdRemapResult result = VaultIdMigration::remap(cached);
  QList<std::pair<VaultItemPtr, SealedBlob>> rewritten;
  for (const VaultItemPtr& item : result.items) {
    if (result.changedIds.contains(item->id())) rewritten.append({item, sealRow(*item)});
  }

  for (const QString& oldId : legacy) {
    document.items.remove(oldId);
    cache_.remove(oldId);
    std::optional<Timestamp> connected;
    std::optional<HostPath> path;
    if (const Timestamp* at = document.lastConnectedAt.find(oldId)) connected = *at;
    if (const HostPath* at = document.lastPath.find(oldId)) path = *at;
    forgetLocalState(oldId);
    const auto mapped = result.idMap.constFind(oldId);
    if (mapped == result.idMap.constEnd()) continue;
    if (connected) document.lastConnectedAt.insert(*mapped, *connected);
    if (path) document.lastPath.insert(*mapped, *path);
  }
  for (auto& [item, blob] : rewritten) putSealed(item, std::move(blob));
  co_await save();
  if (!result.idMap.isEmpty() && idRenameHook_) idRenameHook_(result.idMap);
  co_return true;
}

QCoro::Task<void> LocalVault::lock() {
  lockNow();
  co_return;
}

void LocalVault::lockNow() {
  if (!document_) return;
  ++documentEpoch_;
  if (autoLockTimer_) autoLockTimer_->cancel();
  autoLockTimer_.reset();
  dropVaultKey();
  // The opened records go; the secrets of those nobody else holds go first.
  InsertionOrderedMap<VaultItemPtr> opened;
  std::swap(opened, cache_);
  for (const auto& [id, item] : opened) wipeSecretsIfSoleOwner(item);
  opened.clear();
  if (status_.value() != VaultStatus::locked) {
    setStatus(VaultStatus::locked);
    bumpRevision();
  }
}

// --- quick unlock

bool LocalVault::keyOpensVault(const QByteArray& key) const {
  if (!document_ || key.size() != kSealKeyLength) return false;
  for (const auto& [id, row] : document_->items) {
    if (row.deleted || !row.blob) continue;
    if (opensUnder(key, *row.blob, SealAad::item(id))) return true;
  }
  for (const auto& [id, blob] : document_->localDeviceKeys) {
    if (opensUnder(key, blob, SealAad::deviceKey(id))) return true;
  }
  return false;
}

QCoro::Task<KeyUnlockOutcome> LocalVault::unlockWithVaultKey(QByteArray key) {
  return unlockWithVaultKey(std::move(key), nullptr);
}

QCoro::Task<KeyUnlockOutcome> LocalVault::unlockWithVaultKey(QByteArray key, std::shared_ptr<ReadRows> read) {
  requireDocument();
  if (isUnlocked()) {
    zeroBytes(key);
    read.reset();  // not kept while the caller holds this task
    co_return KeyUnlockOutcome::unlocked;
  }
  if (key.size() != kSealKeyLength) {
    zeroBytes(key);
    read.reset();
    if (status_.value() == VaultStatus::unlocking) setStatus(VaultStatus::locked);
    co_return KeyUnlockOutcome::noKey;
  }
  if (!keyOpensVault(key)) {
    zeroBytes(key);
    read.reset();
    if (status_.value() == VaultStatus::unlocking) setStatus(VaultStatus::locked);
    co_return KeyUnlockOutcome::wrongKey;
  }
  setStatus(VaultStatus::unlocking);
  try {
    co_await becomeUnlocked(key, std::move(read));
  } catch (...) {
    zeroBytes(key);
    if (status_.value() == VaultStatus::unlocking) setStatus(VaultStatus::locked);
    throw;
  }
  zeroBytes(key);
  co_return KeyUnlockOutcome::unlocked;
}

QCoro::Task<KeyUnlockOutcome> LocalVault::unlockWithKeyFrom(KeyReader readKey) {
  requireDocument();
  if (isUnlocked()) co_return KeyUnlockOutcome::unlocked;
  setStatus(VaultStatus::unlocking);
  std::optional<QByteArray> key;
  // The keychain read may wait on a prompt: the rows are read meanwhile.
  std::shared_ptr<ReadRows> read = startReadingRows();
  try {
    key = co_await readKey();
  } catch (...) {
    read.reset();
    if (status_.value() == VaultStatus::unlocking)
      setStatus(document_ ? VaultStatus::locked : VaultStatus::uninitialized);
    throw;
  }
  if (!key) {
    read.reset();
    if (status_.value() == VaultStatus::unlocking) setStatus(VaultStatus::locked);
    co_return KeyUnlockOutcome::noKey;
  }
  QCoro::Task<KeyUnlockOutcome> unlocking = unlockWithVaultKey(std::move(*key), std::move(read));
  co_return co_await unlocking;
}

// --- records

QList<VaultItemPtr> LocalVault::all(std::optional<VaultItemType> type) const {
  QList<VaultItemPtr> result;
  for (const auto& [id, item] : cache_) {
    if (!type || item->type() == *type) result.append(item);
  }
  return result;
}

VaultItemPtr LocalVault::byId(VaultItemType type, const QString& id) const {
  const VaultItemPtr* item = cache_.find(id);
  if (!item || (*item)->type() != type) return nullptr;
  return *item;
}

SealedBlob LocalVault::sealRow(const VaultItem& item) const {
  if (vaultKey_.isEmpty()) throw VaultException("locked");
  return sealJsonToBlob(vaultKey_, VaultItemCodec::encode(item), SealAad::item(item.id()));
}

void LocalVault::putSealed(const VaultItemPtr& item, SealedBlob blob) {
  VaultDocument& document = requireDocument();
  if (StoredItem* row = document.items.find(item->id())) {
    row->blob = std::move(blob);
    row->deleted = false;
    row->dirty = true;
  } else {
    document.items.insert(item->id(), StoredItem::local(item->id(), std::move(blob)));
  }
  cache_.insert(item->id(), withLocalState(item));
}

void LocalVault::put(const VaultItemPtr& item) {
  requireDocument();
  putSealed(item, sealRow(*item));
}

QCoro::Task<void> LocalVault::upsert(VaultItemPtr item) {
  requireKey();
  const VaultItemPtr stamped = VaultItemCopies::withUpdatedAt(*item, Timestamp::fromDateTime(clock_.now()));
  put(stamped);
  co_await save();
  bumpRevision();
  callSyncHook();
  if (const auto settings = itemAs<SettingsItem>(stamped)) {
    if (settings->quickUnlockMode() == QuickUnlockMode::off) {
      QCoro::Task<void> disabling = disableQuickUnlock(quickUnlock_);
      co_await std::move(disabling);
    } else {
      QByteArray key = deepCopy(requireKey());
      try {
        co_await quickUnlock_.enable(key, settings->quickUnlockMode());
      } catch (...) {
        zeroBytes(key);
        throw;
      }
      zeroBytes(key);
    }
  }
}

QCoro::Task<void> LocalVault::putAll(QList<VaultItemPtr> items) {
  requireDocument();
  requireKey();
  if (items.isEmpty()) co_return;
  for (const VaultItemPtr& item : items) put(item);
  co_await save();
  bumpRevision();
  callSyncHook();
}

QCoro::Task<void> LocalVault::remove(QString id) {
  VaultDocument& document = requireDocument();
  requireKey();
  StoredItem* row = document.items.find(id);
  if (!row) co_return;
  row->deleted = true;
  row->blob.reset();
  row->dirty = true;
  cache_.remove(id);
  forgetLocalState(id);
  co_await save();
  bumpRevision();
  callSyncHook();
}

QString LocalVault::newId() const { return VaultIds::random(); }

SettingsItemPtr LocalVault::settings() const {
  if (const VaultItemPtr* fixed = cache_.find(VaultIds::kSettingsId)) {
    if (auto settings = itemAs<SettingsItem>(*fixed)) return settings;
  }
  for (const auto& [id, item] : cache_) {
    if (auto settings = itemAs<SettingsItem>(item)) return settings;
  }
  return nullptr;
}

// --- device-local host state

QCoro::Task<void> LocalVault::touchHost(QString hostId, std::optional<QDateTime> connectedAt,
                                        std::optional<HostPath> path) {
  VaultDocument& document = requireDocument();
  const StoredItem* row = document.items.find(hostId);
  if (!row || row->deleted) co_return;
  if (connectedAt) {
    const Timestamp at = Timestamp::fromDateTime(connectedAt->toUTC());
    document.lastConnectedAt.insert(hostId, at);
    if (const VaultItemPtr* cached = cache_.find(hostId)) {
      if (const auto host = itemAs<HostItem>(*cached)) {
        HostItem::Changes changes;
        changes.lastConnectedAt = at;
        cache_.insert(hostId, host->copyWith(changes));
      }
    }
  }
  if (path) document.lastPath.insert(hostId, HostPath(QString(), path->address(), path->port()));
  co_await save();
  bumpRevision();
}

std::optional<HostPath> LocalVault::lastPathOf(const QString& hostId) const {
  if (!document_) return std::nullopt;
  const HostPath* stored = document_->lastPath.find(hostId);
  if (!stored) return std::nullopt;
  const auto host = byId<HostItem>(hostId);
  if (!host) return std::nullopt;
  return host->pathByKey(stored->key());
}

// --- auto-lock

int LocalVault::autoLockMinutes() const {
  const SettingsItemPtr current = settings();
  return current ? current->autoLockMinutes() : 0;
}

void LocalVault::onAppPaused() {
  if (!isUnlocked()) return;
  pausedAt_ = clock_.now();
  const int minutes = autoLockMinutes();
  if (autoLockTimer_) autoLockTimer_->cancel();
  autoLockTimer_.reset();
  if (minutes > 0) autoLockTimer_ = clock_.schedule(std::chrono::minutes(minutes), [this] { lockNow(); });
}

void LocalVault::onAppResumed() {
  if (autoLockTimer_) autoLockTimer_->cancel();
  autoLockTimer_.reset();
  const std::optional<QDateTime> pausedAt = std::exchange(pausedAt_, std::nullopt);
  if (!pausedAt || !isUnlocked()) return;
  const int minutes = autoLockMinutes();
  if (minutes > 0 && pausedAt->msecsTo(clock_.now()) >= qint64(minutes) * 60 * 1000) lockNow();
}

}  // namespace quorindal
