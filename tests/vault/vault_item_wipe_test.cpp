// A record's secrets are zeroed before it is let go, only where nothing else still reads them.

#include "vault/vault_item_wipe.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorindal {
namespace {

// A secret built at run time, as one opened from the vault file is (a buffer of its own).
QString secret(const char* text) { return QString::fromLatin1(text) + QString::number(42); }

bool zeroed(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() != 0) return false;
  }
  return !text.isEmpty();
}

struct RecordCase {
  const char* name;
  std::function<VaultItemPtr()> make;
  std::function<QList<QString>(const VaultItemPtr&)> secrets;
};

const RecordCase kRecords[] = {
    {"host password",
     [] {
       HostItem::Fields f;
       f.password = secret("hunter");
       return std::make_shared<const HostItem>("h", Timestamp::now(), f);
     },
     [](const VaultItemPtr& item) { return QList<QString>{*itemAs<HostItem>(item)->password()}; }},
    {"identity password",
     [] {
       IdentityItem::Fields f;
       f.password = secret("swordfish");
       return std::make_shared<const IdentityItem>("i", Timestamp::now(), f);
     },
     [](const VaultItemPtr& item) { return QList<QString>{*itemAs<IdentityItem>(item)->password()}; }},
    {"key and passphrase",
     [] {
       SshKeyItem::Fields f;
       f.privateKey = secret("-----BEGIN OPENSSH PRIVATE KEY-----");
       f.passphrase = secret("open sesame");
       return std::make_shared<const SshKeyItem>("k", Timestamp::now(), f);
     },
     [](const VaultItemPtr& item) {
       const auto key = itemAs<SshKeyItem>(item);
       return QList<QString>{key->privateKey(), *key->passphrase()};
     }},
    {"GitHub token",
     [] {
       GithubAccountItem::Fields f;
       f.token = secret("ghp_");
       return std::make_shared<const GithubAccountItem>("g", Timestamp::now(), f);
     },
     [](const VaultItemPtr& item) { return QList<QString>{itemAs<GithubAccountItem>(item)->token()}; }},
    {"AI key",
     [] {
       AiCredentialItem::Fields f;
       f.apiKey = secret("sk-");
       return std::make_shared<const AiCredentialItem>("a", Timestamp::now(), f);
     },
     [](const VaultItemPtr& item) { return QList<QString>{itemAs<AiCredentialItem>(item)->apiKey()}; }},
    {"database password",
     [] {
       DbConnectionItem::Fields f;
       f.password = secret("postgres");
       return std::make_shared<const DbConnectionItem>("d", Timestamp::now(), f);
     },
     [](const VaultItemPtr& item) { return QList<QString>{itemAs<DbConnectionItem>(item)->password()}; }},
};

TEST(VaultItemWipe, ARecordHeldOnlyHereHasItsSecretsZeroedAndOneStillInUseKeepsThem) {
  for (const RecordCase& c : kRecords) {
    SCOPED_TRACE(c.name);
    {
      VaultItemPtr item = c.make();
      wipeSecretsIfSoleOwner(item);
      // Read through the record itself, alive: its own buffers hold zeros now.
      const VaultItemPtr reader = item;
      for (const QString& text : c.secrets(reader)) EXPECT_TRUE(zeroed(text));
    }
    {
      VaultItemPtr item = c.make();
      const VaultItemPtr stillUsed = item;  // a screen or a connection holds it
      wipeSecretsIfSoleOwner(item);
      for (const QString& text : c.secrets(stillUsed)) EXPECT_FALSE(zeroed(text));
    }
    {
      VaultItemPtr item = c.make();
      const QList<QString> copies = c.secrets(item);  // the texts themselves shared elsewhere
      wipeSecretsIfSoleOwner(item);
      for (const QString& text : copies) EXPECT_FALSE(zeroed(text));
    }
  }
}

}  // namespace
}  // namespace quorindal
