/*
 * Both operations first collect the ids of a provider's records and then change the vault one
 * awaited step at a time. The vault is held by reference and must outlive the returned task.
 */
#include "ai/ai_key_store.h"

#include "vault/ai_credential_item.h"
#include "vault/vault_repository.h"

namespace quorindal {
namespace {

QStringList recordIdsOf(const VaultRepository& vault, AiProvider provider) {
  QStringList ids;
  for (const auto& item : vault.allOf<AiCredentialItem>())
    if (item->provider() == aiProviderName(provider)) ids << item->id();
  return ids;
}

}  // namespace

QCoro::Task<void> storeAiKey(VaultRepository& vault, AiProvider provider, QString key) {
  const QStringList ids = recordIdsOf(vault, provider);
  const QString id = ids.isEmpty() ? vault.newId() : ids.front();
  // The new key is written before the duplicates go, so an upsert that throws leaves the other
  // records in place.
  QCoro::Task<void> storing = vault.upsert(std::make_shared<const AiCredentialItem>(
      id, Timestamp::now(), AiCredentialItem::Fields{aiProviderName(provider), key, QString()}));
  co_await std::move(storing);
  // Starts at 1 because ids[0] was just written: of a, b and c, a stays while b and c are deleted.
  for (qsizetype i = 1; i < ids.size(); ++i) {
    QCoro::Task<void> removing = vault.remove(ids[i]);
    co_await std::move(removing);
  }
}

QCoro::Task<void> removeAiKeys(VaultRepository& vault, AiProvider provider) {
  for (const QString& id : recordIdsOf(vault, provider)) {
    QCoro::Task<void> removing = vault.remove(id);
    co_await std::move(removing);
  }
}

}  // namespace quorindal
