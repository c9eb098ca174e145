#include "vault/vault_item_wipe.h"

#include "vault/vault_items.h"

#include <sodium.h>

#include <optional>

namespace quorindal {

namespace {

// The text's own buffer only: a string that shares it with another one is left alone.
void wipe(const QString& text) {
  if (text.isEmpty() || !text.isDetached()) return;
  sodium_memzero(const_cast<QChar*>(text.constData()), size_t(text.size()) * sizeof(QChar));
}

void wipe(const std::optional<QString>& text) {
  if (text) wipe(*text);
}

}  // namespace

void wipeSecretsIfSoleOwner(const VaultItemPtr& item) {
  if (!item || item.use_count() != 1) return;
  switch (item->type()) {
    case VaultItemType::host:
      wipe(static_cast<const HostItem&>(*item).password());
      break;
    case VaultItemType::identity:
      wipe(static_cast<const IdentityItem&>(*item).password());
      break;
    case VaultItemType::sshKey: {
      const auto& key = static_cast<const SshKeyItem&>(*item);
      wipe(key.privateKey());
      wipe(key.passphrase());
      break;
    }
    case VaultItemType::githubAccount:
      wipe(static_cast<const GithubAccountItem&>(*item).token());
      break;
    case VaultItemType::aiCredential:
      wipe(static_cast<const AiCredentialItem&>(*item).apiKey());
      break;
    case VaultItemType::dbConnection:
      wipe(static_cast<const DbConnectionItem&>(*item).password());
      break;
    case VaultItemType::group:
    case VaultItemType::snippet:
    case VaultItemType::portForward:
    case VaultItemType::knownHost:
    case VaultItemType::settings:
    case VaultItemType::liveSession:
    case VaultItemType::devicePresence:
    case VaultItemType::deviceKey:
      break;
  }
}

}  // namespace quorindal
