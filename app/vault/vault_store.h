#pragma once

#include "vault/vault_document.h"

#include <QCoroTask>

#include <optional>

namespace quorindal {

// Where the local vault keeps its document. FileVaultStore is the real one.
class VaultStore {
 public:
  virtual ~VaultStore() = default;
  // None when this device has no vault yet.
  virtual QCoro::Task<std::optional<VaultDocument>> load() = 0;
  // Replaces the stored document as a whole; overlapping saves end with the newest on disk.
  virtual QCoro::Task<void> save(VaultDocument document) = 0;
  virtual QCoro::Task<void> wipe() = 0;
  // Moves the stored document out of the way, kept under another name; returns that name.
  virtual QCoro::Task<QString> setAside() = 0;
};

}  // namespace quorindal
