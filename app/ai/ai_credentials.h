#pragma once

// Which stored key an agent uses, and how the settings show a key.

#include "ai/ai_provider.h"
#include "vault/ai_credential_item.h"
#include "vault/vault_item.h"

#include <QList>
#include <QString>

namespace quorindal {

// The most recently updated credential of `provider` whose key is not empty, or null. Items of
// other types are skipped.
AiCredentialItemPtr credentialFor(const QList<VaultItemPtr>& items, AiProvider provider);

// A key of at most 10 characters as that many "•"; a longer one as its first 6, "…", its last 4.
QString maskKey(const QString& key);

}  // namespace quorindal
