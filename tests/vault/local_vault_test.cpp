/*
 * Follows a LocalVault through its life on one device: creating, unlocking by password or by key,
 * changing records, locking by hand or after time away, and loading old or damaged rows. The cases
 * act through the vault, then look at the live side (status, revision, records) and often at the
 * saved side through readDocument, since the two can differ. After restart a created vault is
 * locked, knows only what was saved and counts revisions from 0 again. Rows that the vault would
 * not write itself are planted with writeDocument before such a restart, so that the next unlock
 * has to deal with them.
 */
#include "local_vault_fixture.h"

#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "vault/vault_item_codec.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;
using namespace std::chrono_literals;

namespace {

// Records the status as it is when each signal arrives, so short-lived steps such as unlocking
// show up too. The list is held by reference and the connection is not cut, so it must outlive the
// status changes it watches.
void statusesSeen(const LocalVault& vault, QList<VaultStatus>& seen) {
  QObject::connect(&vault.status(), &NotifierSignals::changed,
                   [&vault, &seen] { seen.append(vault.status().value()); });
}

// The parameter is taken by value because a coroutine keeps its parameters in its own frame; a
// reference could outlive the key it points to.
QCoro::Task<std::optional<QByteArray>> readKey(std::optional<QByteArray> key) { co_return key; }

// For lists of hosts only. The order is kept, so comparing the labels also checks the order in
// which the vault returns its records.
QStringList labelsOf(const QList<VaultItemPtr>& items) {
  QStringList labels;
  for (const VaultItemPtr& item : items) labels.append(itemAs<HostItem>(item)->label());
  return labels;
}

}  // namespace

TEST_F(LocalVaultTest, CreateLockUnlockAndRestartKeepEveryRecord) {
  EXPECT_EQ(vault->status().value(), VaultStatus::uninitialized);
  const QString recovery = runTask(vault->create(kPassword));
  EXPECT_EQ(recovery.size(), 64);
  EXPECT_EQ(vault->status().value(), VaultStatus::unlocked);
  EXPECT_EQ(vault->revision().value(), 1);

  const HostItemPtr web = host("web");
  runTask(vault->upsert(web));
  runTask(vault->upsert(host("db")));
  runTask(vault->lock());
  EXPECT_EQ(vault->status().value(), VaultStatus::locked);
  EXPECT_TRUE(vault->all().isEmpty());
  // A locked vault has no key to seal with, so the write is refused, and the later lists confirm
  // that "late" was not kept for afterwards.
  EXPECT_EQ(vaultError(vault->upsert(host("late"))).code(), "locked");

  runTask(vault->unlock(kPassword));
  EXPECT_EQ(labelsOf(vault->all()), QStringList({"web", "db"}));

  // The earlier lock kept the same vault object; from here the records can come only from the
  // saved document.
  restart();
  EXPECT_EQ(vault->status().value(), VaultStatus::locked);
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(labelsOf(vault->all(VaultItemType::host)), QStringList({"web", "db"}));
  EXPECT_EQ(vault->byId<HostItem>(web->id())->address(), "10.0.0.5");
}

// The shell is built when the status turns unlocked: it must find every record then, and no
// revision bump may follow to make it read them all again.
TEST_F(LocalVaultTest, TheUnlockedStatusComesWithEveryRecordAndNoRevisionAfterIt) {
  runTask(vault->create(kPassword));
  runTask(vault->upsert(host("web")));
  runTask(vault->upsert(host("db")));
  restart();
  QStringList seenAtUnlocked;
  // No real revision is negative, so the last check also fails if the unlocked status never
  // arrives.
  qint64 revisionAtUnlocked = -1;
  // Reading inside the handler catches the state at the moment of the change. Reading after the
  // unlock would also pass if the records came in later than the status.
  QObject::connect(&vault->status(), &NotifierSignals::changed, [&] {
    if (vault->status().value() != VaultStatus::unlocked) return;
    seenAtUnlocked = labelsOf(vault->all());
    revisionAtUnlocked = vault->revision().value();
  });

  runTask(vault->unlock(kPassword));
  EXPECT_EQ(seenAtUnlocked, QStringList({"web", "db"}));
  EXPECT_EQ(revisionAtUnlocked, vault->revision().value());
}

TEST_F(LocalVaultTest, CreateOverAnExistingVaultIsRefusedAndLeavesTheFile) {
  runTask(vault->create(kPassword));
  QFile file(dir.filePath("vault.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  const VaultException error = vaultError(vault->create("another"));
  EXPECT_EQ(error.code(), "corrupted");
  // The code alone is not enough here, as create also answers "corrupted" when the file could not
  // be loaded; the message names the actual reason.
  EXPECT_EQ(error.message(), "vault already exists");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(LocalVaultTest, WrongPasswordStaysLockedWithoutCountingARevision) {
  runTask(vault->create(kPassword));
  runTask(vault->upsert(host("web")));
  restart();
  QList<VaultStatus> seen;
  statusesSeen(*vault, seen);

  EXPECT_EQ(vaultError(vault->unlock("not the password")).code(), "wrong_password");
  // The failed attempt passes through unlocking and must come back to locked, or a listener would
  // be left showing an unlock in progress.
  EXPECT_EQ(seen, QList<VaultStatus>({VaultStatus::unlocking, VaultStatus::locked}));
  // The counter began at 0 with the restart, and the failure adds nothing. The good unlock below
  // makes it 1.
  EXPECT_EQ(vault->revision().value(), 0);
  EXPECT_TRUE(vault->all().isEmpty());

  runTask(vault->unlock(kPassword));
  EXPECT_EQ(vault->revision().value(), 1);
  seen.clear();
  // An open vault accepts any password here without looking at it, so unlock cannot serve as a
  // password check; checkMasterPassword is the call for that.
  runTask(vault->unlock("already open: not even derived"));
  EXPECT_TRUE(seen.isEmpty());
}

TEST_F(LocalVaultTest, OperationsWithoutADocumentOrKeyAreRefused) {
  const VaultException none = vaultError(vault->unlock(kPassword));
  EXPECT_EQ(none.code(), "locked");
  // A vault that does not exist and one that is merely locked share the code "locked". This
  // message, against the empty one further down, is what separates them.
  EXPECT_EQ(none.message(), "vault not created");
  // touchHost needs a document but no key, so it fails here although it works on a locked vault.
  EXPECT_EQ(vaultError(vault->touchHost("h", QDateTime(), std::nullopt)).message(), "vault not created");

  runTask(vault->lock());  // nothing to lock
  EXPECT_EQ(vault->status().value(), VaultStatus::uninitialized);
  EXPECT_EQ(vault->revision().value(), 0);

  runTask(vault->create(kPassword));
  runTask(vault->lock());
  // The vault is already locked, so this call must change nothing; if it counted, the revision
  // below would be 3.
  runTask(vault->lock());
  EXPECT_EQ(vault->revision().value(), 2);  // create, one lock
  const VaultException locked = vaultError(vault->remove("x"));
  EXPECT_EQ(locked.code(), "locked");
  EXPECT_TRUE(locked.message().isEmpty());
  EXPECT_EQ(vault->byId<HostItem>("x"), nullptr);
}

TEST_F(LocalVaultTest, UpsertStampsSealsAndMarksTheRowDirty) {
  runTask(vault->create(kPassword));
  // Moves the time on, so the stamp checked below cannot be left over from when the vault was
  // created.
  clock.advance(90s);
  const HostItemPtr web = host("web");
  runTask(vault->upsert(web));

  const auto stored = vault->byId<HostItem>(web->id());
  EXPECT_EQ(stored->updatedAt(), Timestamp::fromDateTime(clock.now()));
  // The id exists but belongs to a host: a lookup by type and id has to match both.
  EXPECT_EQ(vault->byId(VaultItemType::identity, web->id()), nullptr);

  const VaultDocument document = readDocument();
  const StoredItem* row = document.items.find(web->id());
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->dirty);
  // Revision 0 with the dirty flag set is how a row looks that has not been pushed yet.
  EXPECT_EQ(row->revision, 0);
  const Json map = openJson(vaultKey(), *row->blob, SealAad::item(web->id()));
  EXPECT_EQ(map["data"]["label"], "web");
}

TEST_F(LocalVaultTest, DeleteLeavesATombstoneThatAnUpsertRevives) {
  runTask(vault->create(kPassword));
  const HostItemPtr web = host("web");
  runTask(vault->upsert(web));
  // Set in memory only, it reaches disk with the save that remove makes. The 7 must then pass
  // through the tombstone and the revival, so the row does not start over as a new one at 0.
  vault->document()->items.find(web->id())->revision = 7;  // as the sync engine would
  const qint64 revision = vault->revision().value();

  // With no row to delete, nothing changes: no revision is counted and no error is raised.
  runTask(vault->remove("unknown-id"));
  EXPECT_EQ(vault->revision().value(), revision);

  runTask(vault->remove(web->id()));
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_TRUE(vault->all().isEmpty());
  // The row is copied, not pointed to, because the document it sits in is a temporary that is gone
  // after this statement.
  StoredItem tombstone = *readDocument().items.find(web->id());
  EXPECT_TRUE(tombstone.deleted);
  EXPECT_FALSE(tombstone.blob.has_value());
  EXPECT_TRUE(tombstone.dirty);
  EXPECT_EQ(tombstone.revision, 7);

  runTask(vault->upsert(web));
  const StoredItem revived = *readDocument().items.find(web->id());
  EXPECT_FALSE(revived.deleted);
  EXPECT_TRUE(revived.blob.has_value());
  EXPECT_EQ(revived.revision, 7);
  EXPECT_EQ(vault->all().size(), 1);
}

TEST_F(LocalVaultTest, HooksFollowLocalChangesOnly) {
  int syncCalls = 0;
  vault->setSyncHook([&syncCalls](bool immediate) {
    EXPECT_FALSE(immediate);
    ++syncCalls;
  });
  runTask(vault->create(kPassword));
  EXPECT_EQ(syncCalls, 0);
  const HostItemPtr web = host("web");
  runTask(vault->upsert(web));
  // The time of the last connection stays on this device, so there is nothing to sync: the count
  // is 1 after the upsert, still 1 after this, and 2 after the delete. Locking and unlocking leave
  // it at 2.
  runTask(vault->touchHost(web->id(), clock.now(), std::nullopt));
  EXPECT_EQ(syncCalls, 1);
  runTask(vault->remove(web->id()));
  EXPECT_EQ(syncCalls, 2);
  runTask(vault->lock());
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(syncCalls, 2);
}

TEST_F(LocalVaultTest, SettingsUpsertAppliesQuickUnlockModeToTheKeychain) {
  runTask(vault->create(kPassword));
  EXPECT_EQ(vault->settings(), nullptr);
  // The settings live under one fixed id, so each upsert replaces the same row instead of adding
  // another.
  const auto settings = std::make_shared<const SettingsItem>(VaultIds::kSettingsId, Timestamp::epoch());
  runTask(vault->upsert(settings->copyWith(QuickUnlockMode::authenticator)));
  EXPECT_EQ(quickUnlock.mode, QuickUnlockMode::authenticator);
  ASSERT_TRUE(quickUnlock.key.has_value());
  EXPECT_EQ(*quickUnlock.key, vaultKey());
  EXPECT_EQ(vault->settings()->quickUnlockMode(), QuickUnlockMode::authenticator);

  // Switching the mode off must also remove the stored key, or the keychain would still hold a
  // working way into the vault.
  runTask(vault->upsert(vault->settings()->copyWith(QuickUnlockMode::off)));
  EXPECT_FALSE(quickUnlock.key.has_value());
}

TEST_F(LocalVaultTest, DamagedRowsAreSkippedAndKeptWhileTheRestLoads) {
  // A few rows open one by one, many rows open in parallel: both must skip the same way.
  for (const int extra : {0, 400}) {
    SCOPED_TRACE(extra);
    // The second round would otherwise find the first round's vault, and create refuses to run
    // over one.
    runTask(vault->wipeDevice());
    runTask(vault->create(kPassword));
    QList<VaultItemPtr> hosts{host("web"), host("db")};
    for (int n = 0; n < extra; ++n) hosts.append(host(QStringLiteral("extra-%1").arg(n)));
    runTask(vault->putAll(hosts));
    // Taken while the vault is open, so that some of the planted rows can be sealed with the real
    // key and fail only at a later step.
    const QByteArray key = vaultKey();

    VaultDocument document = readDocument();
    struct Damage {
      const char* id;
      QString blob;
    };
    // Each row fails for a reason of its own: text that is not base64, a foreign key, JSON that is
    // a list, an unknown type, JSON that is cut short, and a sound host sealed for the id ending
    // in 99 but stored under the one ending in 06. All ids are UUIDs, so the renaming of legacy
    // ids plays no part.
    const Damage damages[] = {
        {"00000000-0000-4000-8000-000000000001", QStringLiteral("not base64 at all!")},
        {"00000000-0000-4000-8000-000000000002",
         seal(randomBytes(32), "{}", SealAad::item("00000000-0000-4000-8000-000000000002"))},
        {"00000000-0000-4000-8000-000000000003",
         seal(key, "[1,2,3]", SealAad::item("00000000-0000-4000-8000-000000000003"))},
        {"00000000-0000-4000-8000-000000000004", sealJson(key, Json{{"type", "spaceship"}, {"data", Json::object()}},
                                                          SealAad::item("00000000-0000-4000-8000-000000000004"))},
        {"00000000-0000-4000-8000-000000000005",
         seal(key, "{\"type\":", SealAad::item("00000000-0000-4000-8000-000000000005"))},
        {"00000000-0000-4000-8000-000000000006", sealJson(key, Json{{"type", "host"}, {"data", Json::object()}},
                                                          SealAad::item("00000000-0000-4000-8000-000000000099"))},
    };
    for (const Damage& damage : damages)
      document.items.insert(damage.id, StoredItem::local(damage.id, SealedBlob::fromText(damage.blob)));
    writeDocument(document);

    restart();
    runTask(vault->unlock(kPassword));
    const QList<VaultItemPtr> loaded = vault->all();
    // The six damaged rows are left out and no sound one goes with them: 2 hosts in the first
    // round, 402 in the second. The labels below check that opening in parallel keeps the order as
    // well.
    ASSERT_EQ(loaded.size(), 2 + extra);
    EXPECT_EQ(labelsOf(loaded.mid(0, 2)), QStringList({"web", "db"}));

    // Any later change writes the document again. This is where rows that were only skipped in
    // memory could be lost from disk, so they are compared after it.
    runTask(vault->upsert(host("ssh")));
    const VaultDocument after = readDocument();
    for (const Damage& damage : damages) {
      SCOPED_TRACE(damage.id);
      const StoredItem* row = after.items.find(damage.id);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->blob, damage.blob.toStdString());
    }
  }
}

TEST_F(LocalVaultTest, HostLocalStateStaysOnTheDevice) {
  runTask(vault->create(kPassword));
  auto paths = QList<HostPath>{HostPath("", "10.0.0.5", 22), HostPath("Office", "office.example", 2200)};
  const auto web = std::make_shared<const HostItem>(
      vault->newId(), Timestamp::epoch(), HostItem::Fields{.label = "web", .address = "10.0.0.5", .paths = paths});
  runTask(vault->upsert(web));
  // Starting clean shows whether touchHost marks the row; it must not, since what it stores is not
  // part of the synced record.
  vault->document()->items.find(web->id())->dirty = false;  // pushed
  const qint64 revision = vault->revision().value();
  const QDateTime connected = clock.now().addSecs(30);

  // The path is matched by address and port: the name "ignored" is dropped and the host's own
  // entry, "Office", is what comes back.
  runTask(vault->touchHost(web->id(), connected, HostPath("ignored", "office.example", 2200)));
  // The revision moves although the row stays clean, because the time shown for the host has
  // changed.
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_EQ(vault->byId<HostItem>(web->id())->lastConnectedAt(), Timestamp::fromDateTime(connected));
  EXPECT_EQ(vault->lastPathOf(web->id()), HostPath("Office", "office.example", 2200));
  EXPECT_FALSE(readDocument().items.find(web->id())->dirty);

  runTask(vault->touchHost("no-such-host", connected, std::nullopt));
  EXPECT_EQ(vault->revision().value(), revision + 1);

  restart();
  runTask(vault->touchHost(web->id(), connected.addSecs(60), std::nullopt));  // works while locked
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(vault->byId<HostItem>(web->id())->lastConnectedAt(), Timestamp::fromDateTime(connected.addSecs(60)));

  HostItem::Changes moved;
  // The new list no longer has office.example, so no last path to it may be reported.
  moved.paths = QList<HostPath>{HostPath("", "10.0.0.5", 22)};
  runTask(vault->upsert(vault->byId<HostItem>(web->id())->copyWith(moved)));
  EXPECT_EQ(vault->lastPathOf(web->id()), std::nullopt);

  runTask(vault->remove(web->id()));
  const VaultDocument document = readDocument();
  EXPECT_FALSE(document.lastConnectedAt.contains(web->id()));
  EXPECT_FALSE(document.lastPath.contains(web->id()));
  // The tombstone still has a row under this id. Touching it must not bring back the local state
  // that the delete has just cleared.
  runTask(vault->touchHost(web->id(), connected, std::nullopt));
  EXPECT_FALSE(readDocument().lastConnectedAt.contains(web->id()));
}

TEST_F(LocalVaultTest, AutoLockAfterTheConfiguredMinutesAway) {
  struct Case {
    const char* name;
    int minutes;
    std::chrono::milliseconds away;
    bool resume;  // false: stay paused and let the timer act
    bool locked;
  };
  // With 5 minutes set, 4 min 59 s away leaves the vault open and exactly 5 min locks it, so the
  // limit itself counts as reached. 0 turns the lock off, even after 600 minutes.
  const Case cases[] = {
      {"back just before the delay", 5, 4min + 59s, true, false}, {"back exactly at the delay", 5, 5min, true, true},
      {"still away when the timer fires", 5, 5min, false, true},  {"zero minutes never locks", 0, 600min, true, false},
      {"zero minutes, still away", 0, 600min, false, false},
  };
  runTask(vault->create(kPassword));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have ended locked, and the settings can be stored only in an open vault.
    if (!vault->isUnlocked()) runTask(vault->unlock(kPassword));
    SettingsItem::Fields fields;
    fields.autoLockMinutes = c.minutes;
    runTask(vault->upsert(std::make_shared<const SettingsItem>(VaultIds::kSettingsId, Timestamp::epoch(), fields)));
    EXPECT_EQ(vault->autoLockMinutes(), c.minutes);

    vault->onAppPaused();
    if (c.resume) {
      // Time jumps while the app sleeps; the timer may not have run.
      clock.set(clock.now().addMSecs(c.away.count()));
      // The timer may not have fired during the jump, so resuming has to compare the time that
      // passed by itself.
      vault->onAppResumed();
    } else {
      // Unlike set above, advance lets a due timer run, which locks the vault without any resume.
      clock.advance(c.away);
    }
    EXPECT_EQ(vault->status().value(), c.locked ? VaultStatus::locked : VaultStatus::unlocked);
    vault->onAppResumed();
    // In the resumed cases the call above is a second resume and must be harmless. Either way no
    // timer may be left that could lock the vault later, while it is in use.
    EXPECT_EQ(clock.pendingCalls(), 0);
  }
}

TEST_F(LocalVaultTest, QuickUnlockKeyMustOpenTheVaultBeforeItIsAccepted) {
  runTask(vault->create(kPassword));
  const QByteArray key = vaultKey();
  restart();
  // Nothing sealed yet: no key can prove itself.
  EXPECT_EQ(runTask(vault->unlockWithVaultKey(deepCopy(key))), KeyUnlockOutcome::wrongKey);
  // A password proves itself by opening the wrapped vault key, so it works on an empty vault. The
  // host stored next gives a bare key something to be tested against.
  runTask(vault->unlock(kPassword));
  runTask(vault->upsert(host("web")));
  restart();

  // A key of the wrong length counts as no key at all; one of the right length that opens nothing
  // is wrongKey. Callers can thus tell an unusable entry from a stale one.
  EXPECT_EQ(runTask(vault->unlockWithVaultKey(QByteArray(16, 'k'))), KeyUnlockOutcome::noKey);
  EXPECT_EQ(runTask(vault->unlockWithVaultKey(randomBytes(32))), KeyUnlockOutcome::wrongKey);
  EXPECT_EQ(vault->status().value(), VaultStatus::locked);
  EXPECT_EQ(vault->revision().value(), 0);

  QList<VaultStatus> seen;
  statusesSeen(*vault, seen);
  EXPECT_EQ(runTask(vault->unlockWithVaultKey(deepCopy(key))), KeyUnlockOutcome::unlocked);
  EXPECT_EQ(seen, QList<VaultStatus>({VaultStatus::unlocking, VaultStatus::unlocked}));
  EXPECT_EQ(labelsOf(vault->all()), QStringList({"web"}));
}

TEST_F(LocalVaultTest, KeyFromAReaderIsVerifiedWhileTheStatusShowsUnlocking) {
  runTask(vault->create(kPassword));
  runTask(vault->upsert(host("web")));
  const QByteArray key = vaultKey();
  restart();

  struct Case {
    const char* name;
    std::optional<QByteArray> key;
    KeyUnlockOutcome outcome;
  };
  // The order matters, as the cases share one vault: only the last opens it, and each earlier one
  // must leave it locked for the next.
  const Case cases[] = {
      {"nothing in the keychain", std::nullopt, KeyUnlockOutcome::noKey},
      {"stale key", randomBytes(32), KeyUnlockOutcome::wrongKey},
      {"the vault's key", key, KeyUnlockOutcome::unlocked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<VaultStatus> seen;
    const auto connection = QObject::connect(&vault->status(), &NotifierSignals::changed,
                                             [this, &seen] { seen.append(vault->status().value()); });
    const std::optional<QByteArray> given = c.key ? std::optional(deepCopy(*c.key)) : std::nullopt;
    // The lambda is not a coroutine itself. It passes its capture to readKey, whose frame holds a
    // copy, so the task does not depend on the lambda staying alive.
    const KeyUnlockOutcome outcome = runTask(
        vault->unlockWithKeyFrom([given]() -> QCoro::Task<std::optional<QByteArray>> { return readKey(given); }));
    // The handler refers to a list that ends with this round; left connected, it would write to a
    // dead object in the next one.
    QObject::disconnect(connection);
    EXPECT_EQ(outcome, c.outcome);
    // The status changes even when the reader has nothing to give, so the wait for the keychain is
    // already visible. value(0) also copes with an empty list, where indexing would not.
    EXPECT_EQ(seen.value(0), VaultStatus::unlocking);
    EXPECT_EQ(vault->status().value(),
              c.outcome == KeyUnlockOutcome::unlocked ? VaultStatus::unlocked : VaultStatus::locked);
  }
}

TEST_F(LocalVaultTest, UnlockMovesLegacyIdsAndEverythingThatPointsAtThem) {
  runTask(vault->create(kPassword));
  const QByteArray key = vaultKey();
  VaultDocument document = readDocument();
  // Plants a row as the vault would have written it, sealed for its own id. Because of that
  // binding, a move to a new id has to seal the record again and cannot just change the map key.
  const auto store = [&document, &key](const VaultItem& item) {
    document.items.insert(item.id(), StoredItem::local(item.id(), sealJsonToBlob(key, VaultItemCodec::encode(item),
                                                                                 SealAad::item(item.id()))));
  };
  // This id is already a UUID, so the forward stays where it is; only its reference to "h1" has to
  // follow the host.
  const QString forwardId = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
  store(HostItem("h1", Timestamp::epoch(), {.label = "legacy", .address = "10.0.0.9"}));
  store(PortForwardItem(forwardId, Timestamp::epoch(), {.label = "db", .hostId = "h1"}));
  document.lastConnectedAt.insert("h1", Timestamp::fromDateTime(clock.now()));
  document.lastPath.insert("h1", HostPath("", "10.0.0.9", 22));
  writeDocument(document);
  restart();
  QMap<QString, QString> renamed;
  int syncCalls = 0;
  // The hooks go in after the restart and before the unlock, because the move takes place within
  // unlock itself.
  vault->setIdRenameHook([&renamed](const QMap<QString, QString>& map) { renamed = map; });
  vault->setSyncHook([&syncCalls](bool) { ++syncCalls; });

  runTask(vault->unlock(kPassword));
  const QList<VaultItemPtr> hosts = vault->all(VaultItemType::host);
  ASSERT_EQ(hosts.size(), 1);
  const QString newId = hosts.first()->id();
  EXPECT_TRUE(VaultIds::isUuid(newId));
  EXPECT_EQ(renamed, (QMap<QString, QString>{{"h1", newId}}));
  // One call covers the whole move, although the host and the forward that points at it both
  // changed.
  EXPECT_EQ(syncCalls, 1);
  EXPECT_EQ(vault->byId<PortForwardItem>(forwardId)->hostId(), newId);
  EXPECT_EQ(vault->byId<HostItem>(newId)->lastConnectedAt(), Timestamp::fromDateTime(clock.now()));
  EXPECT_EQ(vault->lastPathOf(newId), HostPath("", "10.0.0.9", 22));

  const VaultDocument after = readDocument();
  EXPECT_FALSE(after.items.contains("h1"));  // dropped without a tombstone
  EXPECT_TRUE(after.items.find(forwardId)->dirty);
  EXPECT_TRUE(after.items.contains(newId));
  EXPECT_FALSE(after.lastConnectedAt.contains("h1"));
}

// A legacy row that does not open under the vault key (sealed by another vault, damaged) is
// never deleted: only rows that opened move to new ids.
TEST_F(LocalVaultTest, UnlockLeavesLegacyRowsThatDoNotOpenWhereTheyAre) {
  runTask(vault->create(kPassword));
  const QByteArray key = vaultKey();
  // The key is random and not kept, so no unlock here can open this row, while the id "h2" still
  // marks it as a candidate for moving.
  const QString foreign =
      sealJson(randomBytes(32), VaultItemCodec::encode(HostItem("h2", Timestamp::epoch(), {})), SealAad::item("h2"));
  struct Case {
    const char* name;
    bool withOpenableLegacyRow;
    int syncCalls;
  };
  // Alone, the row gives unlock nothing to move, so no sync is asked for. Beside "h1", which opens
  // and moves, exactly one call follows and "h2" still stays in place.
  const Case cases[] = {{"alone", false, 0}, {"beside a row that moves", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VaultDocument document = readDocument();
    document.items.insert("h2", StoredItem::local("h2", SealedBlob::fromText(foreign)));
    if (c.withOpenableLegacyRow) {
      const HostItem legacy("h1", Timestamp::epoch(), {.label = "legacy", .address = "10.0.0.9"});
      document.items.insert(
          "h1", StoredItem::local("h1", sealJsonToBlob(key, VaultItemCodec::encode(legacy), SealAad::item("h1"))));
    }
    writeDocument(document);
    restart();
    int syncCalls = 0;
    vault->setSyncHook([&syncCalls](bool) { ++syncCalls; });
    runTask(vault->unlock(kPassword));

    const VaultDocument after = readDocument();
    ASSERT_TRUE(after.items.contains("h2"));
    // Being present is not enough: the blob must be unchanged, so that whoever holds its key can
    // still open it.
    EXPECT_EQ(after.items.find("h2")->blob, foreign.toStdString());
    EXPECT_FALSE(after.items.contains("h1"));
    EXPECT_EQ(vault->all(VaultItemType::host).size(), c.withOpenableLegacyRow ? 1 : 0);
    EXPECT_EQ(syncCalls, c.syncCalls);
  }
}

TEST_F(LocalVaultTest, ACreateThatCannotBeSavedLeavesNoVaultBehind) {
  // An ordinary file stands where the store expects its folder, so saving fails whatever rights
  // the test runs with.
  QFile blocker(dir.filePath("not-a-folder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  FileVaultStore unwritable(dir.filePath("not-a-folder"));
  LocalVault broken("test-mac", quickUnlock, "prompt", unwritable, clock);
  // Finding no vault is not a load failure, so init passes and the error comes only from create.
  runTask(broken.init());

  // The second attempt starts from whatever the first left behind. A document or status kept in
  // memory after the failed save would show up here, and the refused upsert shows that no key was
  // kept either.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_ANY_THROW(runTask(broken.create(kPassword)));
    EXPECT_EQ(broken.status().value(), VaultStatus::uninitialized);
    EXPECT_EQ(broken.document(), nullptr);
    EXPECT_EQ(vaultError(broken.upsert(host("web"))).code(), "locked");
  }
}
