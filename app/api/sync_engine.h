#pragma once

// Keeps the rows of the local vault in step with the account server: pulls the rows changed
// since the cursor, merges them (a conflict with a local change goes to the later "updated_at",
// the loser kept as a " (conflict)" copy), pushes local changes in batches of 100, up to four
// rounds. The server only ever sees ids, revisions, deletion flags and sealed blobs.

#include "api/account_wire.h"
#include "core/json.h"

#include <QCoroTask>
#include <QString>

namespace quorindal {

class ApiClient;
class LocalVault;
struct StoredItem;
struct VaultDocument;

struct SyncReport {
  int pulled = 0;
  int pushed = 0;
  int conflicts = 0;
  int merged = 0;
  int rounds = 0;
  QString toString() const;
};

class SyncEngine {
 public:
  static constexpr int kPageSize = 500;
  static constexpr int kBatchSize = 100;
  static constexpr int kMaxRounds = 4;

  SyncEngine(ApiClient& api, LocalVault& vault, QString conflictSuffix = QStringLiteral(" (conflict)"))
      : api_(api), vault_(vault), conflictSuffix_(std::move(conflictSuffix)) {}

  // Fails with VaultException "locked" when the vault has no document or is not unlocked, also
  // when that happens while the run waits; every AccountException of the requests passes on.
  QCoro::Task<SyncReport> run();

 private:
  struct Run;
  QCoro::Task<bool> pull(Run& run);
  QCoro::Task<bool> push(Run& run, QStringList ids);
  bool applyRemote(Run& run, const RemoteRow& remote);
  void resolveConflict(Run& run, StoredItem& row, const RemoteRow& remote);
  void keepConflictCopy(Run& run, const Json& loser);
  std::optional<Json> openOrNull(const QString& id, const std::optional<SealedBlob>& blob);
  VaultDocument& still(const Run& run);

  ApiClient& api_;
  LocalVault& vault_;
  QString conflictSuffix_;
};

}  // namespace quorindal
