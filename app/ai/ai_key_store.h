#pragma once

// Storing and removing a provider's API key in the vault: one record per provider, so that every
// device settles on the same one.

#include "ai/ai_provider.h"

#include <QCoroTask>
#include <QString>

namespace quorindal {

class VaultRepository;

// Stores `key` under the id of the provider's first record in the vault's order (a new id when
// there is none), then deletes the provider's other records.
QCoro::Task<void> storeAiKey(VaultRepository& vault, AiProvider provider, QString key);
// Deletes every record of the provider, one after another.
QCoro::Task<void> removeAiKeys(VaultRepository& vault, AiProvider provider);

}  // namespace quorindal
