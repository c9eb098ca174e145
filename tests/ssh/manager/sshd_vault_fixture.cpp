/*
 * Turns the running test server into what a one-shot connection needs: a pinned key in the vault,
 * a target to reach, and a reader for the login secret.
 */
#include "ssh/manager/sshd_vault_fixture.h"

#include "vault/known_host_item.h"
#include "vault/vault_ids.h"

namespace quorindal::test {

// Another address or port still gets this server's own fingerprint, so a proxy in front of it can
// be pinned too.
void SshdVaultTest::pinServerKey(std::optional<QString> address, std::optional<int> port) {
  const Timestamp now = Timestamp::fromDateTime(clock.now());
  put(std::make_shared<const KnownHostItem>(VaultIds::random(), now,
                                            KnownHostItem::Fields{.address = address.value_or(sshd.host()),
                                                                  .port = port.value_or(sshd.port()),
                                                                  .keyType = QStringLiteral("ssh-ed25519"),
                                                                  .fingerprintSha256 = sshd.hostKeyFingerprint(),
                                                                  .firstSeenAt = now}));
}

OneShotTarget SshdVaultTest::target(const QList<HostPath>& otherPaths) const {
  return {.hostId = QStringLiteral("host-1"),
          .endpoint = {sshd.host(), sshd.port(), sshd.user()},
          .accessPaths = QList<HostPath>{HostPath({}, sshd.host(), sshd.port())} + otherPaths};
}

// The given place is the single access path, so a pin for a different port does not cover it.
OneShotTarget SshdVaultTest::targetAt(const QString& host, int port) const {
  return {.hostId = QStringLiteral("host-1"),
          .endpoint = {host, port, sshd.user()},
          .accessPaths = {HostPath({}, host, port)}};
}

CredentialsReader SshdVaultTest::password(std::optional<QString> password) const {
  // The closure holds its own copy of the secret, so the reader does not depend on the fixture
  // later.
  return [secret = password.value_or(sshd.password())] { return SshCredentials{secret, {}}; };
}

}  // namespace quorindal::test
