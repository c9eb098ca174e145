#pragma once

#include "vault/vault_document.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace quorindal {

// A row's sealed blob as a save was given it, and the same blob kept in the file it wrote: the
// vault may hold the second in place of the first, which it still holds when the row did not
// change meanwhile.
struct SavedBlob {
  QString id;
  SealedBlob given;
  SealedBlob written;
};
using SavedBlobs = std::vector<SavedBlob>;

// Where the local vault keeps its document. FileVaultStore is the real one.
class VaultStore {
 public:
  virtual ~VaultStore() = default;
  // None when this device has no vault yet. Its rows' blobs may be kept in the file read.
  virtual QCoro::Task<std::optional<VaultDocument>> load() = 0;
  // Replaces the stored document as a whole; overlapping saves end with the newest on disk.
  // Gives the blobs that the written file now holds (none where it cannot keep them).
  virtual QCoro::Task<SavedBlobs> save(VaultDocument document) = 0;
  virtual QCoro::Task<void> wipe() = 0;
  // Moves the stored document out of the way, kept under another name; returns that name.
  virtual QCoro::Task<QString> setAside() = 0;
};

}  // namespace quorindal
