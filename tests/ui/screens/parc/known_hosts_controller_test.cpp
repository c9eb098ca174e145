// The known-hosts section's rules over a real vault: endpoint and host texts, sorting, search
// and forgetting pins.
#include "ui/screens/parc/known_hosts/known_hosts_controller.h"
#include "ui/screens/vault/vault_fixture.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Stores pins and hosts in a real vault, then checks how the known-hosts model and controller turn
// them into rows. The helper below writes each item to the vault at once, so a controller made
// afterwards finds them there. Pure functions give the endpoint, host label and sort key, while
// the controller holds the search, the selection and the forgetting of pins. Deletion runs as a
// task, and what becomes of the selection depends on whether that task succeeds.
struct Pins {
  explicit Pins(LocalVault& vault) : vault(vault) {}
  // The fingerprint is built from the address alone, so pins at different addresses differ while
  // two ports of one address share it. The stored item is returned so that a test can keep its id.
  KnownHostItemPtr pin(const QString& address, int port, const QString& type = "ssh-ed25519", qint64 seenMicros = 0) {
    auto pin = std::make_shared<const KnownHostItem>(
        vault.newId(), Timestamp::epoch(),
        KnownHostItem::Fields{.address = address,
                              .port = port,
                              .keyType = type,
                              .fingerprintSha256 = "SHA256:" + address.toUtf8().toBase64(),
                              .firstSeenAt = Timestamp::fromMicros(seenMicros)});
    runTask(vault.upsert(pin));
    return pin;
  }
  void host(const QString& label, const QString& address, int port, QList<HostPath> paths = {}) {
    runTask(vault.upsert(std::make_shared<const HostItem>(
        vault.newId(), Timestamp::epoch(),
        HostItem::Fields{.label = label, .address = address, .port = port, .paths = std::move(paths)})));
  }
  LocalVault& vault;
};

TEST(KnownHostsModel, EndpointShowsAPortOtherThan22AndHostLabelJoinsTheHostsAtThatEndpoint) {
  VaultFixture vaults;
  vaults.create();
  Pins make(*vaults.vault);
  make.host("web", "10.0.0.1", 22);
  make.host("web-bis", "10.0.0.1", 22);
  make.host("other port", "10.0.0.1", 2222);
  make.host("via path", "gw.example", 22, {HostPath("lan", "10.0.0.9", 22)});
  const QList<HostItemPtr> hosts = vaults.vault->allOf<HostItem>();

  const KnownHostItemPtr standard = make.pin("10.0.0.1", 22);
  const KnownHostItemPtr custom = make.pin("10.0.0.1", 2222);
  const KnownHostItemPtr onlyByPath = make.pin("10.0.0.9", 22);
  EXPECT_EQ(pinEndpoint(*standard), "10.0.0.1");
  EXPECT_EQ(pinEndpoint(*custom), "10.0.0.1:2222");
  // Address and port must both match: the two hosts on port 22 are joined with a comma, and the
  // one on 2222 is left out.
  EXPECT_EQ(pinHostLabel(*standard, hosts), "web, web-bis");
  EXPECT_EQ(pinHostLabel(*custom, hosts), "other port");
  EXPECT_EQ(pinHostLabel(*onlyByPath, hosts), "");
}

QStringList orderBy(const QList<KnownHostRow>& rows, const QString& column, bool ascending) {
  const std::vector<KnownHostRow> list(rows.begin(), rows.end());
  QStringList order;
  // The sort yields row indexes rather than rows, so each index is looked up in the same list to
  // get its endpoint.
  for (int i : voSortedRowOrder<KnownHostRow>(
           list, [&](const KnownHostRow& row) { return knownHostSortKey(column, row); }, ascending)) {
    order << list[std::size_t(i)].endpoint;
  }
  return order;
}

TEST(KnownHostsController, ColumnsSortByTheirKeysWithPinsWithoutHostAsTheEmptyText) {
  VaultFixture vaults;
  vaults.create();
  Pins make(*vaults.vault);
  make.host("zeta", "b.example", 22);
  make.host("alpha", "c.example", 22);
  make.pin("c.example", 22, "ssh-rsa", 30);
  make.pin("a.example", 22, "ssh-ed25519", 10);
  make.pin("b.example", 22, "ecdsa-sha2-nistp256", 20);
  KnownHostsController section(*vaults.vault);
  const QList<KnownHostRow> rows = section.rows();

  EXPECT_EQ(orderBy(rows, "address", true), QStringList({"a.example", "b.example", "c.example"}));
  // The pin at a.example has no host, so its key is the empty text and comes first; then alpha
  // (c.example) and zeta (b.example).
  EXPECT_EQ(orderBy(rows, "host", true), QStringList({"a.example", "c.example", "b.example"}));
  // Descending by key type: ssh-rsa, ssh-ed25519, ecdsa-sha2-nistp256.
  EXPECT_EQ(orderBy(rows, "type", false), QStringList({"c.example", "a.example", "b.example"}));
  EXPECT_EQ(orderBy(rows, "seen", true), QStringList({"a.example", "b.example", "c.example"}));
  // The fingerprint column yields no key, which marks it as not sortable.
  EXPECT_FALSE(knownHostSortKey("fp", rows.first()));
}

TEST(KnownHostsController, SearchMatchesAddressTypeAndFingerprintWhileTheTotalCountsAll) {
  VaultFixture vaults;
  vaults.create();
  Pins make(*vaults.vault);
  make.pin("web.example", 22, "ssh-ed25519");
  make.pin("db.example", 22, "ssh-rsa");
  KnownHostsController section(*vaults.vault);
  // The spaces around the query are ignored; "rsa" then matches the key type ssh-rsa only.
  section.setSearch("  rsa ");
  ASSERT_EQ(section.rows().size(), 1);
  EXPECT_EQ(section.rows().first().endpoint, "db.example");
  section.setSearch("nothing-like-it");
  EXPECT_TRUE(section.rows().isEmpty());
  EXPECT_EQ(section.total(), 2);
}

TEST(KnownHostsController, ForgettingSeveralPinsDeletesEachAndEmptiesTheSelection) {
  VaultFixture vaults;
  vaults.create();
  Pins make(*vaults.vault);
  const QString a = make.pin("a", 22)->id();
  const QString b = make.pin("b", 22)->id();
  const QString c = make.pin("c", 22)->id();
  const QString kept = make.pin("d", 22)->id();
  KnownHostsController section(*vaults.vault);
  // One selected id gives back its pin. The null check turns a missing pin into a failed
  // comparison instead of a crash.
  EXPECT_EQ(section.select({a}) ? section.select({a})->id() : QString(), a);
  // Several ids have no single pin to show, hence null.
  EXPECT_EQ(section.select({a, b, c}), nullptr);

  runTask(section.forget({a, b, c}));
  EXPECT_TRUE(section.current().selected.isEmpty());
  ASSERT_EQ(section.total(), 1);
  EXPECT_EQ(section.rows().first().pin->id(), kept);
}

TEST(KnownHostsController, AFailedDeletionKeepsTheSelection) {
  VaultFixture vaults;
  vaults.create();
  Pins make(*vaults.vault);
  const QString a = make.pin("a", 22)->id();
  KnownHostsController section(*vaults.vault);
  section.select({a});
  // Locking after the selection is made lets the deletion itself fail, with the code "locked".
  runTask(vaults.vault->lock());
  EXPECT_EQ(vaultCodeOf(section.forget({a})), "locked");
  EXPECT_EQ(section.current().selected, QSet<QString>({a}));
}

}  // namespace
}  // namespace quorindal::test
