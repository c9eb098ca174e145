#include "api/sync_engine.h"

#include "api/api_client.h"
#include "core/crypto/seal.h"
#include "core/owner_only.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_item_copies.h"
#include "vault/vault_sealing.h"

#include <QSet>
#include <QUuid>

#include <utility>

#include <algorithm>

namespace quorindal {

struct SyncEngine::Run {
  SyncReport report;
  quint64 epoch = 0;
  // The rows whose content changed since the records were last refreshed from them.
  QStringList touched;
};

namespace {

bool sameContent(const StoredItem& row, const RemoteRow& remote) {
  if (row.deleted && remote.deleted) return true;
  return !row.deleted && !remote.deleted && row.blob && remote.blob && *row.blob == *remote.blob;
}

void takeServer(StoredItem& row, const RemoteRow& remote) {
  row.revision = remote.revision;
  row.baseRevision = remote.revision;
  row.deleted = remote.deleted;
  row.blob = remote.deleted ? std::nullopt : remote.blob;
  row.dirty = false;
}

bool anyDirty(const VaultDocument& document) {
  for (const auto& [id, row] : document.items) {
    if (row.dirty) return true;
  }
  return false;
}

}  // namespace

QString SyncReport::toString() const {
  return QStringLiteral("SyncReport(pulled=%1, pushed=%2, conflicts=%3, merged=%4, rounds=%5)")
      .arg(pulled)
      .arg(pushed)
      .arg(conflicts)
      .arg(merged)
      .arg(rounds);
}

// After every wait: the vault may have locked, or its document been replaced, wiped or reset
// meanwhile. Merging on would decide conflicts without the key, or write rows into a document
// that is no longer the one this run read.
VaultDocument& SyncEngine::still(const Run& run) {
  VaultDocument* document = vault_.document();
  if (!document || !vault_.isUnlocked() || vault_.documentEpoch() != run.epoch) {
    throw VaultException(QStringLiteral("locked"), QStringLiteral("the vault changed during synchronisation"));
  }
  return *document;
}

QCoro::Task<SyncReport> SyncEngine::run() {
  if (!vault_.document() || !vault_.isUnlocked()) throw VaultException(QStringLiteral("locked"));
  Run run;
  run.epoch = vault_.documentEpoch();
  bool changed = false;
  for (int round = 0; round < kMaxRounds; ++round) {
    ++run.report.rounds;
    QCoro::Task<bool> pulling = pull(run);
    co_await std::move(pulling);
    QStringList dirty;
    for (const auto& [id, row] : still(run).items) {
      if (row.dirty) dirty.append(id);
    }
    if (dirty.isEmpty()) break;
    QCoro::Task<bool> pushing = push(run, std::move(dirty));
    if (co_await std::move(pushing)) changed = true;
    if (!anyDirty(still(run))) break;
  }
  still(run).lastSyncedAt = Timestamp::now();
  // Pulled rows already reached the records page by page; what is left to show is what the
  // pushes changed (removed tombstones, conflicts decided against us).
  if (changed) {
    QCoro::Task<void> committing = vault_.commitRows(std::exchange(run.touched, {}));
    co_await std::move(committing);
  } else {
    QCoro::Task<void> saving = vault_.saveDocument();
    co_await std::move(saving);
  }
  co_return run.report;
}

QCoro::Task<bool> SyncEngine::pull(Run& run) {
  bool changed = false;
  qint64 cursor = still(run).syncCursor;
  for (;;) {
    ApiClient::Query query{{QStringLiteral("since"), QString::number(cursor)},
                           {QStringLiteral("limit"), QString::number(kPageSize)}};
    QCoro::Task<Json> asking = api_.get(QStringLiteral("/vault/items"), true, query);
    const Json answer = co_await std::move(asking);
    VaultDocument& document = still(run);
    const VaultPage page = parseVaultPage(answer);
    bool pageChanged = false;
    for (const RemoteRow& remote : page.items) {
      if (applyRemote(run, remote)) {
        pageChanged = true;
        run.touched.append(remote.id);
      }
      cursor = std::max(cursor, remote.revision);
    }
    if (!page.hasMore && page.vaultRevision) cursor = std::max(cursor, *page.vaultRevision);
    document.syncCursor = cursor;
    // The merged rows reach the decrypted records before anything waits again: an edit made
    // meanwhile then starts from the server's content, not from the content it replaced. Only
    // this page's rows are opened again, so a first sync opens each row once.
    if (pageChanged) {
      changed = true;
      QCoro::Task<void> committing = vault_.commitRows(std::exchange(run.touched, {}));
      co_await std::move(committing);
      still(run);
    }
    // A page that says more follows but holds nothing would be asked for again forever.
    if (!page.hasMore || page.items.isEmpty()) break;
  }
  co_return changed;
}

bool SyncEngine::applyRemote(Run& run, const RemoteRow& remote) {
  VaultDocument& document = still(run);
  StoredItem* row = document.items.find(remote.id);
  if (!row) {
    if (remote.deleted) return false;
    StoredItem added;
    added.id = remote.id;
    added.revision = remote.revision;
    added.baseRevision = remote.revision;
    added.blob = remote.blob;
    document.items.insert(remote.id, std::move(added));
    ++run.report.pulled;
    return true;
  }
  if (!row->dirty) {
    if (row->revision == remote.revision) return false;
    takeServer(*row, remote);
    ++run.report.pulled;
    return true;
  }
  if (remote.revision == row->baseRevision) return false;
  if (sameContent(*row, remote)) {
    row->revision = remote.revision;
    row->baseRevision = remote.revision;
    row->dirty = false;
    return true;
  }
  resolveConflict(run, *row, remote);
  return true;
}

void SyncEngine::resolveConflict(Run& run, StoredItem& row, const RemoteRow& remote) {
  ++run.report.conflicts;
  if (remote.deleted && !row.deleted) {
    row.baseRevision = remote.revision;  // the local record comes back over the deletion
    return;
  }
  if (row.deleted) {
    takeServer(row, remote);
    return;
  }
  const std::optional<Json> server = openOrNull(row.id, remote.blob);
  if (!server) {
    row.baseRevision = remote.revision;
    return;
  }
  const std::optional<Json> local = openOrNull(row.id, row.blob);
  if (!local) {
    takeServer(row, remote);
    return;
  }
  const bool different = !VaultItemCodec::structurallyEqual(*local, *server);
  if (!different) {
    --run.report.conflicts;
    ++run.report.merged;
  }
  const bool localOlder = VaultItemCodec::updatedAtOf(*local) < VaultItemCodec::updatedAtOf(*server);
  const Json loser = localOlder ? *local : *server;
  if (localOlder) {
    takeServer(row, remote);
  } else {
    row.baseRevision = remote.revision;
  }
  if (different) keepConflictCopy(run, loser);
}

void SyncEngine::keepConflictCopy(Run& run, const Json& loser) {
  const QString typeName = jsonText(loser, "type", 64).value_or(QString());
  const std::optional<VaultItemType> type = VaultItemCodec::typeFromName(typeName);
  if (!type || *type == VaultItemType::settings || *type == VaultItemType::knownHost ||
      *type == VaultItemType::liveSession) {
    return;  // a losing change of these is dropped
  }
  const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  VaultItemPtr record;
  try {
    record = VaultItemCodec::decode(id, loser);
  } catch (const std::exception&) {
    return;
  }
  const std::optional<QString> label = VaultItemCodec::labelOf(*record);
  const VaultItemPtr copy = VaultItemCopies::withIdAndLabel(
      *record, id, label ? std::optional<QString>(*label + conflictSuffix_) : std::nullopt);
  VaultDocument& document = still(run);
  document.items.insert(id, StoredItem::local(id, vault_.sealRowMap(id, VaultItemCodec::encode(*copy))));
  run.touched.append(id);
}

std::optional<Json> SyncEngine::openOrNull(const QString& id, const std::optional<SealedBlob>& blob) {
  if (!blob) return std::nullopt;
  // Without the key nothing can be judged: the run stops rather than call the row unreadable.
  try {
    return vault_.openRowMap(id, *blob);
  } catch (const VaultException&) {
    throw;
  } catch (const FileSystemException&) {
    throw;  // the vault file no longer holds the row: not the row's fault
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

QCoro::Task<bool> SyncEngine::push(Run& run, QStringList ids) {
  bool changed = false;
  QList<StoredItem> outgoing;
  {
    VaultDocument& document = still(run);
    for (const QString& id : ids) {
      StoredItem* row = document.items.find(id);
      if (!row || !row->dirty) continue;
      if (row->deleted && row->baseRevision == 0) {
        document.items.remove(id);  // never reached the server: nothing to tell it
        run.touched.append(id);
        changed = true;
        continue;
      }
      outgoing.append(*row);
    }
  }
  for (qsizetype start = 0; start < outgoing.size(); start += kBatchSize) {
    Json items = Json::array();
    for (qsizetype i = start; i < std::min<qsizetype>(start + kBatchSize, outgoing.size()); ++i) {
      const StoredItem& row = outgoing[i];
      Json item{{"id", row.id.toStdString()}, {"base_revision", row.baseRevision}, {"deleted", row.deleted}};
      if (!row.deleted) item["blob"] = row.blob ? row.blob->text() : std::string();
      items.push_back(std::move(item));
    }
    QCoro::Task<Json> sending = api_.post(QStringLiteral("/vault/items"), Json{{"items", items}}, true);
    const Json answer = co_await std::move(sending);
    VaultDocument& document = still(run);
    const PushAnswer parsed = parsePushAnswer(answer);
    QSet<qint64> accepted;
    for (const PushResult& result : parsed.results) {
      StoredItem* row = document.items.find(result.id);
      if (!row) continue;
      if (result.status == QStringLiteral("ok") && result.revision) {
        row->revision = *result.revision;
        row->baseRevision = *result.revision;
        row->dirty = false;
        accepted.insert(*result.revision);
        ++run.report.pushed;
        changed = true;
      } else if (result.status == QStringLiteral("conflict")) {
        changed = true;
        run.touched.append(result.id);
        if (!result.server) {
          row->baseRevision = 0;
        } else if (sameContent(*row, *result.server)) {
          row->revision = result.server->revision;
          row->baseRevision = result.server->revision;
          row->dirty = false;
          ++run.report.pushed;
        } else {
          resolveConflict(run, *row, *result.server);
        }
      }
    }
    // The cursor moves to the server's revision only when this batch's own revisions fill
    // every number up to it: a row another device pushed meanwhile would otherwise be skipped.
    if (parsed.vaultRevision && !anyDirty(document) && *parsed.vaultRevision > document.syncCursor) {
      bool covered = *parsed.vaultRevision - document.syncCursor <= accepted.size();
      for (qint64 n = document.syncCursor + 1; covered && n <= *parsed.vaultRevision; ++n)
        covered = accepted.contains(n);
      if (covered) document.syncCursor = *parsed.vaultRevision;
    }
  }
  co_return changed;
}

}  // namespace quorindal
