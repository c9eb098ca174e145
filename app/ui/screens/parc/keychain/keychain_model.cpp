/*
 * Derives the keychain's labels, usage and search results from the records passed in, keeping no
 * state of its own. The search texts built here are what searchKeeps scores a query against.
 */
#include "ui/screens/parc/keychain/keychain_model.h"

#include "ui/util/fuzzy_score.h"

#include <algorithm>

namespace quorindal {

QString keyAlgorithmLabel(SshKeyAlgorithm algorithm) {
  switch (algorithm) {
    case SshKeyAlgorithm::ed25519:
      return QStringLiteral("ed25519");
    case SshKeyAlgorithm::rsa:
      return QStringLiteral("RSA");
    case SshKeyAlgorithm::ecdsa:
      // Leaves the switch for the return below it, which also gives a value for a number outside
      // the enum.
      break;
  }
  return QStringLiteral("ECDSA");
}

KeyUsage keyUsageOf(const QString& keyId, const QList<HostItemPtr>& hosts, const QList<IdentityItemPtr>& identities) {
  KeyUsage usage;
  for (const HostItemPtr& host : hosts) {
    if (host->sshKeyId() == keyId) usage.hostLabels.append(host->label());
  }
  for (const IdentityItemPtr& identity : identities) {
    // An identity without a key holds an empty optional, which equals no id, so it is not counted.
    if (identity->sshKeyId() == keyId) usage.identityLabels.append(identity->label());
  }
  return usage;
}

int hostsUsingIdentity(const QString& identityId, const QList<HostItemPtr>& hosts) {
  return int(std::count_if(hosts.begin(), hosts.end(),
                           [&](const HostItemPtr& host) { return host->identityId() == identityId; }));
}

QString keySearchText(const SshKeyItem& key) {
  // A key without a comment adds nothing after the last space.
  return key.label() + QLatin1Char(' ') + key.fingerprintSha256() + QLatin1Char(' ') +
         key.comment().value_or(QString());
}

QString identitySearchText(const IdentityItem& identity) {
  return identity.label() + QLatin1Char(' ') + identity.username();
}

bool searchKeeps(const QString& search, const QString& text) {
  const QString query = search.trimmed();
  // A search of blanks alone trims to nothing and keeps every record, without scoring.
  return query.isEmpty() || fuzzyScore(query, text).has_value();
}

QString keySubtitle(const SshKeyItem& key) {
  // left() takes a shorter fingerprint whole.
  return keyAlgorithmLabel(key.algorithm()) + QStringLiteral(" · ") + key.fingerprintSha256().left(20);
}

}  // namespace quorindal
