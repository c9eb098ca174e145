#pragma once

#include "ssh/session/host_key_store.h"
#include "vault/vault_repository.h"

namespace quorindal {

class VaultHostKeyStore final : public HostKeyStore {
 public:
  explicit VaultHostKeyStore(VaultRepository& vault) : vault_(vault) {}

  KnownHostItemPtr pinned(const QString& address, int port) const override;
  QCoro::Task<void> pin(KnownHostItemPtr item) override;
  QString newId() const override;

 private:
  VaultRepository& vault_;
};

}  // namespace quorindal
