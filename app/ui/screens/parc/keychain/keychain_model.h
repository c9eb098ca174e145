#pragma once

// What the keychain shows of the vault's keys and identities: labels, who uses a key, and the
// search texts the toolbar filters on. Plain functions over records.

#include "vault/host_item.h"
#include "vault/identity_item.h"
#include "vault/ssh_key_item.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorindal {

// "ed25519", "RSA" or "ECDSA", in every language.
QString keyAlgorithmLabel(SshKeyAlgorithm algorithm);

// The records that name a key directly; a host reaching it only through its identity does not
// count.
struct KeyUsage {
  QStringList hostLabels;      // vault order
  QStringList identityLabels;  // vault order
  int count() const { return int(hostLabels.size() + identityLabels.size()); }
};
KeyUsage keyUsageOf(const QString& keyId, const QList<HostItemPtr>& hosts, const QList<IdentityItemPtr>& identities);
// The hosts that name the identity.
int hostsUsingIdentity(const QString& identityId, const QList<HostItemPtr>& hosts);

// The label, the fingerprint and the comment; an identity's label and user name.
QString keySearchText(const SshKeyItem& key);
QString identitySearchText(const IdentityItem& identity);
// A trimmed search keeps a record when it scores against the record's text; an empty one keeps all.
bool searchKeeps(const QString& search, const QString& text);

// The algorithm label, " · " and the first 20 characters of the fingerprint.
QString keySubtitle(const SshKeyItem& key);

}  // namespace quorindal
