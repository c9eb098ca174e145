#pragma once

// The export files the system asked us to open, waiting for the vault: one queue for the
// process, which the boot puts into every container it makes.

#include "ui/app/provider_container.h"

namespace quorindal {

class VaultFileOpens;

extern const Provider<VaultFileOpens> vaultFileOpensProvider;

}  // namespace quorindal
