// The encrypted export file as operations of the local vault: export from one vault, import
// into another over real vault files.

#include "crafted_export.h"
#include "support/fake_keychain.h"
#include "support/fake_local_auth.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/secure_quick_unlock_store.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_item_codec.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// Differs from the export passphrase, so code that confused the two would fail to open the vault
// or the file.
constexpr const char* kMasterPassword = "correct horse battery staple";
constexpr const char* kPassphrase = "export passphrase";

// One device: its own folder, keychain and vault.
struct Device {
  // Members are initialized in the order they are declared, not the order listed here. The
  // keychain and localAuth must therefore precede quickUnlock, and quickUnlock and files must
  // precede the vault.
  explicit Device(const QString& folder, Clock& clock)
      : quickUnlock(keychain, localAuth),
        files(folder),
        vault("device", quickUnlock, "Unlock your Quorindal vault", files, clock) {
    runTask(vault.init());
    runTask(vault.create(kMasterPassword));
    // Installed after init and create, so syncCalls counts only what the tests do. The lambda
    // holds this, so a Device must stay where it was constructed.
    vault.setSyncHook([this](bool immediate) { syncCalls.append(immediate); });
  }

  FakeKeychain keychain;
  FakeLocalAuth localAuth;
  SecureQuickUnlockStore quickUnlock;
  FileVaultStore files;
  LocalVault vault;
  QList<bool> syncCalls;
};

// A template because an import yields a count and an export yields bytes. Code and message are
// joined by a bar, so an error without a message reads "locked|". Success gives the fixed text
// below, which matches no expected error, and other exception types pass through.
template <class T>
std::string exportErrorOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const VaultException& error) {
    return (error.code() + "|" + error.message()).toStdString();
  }
  return "(no VaultException)";
}

class VaultExportTest : public ::testing::Test {
 protected:
  VaultExportTest() : source(dir.path() + "/source", clock), target(dir.path() + "/target", clock) {}

  // The id always comes from the source vault, even for a host stored in the target. The epoch is
  // just a starting value: the tests rely on the clock's time at each upsert to decide which
  // version is newer.
  HostItemPtr host(const QString& label) {
    return std::make_shared<const HostItem>(
        source.vault.newId(), Timestamp::epoch(),
        HostItem::Fields{.label = label, .address = label + ".example", .password = "pw-" + label});
  }

  // The stored maps of every record, by id, for comparing two vaults.
  static QMap<QString, std::string> contents(const LocalVault& vault) {
    QMap<QString, std::string> maps;
    // QMap sorts by id, so two vaults compare equal whatever order all() returns their items in.
    for (const VaultItemPtr& item : vault.all()) maps.insert(item->id(), VaultItemCodec::encode(*item).dump());
    return maps;
  }

  // dir and clock must be declared before the devices, whose constructors use them. Both devices
  // share the one clock, which makes their timestamps comparable.
  TempSupportDir dir;
  ManualClock clock;
  Device source;
  Device target;
};

}  // namespace

TEST_F(VaultExportTest, ImportIntoAnEmptyVaultTakesEveryRecord) {
  runTask(source.vault.upsert(host("web")));
  clock.advance(1s);
  runTask(source.vault.upsert(host("db")));
  runTask(source.vault.upsert(std::make_shared<const IdentityItem>(
      source.vault.newId(), Timestamp::epoch(), IdentityItem::Fields{.label = "ops", .username = "root"})));
  // Adds a settings record to the vault, which is why the count below is 4: two hosts, one
  // identity and these settings.
  ASSERT_TRUE(runTask(source.vault.setQuickUnlockMode(QuickUnlockMode::automatic)));
  // Gives the source a last-connected time, so that finding none in the target later means
  // something.
  runTask(source.vault.touchHost(source.vault.all(VaultItemType::host).first()->id(),
                                 QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC), std::nullopt));
  const int records = int(source.vault.all().size());
  ASSERT_EQ(records, 4);

  const QByteArray file = runTask(source.vault.exportEncrypted(kPassphrase));
  EXPECT_EQ(source.vault.all().size(), records) << "exporting changes nothing";

  const qint64 revision = target.vault.revision().value();
  EXPECT_EQ(runTask(target.vault.importEncrypted(file, kPassphrase)), records);
  // All four records go in with a single save: the revision rises by 1, not by 4, and the sync
  // hook is called once, without asking for immediate sync.
  EXPECT_EQ(target.vault.revision().value(), revision + 1);
  EXPECT_EQ(target.syncCalls, QList<bool>{false});

  QMap<QString, std::string> expected = contents(source.vault);
  EXPECT_EQ(contents(target.vault), expected);
  const VaultDocument* document = target.vault.document();
  for (const QString& id : expected.keys()) {
    // contents() compares the items but not the StoredItem around them, so the dirty flag and the
    // row's own revision need this separate look.
    const StoredItem* row = document->items.find(id);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->dirty);
    EXPECT_EQ(row->revision, 0);
  }
  EXPECT_TRUE(document->lastConnectedAt.isEmpty()) << "device-local state stays on its device";
  EXPECT_EQ(target.keychain.entries(), (QMap<QString, QString>{}))
      << "an imported settings record does not switch quick unlock on here";

  // Saved: a restart of the target still holds the records.
  runTask(target.vault.lock());
  runTask(target.vault.unlock(kMasterPassword));
  EXPECT_EQ(contents(target.vault), expected);

  // Nothing in the file is newer now: a second import takes nothing and saves nothing.
  const qint64 after = target.vault.revision().value();
  // Equal timestamps do not count as newer. The revision stays put, and the hook's list still
  // holds just the call from the first import.
  EXPECT_EQ(runTask(target.vault.importEncrypted(file, kPassphrase)), 0);
  EXPECT_EQ(target.vault.revision().value(), after);
  EXPECT_EQ(target.syncCalls.size(), 1);
}

TEST_F(VaultExportTest, TheNewerVersionOfEachRecordWins) {
  const HostItemPtr web = host("web");
  const HostItemPtr db = host("db");
  runTask(source.vault.upsert(web));
  runTask(source.vault.upsert(db));
  // Gives both vaults the same two records with the same ids; the edits below then diverge from a
  // common start.
  runTask(target.vault.importEncrypted(runTask(source.vault.exportEncrypted(kPassphrase)), kPassphrase));

  // The source renames web later; the target renames db later still.
  clock.advance(1min);
  HostItem::Changes renameWeb;
  renameWeb.label = "web (source)";
  // copyWith keeps the id, so the upsert replaces web instead of adding a second host.
  runTask(source.vault.upsert(source.vault.byId<HostItem>(web->id())->copyWith(renameWeb)));
  clock.advance(1min);
  HostItem::Changes renameDb;
  renameDb.label = "db (target)";
  runTask(target.vault.upsert(target.vault.byId<HostItem>(db->id())->copyWith(renameDb)));

  // Taking the first upserts as minute 0, the file holds web from minute 1 and db from minute 0.
  // The target has web from minute 0 and db from minute 2, so only web is taken and the count is
  // 1.
  EXPECT_EQ(runTask(target.vault.importEncrypted(runTask(source.vault.exportEncrypted(kPassphrase)), kPassphrase)), 1);
  EXPECT_EQ(target.vault.byId<HostItem>(web->id())->label(), "web (source)");
  EXPECT_EQ(target.vault.byId<HostItem>(db->id())->label(), "db (target)");
}

TEST_F(VaultExportTest, FailedImportsLeaveTheVaultAsItWas) {
  runTask(source.vault.upsert(host("web")));
  const QByteArray file = runTask(source.vault.exportEncrypted(kPassphrase));
  // A record of the target's own makes the comparison meaningful: an import that wiped or replaced
  // the vault would lose it.
  runTask(target.vault.upsert(host("mine")));
  const QMap<QString, std::string> before = contents(target.vault);
  const qint64 revision = target.vault.revision().value();

  EXPECT_EQ(exportErrorOf(target.vault.importEncrypted(file, "not the passphrase")), "export_wrong_passphrase|");
  // The valid group comes before the unknown type on purpose. An import that stored records as it
  // read them would leave "fine" behind, so the whole file has to be checked before anything is
  // taken.
  const Json unknownType = {
      {"items",
       Json::array({{{"id", VaultIds::random().toStdString()}, {"type", "group"}, {"data", {{"label", "fine"}}}},
                    {{"type", "spaceship"}, {"data", Json::object()}}})}};
  // The payload is packed with the matching passphrase, so the failure comes from its content and
  // not from opening the file.
  EXPECT_EQ(exportErrorOf(target.vault.importEncrypted(craftedExport(unknownType, "pw"), "pw")),
            "corrupted|unknown item type");
  EXPECT_EQ(exportErrorOf(target.vault.importEncrypted("{}", "pw")), "corrupted|not a quorindal export");
  EXPECT_EQ(contents(target.vault), before);
  EXPECT_EQ(target.vault.revision().value(), revision);

  runTask(target.vault.lock());
  // File and passphrase are both right here, which leaves the lock as the only reason to refuse.
  EXPECT_EQ(exportErrorOf(target.vault.importEncrypted(file, kPassphrase)), "locked|");
  EXPECT_EQ(exportErrorOf(target.vault.exportEncrypted(kPassphrase)), "locked|");
}

TEST_F(VaultExportTest, AnEarlierProductsFileImports) {
  // The group has a proper UUID and keeps it, while "host-1" is not one and must be replaced on
  // import.
  const QString groupId = VaultIds::random();
  const Json payload = {
      {"items", Json::array({
                    {{"id", groupId.toStdString()},
                     {"type", "group"},
                     {"data", {{"label", "Legacy"}}},
                     {"updated_at", "2025-06-01T08:00:00.000Z"}},
                    {{"id", "host-1"},
                     {"type", "host"},
                     {"data", {{"label", "old box"}, {"address", "192.0.2.4"}, {"group_id", groupId.toStdString()}}},
                     {"updated_at", "2025-06-01T08:00:00.000Z"}},
                })}};
  // The third argument names the earlier product's format, which the import has to accept like its
  // own.
  EXPECT_EQ(runTask(target.vault.importEncrypted(craftedExport(payload, "old pass", "pellacor-export"), "old pass")),
            2);
  const auto hosts = target.vault.allOf<HostItem>();
  ASSERT_EQ(hosts.size(), 1);
  EXPECT_TRUE(VaultIds::isUuid(hosts[0]->id()));
  EXPECT_EQ(hosts[0]->label(), "old box");
  // The host's own id changed, but its reference to the group must still carry the group's
  // unchanged id, or the host would drop out of its group.
  EXPECT_EQ(hosts[0]->groupId(), std::optional<QString>(groupId));
  EXPECT_TRUE(target.vault.byId<GroupItem>(groupId));
}
