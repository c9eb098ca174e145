#include "ssh/session/vault_host_key_store.h"

#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

namespace quorindal {

KnownHostItemPtr VaultHostKeyStore::pinned(const QString& address, int port) const {
  // A locked vault reads as empty; answering "no pin" would ask the user about a pinned key.
  if (vault_.status().value() != VaultStatus::unlocked) throw VaultException(QStringLiteral("locked"));
  for (const KnownHostItemPtr& item : vault_.allOf<KnownHostItem>()) {
    if (item->address() == address && item->port() == port) return item;
  }
  return nullptr;
}

QCoro::Task<void> VaultHostKeyStore::pin(KnownHostItemPtr item) {
  QCoro::Task<void> write = vault_.upsert(std::move(item));
  co_await std::move(write);
}

QString VaultHostKeyStore::newId() const { return VaultIds::random(); }

}  // namespace quorindal
