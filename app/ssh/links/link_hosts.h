#pragma once

#include "ssh/transport/ssh_credentials.h"
#include "vault/host_item.h"
#include "vault/known_host_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// What the link manager reads about the vault's hosts: the same hosts, credentials and
// pins the session manager's own sessions get.
class LinkHosts {
 public:
  virtual ~LinkHosts() = default;

  // None while the vault is not unlocked or without such a host.
  virtual HostItemPtr host(const QString& id) const = 0;
  // Throws VaultException "locked" while the vault is locked, "host_removed" for a host that
  // is gone.
  virtual SshCredentials credentialsOf(const QString& id) const = 0;
  // Empty while the vault is not unlocked.
  virtual QList<SshKeyItemPtr> keysOf(const QString& id) const = 0;
  // Throws VaultException "locked" while the vault is not unlocked.
  virtual KnownHostItemPtr pinned(const QString& address, int port) const = 0;
  virtual std::optional<QString> usernameOf(const HostItem& host) const = 0;
  // The link settings, with their defaults while the vault is locked or has no settings.
  virtual bool agentConfirm() const = 0;
  virtual bool ephemeralKeyAllowed() const = 0;
};

}  // namespace quorindal
