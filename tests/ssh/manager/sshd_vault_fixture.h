#pragma once

// The unlocked vault of SessionVaultTest beside a real sshd, with the helpers the tests of
// connections without a terminal share: pinning the server's key and a target on the server.

#include "ssh/manager/one_shot_connection.h"
#include "ssh/manager/session_vault_fixture.h"
#include "ssh/session/vault_host_key_store.h"
#include "support/test_ssh_server.h"

namespace quorindal::test {

class SshdVaultTest : public SessionVaultTest {
 protected:
  // Pins the server's Ed25519 key for `address`:`port` (the server's own by default).
  void pinServerKey(std::optional<QString> address = std::nullopt, std::optional<int> port = std::nullopt);
  // The server as the endpoint; `otherPaths` come after its own in the access paths.
  OneShotTarget target(const QList<HostPath>& otherPaths = {}) const;
  // An endpoint of the server reached at `host`:`port` (a proxy in front of it, a closed port).
  OneShotTarget targetAt(const QString& host, int port) const;
  CredentialsReader password(std::optional<QString> password = std::nullopt) const;

  TestSshServer sshd;
  VaultHostKeyStore pins{*vault};
};

}  // namespace quorindal::test
