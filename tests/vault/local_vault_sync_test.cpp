/*
 * Exercises how a LocalVault takes over an account's key material and what then happens to its
 * rows, sync counters and account binding. The usual start is makePushedVault, which leaves a
 * vault that looks fully synchronised; adopt then offers it the keys held in an AccountKeys.
 * Results are read twice, from the live vault and from the saved document through readDocument,
 * because edits made through vault->document() reach disk only with a later save. Where the saved
 * state has to prove itself, restart comes first and the vault is unlocked again from what was
 * stored.
 */
#include "local_vault_fixture.h"

#include "core/crypto/bytes.h"
#include "core/crypto/recovery_key.h"
#include "core/crypto/seal.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// An account's key material: a vault key wrapped under the account password.
struct AccountKeys {
  QByteArray salt = randomBytes(16);
  QByteArray vaultKey;
  QString wrapped;

  // The key is moved into the member, so the body has to seal vaultKey and not the emptied
  // parameter. The salt's initialiser has already run by then, which ties wrapped to exactly the
  // salt that adopt passes along with it.
  AccountKeys(QByteArray key, const QString& password) : vaultKey(std::move(key)) {
    MasterKeys keys = runTask(deriveMasterKeys(salt, password, KdfParams::forMasterPassword()));
    wrapped = seal(keys.wrapKey(), vaultKey, SealAad::vaultKey());
  }
};

QCoro::Task<void> adopt(LocalVault& vault, const AccountKeys& account, std::optional<QString> accountId,
                        std::optional<QString> email = std::nullopt) {
  // The deep copy keeps the vault from sharing a buffer with the account, whose key the tests
  // still compare against afterwards. A temporary AccountKeys in the call is fine, as it lives
  // until the whole runTask or vaultError expression ends.
  return vault.adoptKeyMaterial(std::move(email), std::move(accountId), KdfParams::forMasterPassword(), account.salt,
                                deepCopy(account.vaultKey), account.wrapped);
}

}  // namespace

// recovery and web are filled by makePushedVault alone, so a test that reads either must call it
// first.
class LocalVaultSyncTest : public LocalVaultTest {
 protected:
  // A vault with two hosts, one deleted, and a device secret; every row pushed.
  void makePushedVault() {
    recovery = runTask(vault->create(kPassword));
    web = host("web");
    const HostItemPtr gone = host("gone");
    runTask(vault->upsert(web));
    runTask(vault->upsert(gone));
    // The host has to be stored before it is removed: removing an id without a row leaves no
    // tombstone, and the tests need one among the rows.
    runTask(vault->remove(gone->id()));
    runTask(vault->writeLocalDeviceKey("device-1", Json{{"k", "v"}}));
    // Equal revisions and a cleared dirty flag give each row, the tombstone included, the look of
    // one the account already holds. The value is not 0, so a later reset to 0 can be seen.
    for (auto& [id, row] : vault->document()->items) {
      row.revision = 4;
      row.baseRevision = 4;
      row.dirty = false;
    }
    vault->document()->syncCursor = 12;
    // The loop above changed only the document in memory. Without this save, readDocument would
    // still find rows that are dirty and at revision 0.
    runTask(vault->saveDocument());
  }

  QString recovery;
  HostItemPtr web;
};

TEST_F(LocalVaultSyncTest, AdoptingTheSameKeyResealsNothingAndMarksEveryRowForPushing) {
  makePushedVault();
  const VaultDocument before = readDocument();
  const qint64 revision = vault->revision().value();
  // The account wraps the key the vault already uses, so the blobs and the recovery wrapping stay
  // valid and only the password wrapping and the sync state change. Rows fall from revision 4 to 0
  // and the cursor from 12 to 0, because this account has received none of them yet.
  runTask(adopt(*vault, AccountKeys(vaultKey(), "account password"), QString("acct-1"), QString("me@example.com")));

  const VaultDocument after = readDocument();
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_EQ(after.items.find(web->id())->blob, before.items.find(web->id())->blob);
  for (const auto& [id, row] : after.items) {
    EXPECT_EQ(row.revision, 0);
    EXPECT_EQ(row.baseRevision, 0);
    EXPECT_TRUE(row.dirty);  // tombstones too
  }
  EXPECT_EQ(after.syncCursor, 0);
  EXPECT_EQ(after.accountId, "acct-1");
  EXPECT_EQ(after.accountEmail, "me@example.com");
  EXPECT_EQ(after.recoveryWrappedVaultKey, before.recoveryWrappedVaultKey);

  restart();
  runTask(vault->unlock("account password"));
  // One and not two, since makePushedVault deleted its second host.
  EXPECT_EQ(vault->all().size(), 1);
}

TEST_F(LocalVaultSyncTest, AdoptingANewKeyResealsRowsAndDeviceSecrets) {
  makePushedVault();
  // With a quick unlock mode on, adoption must also replace the key kept there; the old one would
  // no longer open any resealed record.
  quickUnlock.mode = QuickUnlockMode::automatic;
  const AccountKeys account(randomBytes(32), "account password");
  runTask(adopt(*vault, account, QString("acct-1")));

  EXPECT_EQ(vault->status().value(), VaultStatus::unlocked);
  EXPECT_EQ(vault->byId<HostItem>(web->id())->label(), "web");
  EXPECT_EQ(quickUnlock.key, account.vaultKey);
  const VaultDocument after = readDocument();
  // Opening the saved blob by hand with the account's key and the row's id shows both that the row
  // was resealed and that it is still bound to its own id.
  EXPECT_EQ(openJson(account.vaultKey, *after.items.find(web->id())->blob, SealAad::item(web->id()))["data"]["label"],
            "web");
  // The recovery key wrapped the old vault key: it could only open an empty-looking vault.
  EXPECT_FALSE(after.recoveryWrappedVaultKey.has_value());
  EXPECT_FALSE(after.recoveryAuthKey.has_value());

  restart();
  EXPECT_EQ(vaultError(vault->unlock(kPassword)).code(), "wrong_password");
  runTask(vault->unlock("account password"));
  EXPECT_EQ(vault->all().size(), 1);
  // Device secrets sit in localDeviceKeys and not among the items, so resealing the rows alone
  // would have left this one under the old key.
  EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-1")), (Json{{"k", "v"}}));
  EXPECT_EQ(vaultError(vault->unlockWithRecoveryKey(recovery)).message(), "no recovery material on this device");
}

// A row or a device secret that does not open (sealed under a key gone before, or damaged) must
// not stop the vault from taking an account's keys: the others are resealed, and it stays as it
// was, never sent, for whoever still holds its key.
TEST_F(LocalVaultSyncTest, WhatDoesNotOpenStaysAsItIsWhileTheRestTakesANewKey) {
  const QByteArray gone = randomBytes(32);
  struct Case {
    const char* name;
    SealedBlob row;
    QString secret;
  };
  // The first case is well formed and bound to the right id, so only its key is wrong; the second
  // is not sealed text at all. Adoption has to survive a failure at either stage.
  const Case cases[] = {
      {"under another key", sealJsonToBlob(gone, Json{{"type", "host"}}, SealAad::item("stray")),
       sealJson(gone, Json{{"k", "w"}}, SealAad::deviceKey("stray"))},
      {"damaged", SealedBlob::fromText("not a sealed record"), QStringLiteral("not a sealed secret")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second round needs this, because create refuses to run over the vault left by the first.
    runTask(vault->wipeDevice());
    makePushedVault();
    StoredItem row = StoredItem::local("stray", c.row);
    row.revision = 4;
    row.baseRevision = 4;
    // Starting clean makes the outcome readable: web goes from clean to dirty because it was
    // resealed, while the stray row must stay clean and so is not sent.
    row.dirty = false;
    vault->document()->items.insert("stray", row);
    vault->document()->localDeviceKeys.insert("stray", c.secret);
    runTask(vault->saveDocument());

    const AccountKeys account(randomBytes(32), "account password");
    runTask(adopt(*vault, account, QString("acct-1")));
    EXPECT_EQ(vault->byId<HostItem>(web->id())->label(), "web");
    const VaultDocument after = readDocument();
    const StoredItem* kept = after.items.find("stray");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->blob, c.row);
    EXPECT_FALSE(kept->dirty);
    EXPECT_TRUE(after.items.find(web->id())->dirty);
    const QString* keptSecret = after.localDeviceKeys.find("stray");
    ASSERT_NE(keptSecret, nullptr) << "a device secret that did not open was dropped";
    EXPECT_EQ(*keptSecret, c.secret);

    restart();
    runTask(vault->unlock("account password"));
    EXPECT_EQ(vault->all().size(), 1);
    EXPECT_EQ(runTask(vault->readLocalDeviceKey("device-1")), (Json{{"k", "v"}}));
    // The secret is still stored, but reading it yields nothing instead of throwing.
    EXPECT_EQ(runTask(vault->readLocalDeviceKey("stray")), std::nullopt);
  }
}

TEST_F(LocalVaultSyncTest, ALockedVaultRefusesAKeyItsRecordsDoNotOpenUnder) {
  makePushedVault();
  runTask(vault->lock());
  QFile file(dir.filePath("vault.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();

  // A locked vault has no old key in memory with which to reseal, so the offered key must open the
  // records as they are. A random key cannot, and the refusal must leave status and file
  // untouched.
  const VaultException error = vaultError(adopt(*vault, AccountKeys(randomBytes(32), "other"), QString("acct-1")));
  EXPECT_EQ(error.code(), "locked");
  EXPECT_EQ(vault->status().value(), VaultStatus::locked);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);

  // The vault's own key (this vault registered the account) is proven by its records.
  runTask(adopt(*vault, AccountKeys(vaultKey(), "account password"), QString("acct-1")));
  // No unlock was called: a record in all() means that the adoption itself opened the vault.
  EXPECT_EQ(vault->all().size(), 1);
  EXPECT_TRUE(readDocument().recoveryWrappedVaultKey.has_value());
}

TEST_F(LocalVaultSyncTest, AdoptingOnADeviceWithoutAVaultCreatesOne) {
  const AccountKeys account(randomBytes(32), "account password");
  runTask(adopt(*vault, account, QString("acct-1"), QString("me@example.com")));
  EXPECT_EQ(vault->status().value(), VaultStatus::unlocked);
  EXPECT_EQ(vault->revision().value(), 1);
  runTask(vault->upsert(host("web")));

  restart();
  // A freshly generated key has a valid form, so the refusal is about the absent recovery material
  // and not about a malformed key.
  const VaultException noRecovery = vaultError(vault->unlockWithRecoveryKey(formatRecoveryKey(newRecoveryKey())));
  EXPECT_EQ(noRecovery.message(), "no recovery material on this device");
  runTask(vault->unlock("account password"));
  EXPECT_EQ(vault->all().size(), 1);
  EXPECT_EQ(vault->document()->accountEmail, "me@example.com");
}

TEST_F(LocalVaultSyncTest, AnotherAccountCannotTakeOrBindTheVault) {
  makePushedVault();
  runTask(vault->bindAccount("a", QString("a@example.com")));
  // The key is the vault's own, so a refusal below can come only from the account's identity and
  // never from records that fail to open.
  const AccountKeys account(vaultKey(), "pw");
  struct Case {
    const char* name;
    std::optional<QString> accountId;
    std::optional<QString> email;
    bool refused;
  };
  const Case cases[] = {
      {"other account id", QString("b"), std::nullopt, true},
      {"other e-mail without an id", std::nullopt, QString("b@example.com"), true},
      {"same e-mail in another case", std::nullopt, QString("  A@Example.com "), false},
      {"same account", QString("a"), QString("a@example.com"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.refused) {
      const VaultException error = vaultError(adopt(*vault, account, c.accountId, c.email));
      EXPECT_EQ(error.code(), "other_account");
      EXPECT_EQ(error.message(), "this vault belongs to another account");
    } else {
      runTask(adopt(*vault, account, c.accountId, c.email));
    }
  }
  EXPECT_EQ(vaultError(vault->bindAccount("b", std::nullopt)).code(), "other_account");
  EXPECT_EQ(readDocument().accountId, "a");
}

TEST_F(LocalVaultSyncTest, BindingUnbindingAndResettingSyncState) {
  makePushedVault();
  // Compared again at the end: binding, resetting and unbinding all change the saved document, yet
  // none of them counts as a revision.
  const qint64 revision = vault->revision().value();
  runTask(vault->bindAccount("a", QString("a@example.com")));
  EXPECT_EQ(readDocument().accountEmail, "a@example.com");

  // Same id and no e-mail: nothing is written (an in-memory change would otherwise reach disk).
  vault->document()->syncCursor = 99;
  runTask(vault->bindAccount("a", std::nullopt));
  EXPECT_EQ(readDocument().syncCursor, 12);
  // The cursor of 99 is still in memory at this point, so the reset below has real work to do when
  // it brings it to 0.
  runTask(vault->bindAccount("a", QString("new@example.com")));
  EXPECT_EQ(readDocument().accountEmail, "new@example.com");

  runTask(vault->resetSyncState());
  const VaultDocument reset = readDocument();
  EXPECT_EQ(reset.syncCursor, 0);
  for (const auto& [id, row] : reset.items) {
    EXPECT_EQ(row.revision, 0);
    // Unlike an adoption, which marks tombstones for pushing too, a reset leaves them clean: web
    // becomes dirty and the deleted host does not.
    EXPECT_EQ(row.dirty, !row.deleted) << id.toStdString();
  }

  runTask(vault->unbindAccount());
  EXPECT_EQ(readDocument().accountId, std::nullopt);
  EXPECT_EQ(readDocument().accountEmail, std::nullopt);
  EXPECT_EQ(vault->revision().value(), revision);
}

TEST_F(LocalVaultSyncTest, EnvelopesAndCommittedRows) {
  makePushedVault();
  const Json map{{"type", "host"}, {"data", {{"label", "from another device"}, {"address", "r"}}}};
  const QString id = "11111111-2222-4333-8444-555555555555";
  const QString blob = runTask(vault->sealEnvelope(id, map));
  EXPECT_EQ(runTask(vault->openEnvelope(id, blob)), map);
  try {
    // The key is right and only the id differs. The id is part of what the seal authenticates, so
    // a blob moved to another row fails as if the key were wrong.
    runTask(vault->openEnvelope(web->id(), blob));
    ADD_FAILURE() << "opened under another id";
  } catch (const SealException& error) {
    EXPECT_EQ(error.code(), "wrong_key");
  }

  // The sync engine writes a pulled row in place, then commits.
  StoredItem pulled = StoredItem::local(id, SealedBlob::fromText(blob));
  pulled.revision = 9;
  pulled.dirty = false;
  vault->document()->items.insert(id, pulled);
  const qint64 revision = vault->revision().value();
  // Inserting the row touched only the document. The commit saves it, moves the revision by one
  // and makes the decoded host available through byId.
  runTask(vault->commitRows());
  EXPECT_EQ(vault->revision().value(), revision + 1);
  EXPECT_EQ(vault->byId<HostItem>(id)->label(), "from another device");
  EXPECT_EQ(readDocument().items.find(id)->revision, 9);

  runTask(vault->lock());
  EXPECT_EQ(vaultError(vault->sealEnvelope(id, map)).code(), "locked");
}

TEST_F(LocalVaultSyncTest, WipeRemovesTheVaultFromThisDevice) {
  makePushedVault();
  quickUnlock.mode = QuickUnlockMode::automatic;
  quickUnlock.key = vaultKey();
  quickUnlock.failDisable = true;  // a keychain failure does not stop the wipe
  // Stands for what an interrupted save could leave beside the vault; the wipe has to take it
  // along.
  QFile leftOver(dir.filePath("vault.json.tmp"));
  ASSERT_TRUE(leftOver.open(QIODevice::WriteOnly));
  leftOver.close();

  runTask(vault->wipeDevice());
  EXPECT_EQ(vault->status().value(), VaultStatus::uninitialized);
  EXPECT_FALSE(QFile::exists(dir.filePath("vault.json")));
  EXPECT_FALSE(QFile::exists(dir.filePath("vault.json.tmp")));
  EXPECT_TRUE(vault->all().isEmpty());
  EXPECT_EQ(vault->document(), nullptr);

  quickUnlock.failDisable = false;
  // Wiping again with no vault left must still reach the keychain, so a key that outlived a failed
  // attempt can be cleared later.
  runTask(vault->wipeDevice());
  EXPECT_FALSE(quickUnlock.key.has_value());

  runTask(vault->create("fresh"));
  restart();
  runTask(vault->unlock("fresh"));
  EXPECT_TRUE(vault->all().isEmpty());
}

// A vault.json that cannot be read is never replaced by a new vault: neither by create nor by
// an account's key material, until the device is wiped on purpose.
TEST_F(LocalVaultSyncTest, ADamagedVaultFileIsNeverWrittenOver) {
  const QByteArray damaged = "{\"format\": \"quorindal-local-vault\", \"items\": [trunc";
  {
    QFile file(store->documentPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(damaged);
  }
  // A second vault over the same store, so that its init is the one to meet the damaged file.
  LocalVault opened("test-mac", quickUnlock, "Unlock", *store, clock);
  EXPECT_ANY_THROW(runTask(opened.init()));
  EXPECT_EQ(opened.loadFailure().value(), QString("not valid JSON"));
  // The status alone looks like a device without a vault. loadFailure is what tells the two apart,
  // and it makes both create and the adoption below fail with the same code.
  EXPECT_EQ(opened.status().value(), VaultStatus::uninitialized);

  EXPECT_EQ(vaultError(opened.create(kPassword)).code(), "corrupted");
  const AccountKeys account(randomBytes(32), kPassword);
  EXPECT_EQ(vaultError(adopt(opened, account, "acct-1")).code(), "corrupted");
  QFile file(store->documentPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), damaged);
  file.close();

  runTask(opened.wipeDevice());
  EXPECT_FALSE(opened.loadFailure().value());
  EXPECT_FALSE(QFile::exists(store->documentPath()));
  runTask(opened.create(kPassword));
  EXPECT_EQ(opened.status().value(), VaultStatus::unlocked);
}
