#pragma once

#include "ssh/links/link_hosts.h"
#include "ssh/manager/host_session_targets.h"
#include "ssh/session/vault_host_key_store.h"

namespace quorindal {

// The link manager's view of the vault's hosts, answering as the session manager does for its
// own sessions.
class VaultLinkHosts final : public LinkHosts {
 public:
  // Both must outlive this object.
  VaultLinkHosts(LocalVault& vault, const HostSessionSpecs& specs) : vault_(vault), specs_(specs), pins_(vault) {}

  HostItemPtr host(const QString& id) const override;
  SshCredentials credentialsOf(const QString& id) const override { return specs_.credentialsOf(id); }
  QList<SshKeyItemPtr> keysOf(const QString& id) const override;
  KnownHostItemPtr pinned(const QString& address, int port) const override { return pins_.pinned(address, port); }
  std::optional<QString> usernameOf(const HostItem& host) const override { return specs_.usernameOf(host); }
  bool agentConfirm() const override;
  bool ephemeralKeyAllowed() const override;

 private:
  LocalVault& vault_;
  const HostSessionSpecs& specs_;
  VaultHostKeyStore pins_;
};

}  // namespace quorindal
