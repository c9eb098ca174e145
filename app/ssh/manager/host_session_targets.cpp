/*
 * Turns a saved host into what a connection needs. specOf() describes the session without any
 * password or key; credentialsOf() takes just the host's id and reads the secrets from the vault
 * when called, so it checks again that the vault is unlocked and the host still exists. In both,
 * the host's own values win over those of its linked identity.
 */
#include "ssh/manager/host_session_targets.h"

#include "vault/device_presence_item.h"
#include "vault/identity_item.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

namespace quorindal {

// An empty name on the host counts as unset, but the identity's is returned as it is, so specOf()
// tests for emptiness again.
std::optional<QString> HostSessionSpecs::usernameOf(const HostItem& host) const {
  if (host.username() && !host.username()->isEmpty()) return host.username();
  if (host.identityId()) {
    if (const IdentityItemPtr identity = vault_.byId<IdentityItem>(*host.identityId())) return identity->username();
  }
  return std::nullopt;
}

SessionSpec HostSessionSpecs::specOf(const HostItem& host) const {
  const std::optional<QString> username = usernameOf(host);
  if (!username || username->isEmpty()) {
    throw VaultException(QStringLiteral("corrupted"), QStringLiteral("host has no username"));
  }
  SessionSpec spec;
  spec.endpoint = {host.address(), host.port(), *username};
  spec.label = host.label().isEmpty() ? host.address() : host.label();
  spec.hostId = host.id();
  spec.persistence = host.persistence();
  spec.terminalPaletteId = host.terminalPaletteId();
  spec.startupSnippetId = host.startupSnippetId();
  const QList<HostPath> paths = host.accessPaths();
  if (paths.size() >= 2) {
    spec.paths = paths;
    spec.lastPath = vault_.lastPathOf(host.id());
  }
  spec.deviceHost = isDeviceHost(host);
  return spec;
}

bool HostSessionSpecs::isDeviceHost(const HostItem& host) const {
  if (host.groupId() == VaultIds::myDevicesGroup()) return true;
  for (const DevicePresenceItemPtr& presence : vault_.allOf<DevicePresenceItem>()) {
    if (presence->hostId() == host.id()) return true;
  }
  return false;
}

SshCredentials HostSessionSpecs::credentialsOf(const QString& hostId) const {
  if (!vault_.isUnlocked()) throw VaultException(QStringLiteral("locked"));
  const HostItemPtr host = vault_.byId<HostItem>(hostId);
  if (!host) throw VaultException(QStringLiteral("host_removed"), QStringLiteral("host removed"));

  std::optional<QString> password = host->password();
  QStringList keyIds;
  if (host->sshKeyId()) keyIds << *host->sshKeyId();
  if (host->identityId()) {
    if (const IdentityItemPtr identity = vault_.byId<IdentityItem>(*host->identityId())) {
      // Only an absent password falls back to the identity's; an empty one set on the host is
      // kept.
      if (!password) password = identity->password();
      if (identity->sshKeyId()) keyIds << *identity->sshKeyId();
    }
  }
  QList<SshKeyItemPtr> keys;
  for (const QString& id : keyIds) {
    // An id whose key is no longer in the vault is skipped.
    if (SshKeyItemPtr key = vault_.byId<SshKeyItem>(id)) keys << key;
  }
  if (deviceKeys_ && isDeviceHost(*host)) {
    // The resulting order is this device's key, the host's, then the identity's.
    if (SshKeyItemPtr own = deviceKeys_->current()) keys.prepend(own);
  }
  return {password, keys};
}

OneShotTarget HostSessionSpecs::oneShotTargetOf(const SessionSpec& spec) {
  const QList<HostPath> paths = spec.accessPaths();
  // viaPath wins over lastPath, and that over the first path. The list must not be empty even when
  // one of them is set, as value_or() evaluates its argument regardless.
  const HostPath path = spec.viaPath.value_or(spec.lastPath.value_or(paths.first()));
  return {.hostId = spec.hostId.value_or(QString()),
          .endpoint = {path.address(), path.port(), spec.endpoint.username},
          .accessPaths = paths};
}

}  // namespace quorindal
