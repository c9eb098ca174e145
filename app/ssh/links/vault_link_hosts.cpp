/*
 * Answers questions about hosts, keys and link settings from the vault, and gives empty results or
 * fixed defaults while it is locked.
 */
#include "ssh/links/vault_link_hosts.h"

namespace quorindal {

HostItemPtr VaultLinkHosts::host(const QString& id) const {
  if (!vault_.isUnlocked()) return nullptr;
  return vault_.byId<HostItem>(id);
}

QList<SshKeyItemPtr> VaultLinkHosts::keysOf(const QString& id) const {
  if (!vault_.isUnlocked()) return {};
  return specs_.credentialsOf(id).keys;
}

bool VaultLinkHosts::agentConfirm() const {
  const SettingsItemPtr settings = vault_.isUnlocked() ? vault_.settings() : nullptr;
  // False when locked or without settings.
  return settings ? settings->linksAgentConfirm() : false;
}

bool VaultLinkHosts::ephemeralKeyAllowed() const {
  const SettingsItemPtr settings = vault_.isUnlocked() ? vault_.settings() : nullptr;
  // Here the default is true, unlike agentConfirm.
  return settings ? settings->linksEphemeralKeyAllowed() : true;
}

}  // namespace quorindal
