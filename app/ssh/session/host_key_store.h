#pragma once

#include "vault/known_host_item.h"

#include <QCoroTask>
#include <QString>

namespace quorindal {

// The pinned host keys, kept as KnownHostItem records in the vault.
class HostKeyStore {
 public:
  virtual ~HostKeyStore() = default;

  // The first pin whose address equals `address` exactly and whose port is `port`, or null.
  // Throws VaultException "locked" while the vault is not unlocked.
  virtual KnownHostItemPtr pinned(const QString& address, int port) const = 0;
  // Inserts the record, or replaces the one with its id.
  virtual QCoro::Task<void> pin(KnownHostItemPtr item) = 0;
  virtual QString newId() const = 0;
};

}  // namespace quorindal
