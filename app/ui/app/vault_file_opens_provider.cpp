#include "ui/app/vault_file_opens_provider.h"

#include "vault/vault_export_file.h"

namespace quorindal {

const Provider<VaultFileOpens> vaultFileOpensProvider("vaultFileOpensProvider",
                                                      [](ProviderRef&) { return std::make_shared<VaultFileOpens>(); });

}  // namespace quorindal
