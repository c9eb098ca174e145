/*
 * Picks one usable credential out of a mixed item list and shortens a key for display.
 */
#include "ai/ai_credentials.h"

namespace quorindal {

AiCredentialItemPtr credentialFor(const QList<VaultItemPtr>& items, AiProvider provider) {
  const QString name = aiProviderName(provider);
  AiCredentialItemPtr chosen;
  for (const VaultItemPtr& item : items) {
    auto credential = std::dynamic_pointer_cast<const AiCredentialItem>(item);
    if (!credential || credential->provider() != name || credential->apiKey().isEmpty()) continue;
    // Strictly newer wins, so of two records with the same time the earlier in the list stays.
    if (!chosen || credential->updatedAt() > chosen->updatedAt()) chosen = credential;
  }
  return chosen;
}

QString maskKey(const QString& key) {
  // Ten is 6 + 4: up to that length the two shown ends would together reveal the whole key.
  if (key.size() <= 10) return QString(key.size(), QChar(0x2022));
  return key.left(6) + QChar(0x2026) + key.right(4);
}

}  // namespace quorindal
