// Two real engines keeping one account's vault in step through the fake server.

#include "account_fixture.h"

#include "core/sealed_blob.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <QFile>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

class AccountSyncTest : public AccountTest {
 protected:
  // A and B signed in to one account, both holding the host "web" (A made it).
  void twoDevicesWithOneHost() {
    a = makeDevice();
    addHost(*a, QStringLiteral("web"), QStringLiteral("10.0.0.1"));
    registerAndVerify(*a);
    b = makeDevice();
    signIn(*b);
    ASSERT_TRUE(b->host("web"));
  }

  std::unique_ptr<AccountDevice_> a, b;
};

TEST_F(AccountSyncTest, OneHostEditedOnBothDevicesEndsWithTheLaterEditAndAConflictCopy) {
  twoDevicesWithOneHost();
  editHost(*a, a->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.2"));
  clock.advance(1s);
  editHost(*b, b->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.3"));  // later: it wins
  sync(*a);
  sync(*b);
  sync(*a);

  for (AccountDevice_* device : {a.get(), b.get()}) {
    EXPECT_EQ(device->hostLabels(), QStringList({"web", "web (conflict)"}));
    EXPECT_EQ(device->host("web")->fields().address, "10.0.0.3");
    EXPECT_EQ(device->host("web (conflict)")->fields().address, "10.0.0.2");
  }
}

TEST_F(AccountSyncTest, ALocalDeletionAgainstARemoteEditBringsTheRecordBack) {
  twoDevicesWithOneHost();
  editHost(*b, b->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.9"));
  sync(*b);
  runTask(a->vault().remove(a->host("web")->id()));
  sync(*a);
  ASSERT_TRUE(a->host("web"));
  EXPECT_EQ(a->host("web")->fields().address, "10.0.0.9");
  EXPECT_EQ(a->hostLabels(), QStringList({"web"}));
}

// A pull refreshes only the records of the rows it brought: a deleted one leaves the records, an
// edited one shows its new content, the others stay as they were.
TEST_F(AccountSyncTest, APulledDeletionAndEditReachTheOtherDevicesRecords) {
  twoDevicesWithOneHost();
  addHost(*a, QStringLiteral("db"), QStringLiteral("10.0.0.7"));
  addHost(*a, QStringLiteral("cache"), QStringLiteral("10.0.0.8"));
  sync(*a);
  sync(*b);
  const auto sorted = [](QStringList labels) {
    labels.sort();
    return labels;
  };
  ASSERT_EQ(sorted(b->hostLabels()), QStringList({"cache", "db", "web"}));
  const HostItemPtr untouched = b->host("cache");

  runTask(a->vault().remove(a->host("db")->id()));
  editHost(*a, a->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.2"));
  sync(*a);
  sync(*b);
  EXPECT_EQ(sorted(b->hostLabels()), QStringList({"cache", "web"}));
  EXPECT_EQ(b->host("web")->fields().address, "10.0.0.2");
  EXPECT_EQ(b->host("cache"), untouched) << "a record the pull did not bring is the same object";
  // What the records show is what the vault holds after a restart.
  runTask(b->vault().lock());
  runTask(b->vault().unlock(kAccountPassword));
  EXPECT_EQ(sorted(b->hostLabels()), QStringList({"cache", "web"}));
}

TEST_F(AccountSyncTest, ALosingSettingsChangeIsDroppedWithoutACopy) {
  twoDevicesWithOneHost();
  const auto settings = [](const QString& theme) {
    SettingsItem::Fields fields;
    fields.appThemeId = theme;
    return std::make_shared<const SettingsItem>(VaultIds::kSettingsId, Timestamp::epoch(), fields);
  };
  runTask(a->vault().upsert(settings("dark")));
  sync(*a);
  sync(*b);
  runTask(a->vault().upsert(settings("light")));
  clock.advance(1s);
  runTask(b->vault().upsert(settings("system")));  // later: it wins
  sync(*b);
  const int before = int(a->vault().all().size());
  sync(*a);
  EXPECT_EQ(int(a->vault().all().size()), before) << "no copy of a settings record";
  EXPECT_EQ(a->vault().settings()->fields().appThemeId, "system");
}

TEST_F(AccountSyncTest, ManyRowsTravelInPagesOf500AndBatchesOf100) {
  a = makeDevice();
  registerAndVerify(*a);
  QList<VaultItemPtr> hosts;
  for (int i = 0; i < 1200; ++i) {
    hosts.append(std::make_shared<const HostItem>(
        a->vault().newId(), Timestamp::epoch(),
        HostItem::Fields{.label = QStringLiteral("h%1").arg(i), .address = "10.1.0.1"}));
  }
  runTask(a->vault().putAll(hosts));
  server.clearRequests();
  sync(*a);
  EXPECT_EQ(server.count("POST", "/vault/items"), 12);
  EXPECT_GE(server.rowsOf(kAccountEmail).size(), 1200);

  b = makeDevice();
  server.clearRequests();
  signIn(*b);
  const auto pages = server.requestsTo("GET", "/vault/items");
  ASSERT_GE(pages.size(), 3);
  EXPECT_EQ(pages[0].query.value("since"), "0");
  EXPECT_EQ(pages[0].query.value("limit"), "500");
  EXPECT_EQ(b->vault().all(VaultItemType::host).size(), 1200);

  // 250 changes go out as 100, 100 and 50.
  for (int i = 0; i < 250; ++i) {
    const HostItemPtr host = b->host(QStringLiteral("h%1").arg(i));
    HostItem::Fields fields = host->fields();
    fields.address = "10.2.0.1";
    hosts[i] = std::make_shared<const HostItem>(host->id(), host->updatedAt(), fields);
  }
  runTask(b->vault().putAll(hosts.mid(0, 250)));
  server.clearRequests();
  sync(*b);
  const auto batches = server.requestsTo("POST", "/vault/items");
  ASSERT_EQ(batches.size(), 3);
  EXPECT_EQ(batches[0].body["items"].size(), 100u);
  EXPECT_EQ(batches[1].body["items"].size(), 100u);
  EXPECT_EQ(batches[2].body["items"].size(), 50u);
}

TEST_F(AccountSyncTest, ThePagesOfAFirstPullAre500500And200) {
  a = makeDevice();
  registerAndVerify(*a);
  // Rows as another device pushed them: the pull pages through them whatever they hold.
  for (int i = 0; i < 1200; ++i) server.putRow(kAccountEmail, QStringLiteral("row-%1").arg(i), QStringLiteral("AAAA"));
  server.clearRequests();
  sync(*a);
  const auto pages = server.requestsTo("GET", "/vault/items");
  ASSERT_EQ(pages.size(), 3);
  EXPECT_EQ(pages[1].query.value("since").toLongLong() - pages[0].query.value("since").toLongLong(), 500);
  EXPECT_EQ(pages[2].query.value("since").toLongLong() - pages[1].query.value("since").toLongLong(), 500);
  EXPECT_EQ(a->vault().document()->syncCursor, server.vaultRevisionOf(kAccountEmail));
}

TEST_F(AccountSyncTest, AnEmptyPageThatSaysMoreFollowsEndsThePull) {
  twoDevicesWithOneHost();
  server.emptyPageWithMoreNext();
  server.clearRequests();
  sync(*a);
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::idle);
  EXPECT_LE(server.count("GET", "/vault/items"), 4);
}

// The server receives each row's blob as the vault file holds it, byte for byte: sealed records
// as written, and rows that are not canonical base64 as they were read. The other device keeps
// them so too.
TEST_F(AccountSyncTest, EveryBlobTravelsAsTheTextOfTheVaultFile) {
  a = makeDevice();
  addHost(*a, QStringLiteral("web"));
  addHost(*a, QStringLiteral("db"));
  const char* odd[] = {"AWhvc3R=", "AWhvc3Q", "not base64 at all!", "caf\u00e9"};
  QMap<QString, std::string> oddRows;
  for (const char* text : odd) {
    const QString id = a->vault().newId();
    a->vault().document()->items.insert(id, StoredItem::local(id, SealedBlob::fromText(text)));
    oddRows.insert(id, text);
  }
  runTask(a->vault().saveDocument());
  const auto fileRows = [](AccountDevice_& device) {
    QFile file(device.dir.root() + QStringLiteral("/data/quorindal/vault.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const Json document = Json::parse(file.readAll().toStdString());
    QMap<QString, std::string> blobs;
    for (const Json& row : document["items"]) {
      if (row["blob"].is_string())
        blobs.insert(QString::fromStdString(row["id"].get<std::string>()), row["blob"].get<std::string>());
    }
    return blobs;
  };
  const QMap<QString, std::string> written = fileRows(*a);
  ASSERT_EQ(written.size(), 6);
  for (const QString& id : oddRows.keys()) EXPECT_EQ(written.value(id), oddRows.value(id));

  server.clearRequests();
  registerAndVerify(*a);
  QMap<QString, std::string> sent;
  for (const auto& request : server.requestsTo("POST", "/vault/items")) {
    for (const Json& item : request.body["items"])
      sent.insert(QString::fromStdString(item["id"].get<std::string>()), item["blob"].get<std::string>());
  }
  const QMap<QString, std::string> after = fileRows(*a);
  for (const QString& id : written.keys()) EXPECT_EQ(after.value(id), written.value(id)) << id.toStdString();
  EXPECT_EQ(sent, after);

  b = makeDevice();
  signIn(*b);
  const QMap<QString, std::string> pulled = fileRows(*b);
  for (const QString& id : after.keys()) EXPECT_EQ(pulled.value(id), after.value(id)) << id.toStdString();
}

// B pushes while A's push is under way: A's cursor must not jump over B's row.
TEST_F(AccountSyncTest, ARowPushedByAnotherDeviceDuringOurPushStillArrives) {
  twoDevicesWithOneHost();
  addHost(*a, QStringLiteral("from-a"));
  server.hold("POST", "/vault/items");
  QCoro::Task<void> syncingA = a->account().syncNow();
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  addHost(*b, QStringLiteral("from-b"));
  sync(*b);  // B's row takes the revision before the one A's held push will get
  server.releaseHeld();
  runTask(std::move(syncingA));
  sync(*b);
  sync(*a);
  EXPECT_TRUE(a->host("from-b"));
}

}  // namespace
}  // namespace quorindal::test

namespace quorindal::test {
namespace {

class AccountSyncMendTest : public AccountSyncTest {};

// The vault locks while a run waits for the server: the run must not take the server's row as
// unreadable and push the local edit over another device's.
TEST_F(AccountSyncMendTest, ALockDuringAWaitingRunOverwritesNoServerRecord) {
  twoDevicesWithOneHost();
  const QString id = a->host("web")->id();
  editHost(*b, b->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.8"));
  sync(*b);
  const std::optional<QString> fromB = server.rowsOf(kAccountEmail).value(id).blob;
  editHost(*a, a->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.4"));

  server.hold("GET", "/vault/items");
  QCoro::Task<void> syncingA = a->account().syncNow();
  ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
  runTask(a->vault().lock());
  server.releaseHeld();
  runTask(std::move(syncingA));

  EXPECT_EQ(server.rowsOf(kAccountEmail).value(id).blob, fromB);
  // Unlocked again, the run decides with the key: B's later edit wins, A's becomes a copy.
  runTask(a->vault().unlock(kAccountPassword));
  settle(*a);
  EXPECT_EQ(a->hostLabels(), QStringList({"web", "web (conflict)"}));
}

// A pull merges B's edit, then the push fails: an edit made now must start from B's content.
TEST_F(AccountSyncMendTest, AfterAPullAndAFailedPushALaterEditKeepsBothChanges) {
  twoDevicesWithOneHost();
  editHost(*b, b->host("web"), QStringLiteral("web"), QStringLiteral("10.0.0.7"));
  sync(*b);
  addHost(*a, QStringLiteral("other"));
  server.failNext("POST", "/vault/items", 503, R"({"error":{"code":"unavailable"}})");
  sync(*a);
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::error);

  const HostItemPtr seen = a->host("web");
  EXPECT_EQ(seen->fields().address, "10.0.0.7");
  editHost(*a, seen, QStringLiteral("web-renamed"), seen->fields().address);
  sync(*a);
  sync(*b);
  ASSERT_TRUE(b->host("web-renamed"));
  EXPECT_EQ(b->host("web-renamed")->fields().address, "10.0.0.7");
}

}  // namespace
}  // namespace quorindal::test
