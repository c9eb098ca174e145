// Rows unchanged since vault.json was read or written keep only the place of their blob's text
// in that file, held open: they must read right after the file is replaced by a save, keep a
// change made while a save is written, and never read other bytes from a file changed behind
// the vault's back.
#include "local_vault_fixture.h"

#include "core/owner_only.h"
#include "support/file_bytes.h"
#include "vault/vault_item_codec.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// The files below `folder` this process holds open, deleted ones included.
QStringList openFilesBelow(const QString& folder) {
  QStringList found;
  for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
    const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
    if (target.startsWith(folder + QLatin1Char('/'))) found.append(target);
  }
  return found;
}

// The record a row holds right when `before` ends, before the event loop turns again.
QCoro::Task<Json> rowWhenDone(LocalVault& vault, QCoro::Task<void> before, QString id) {
  co_await std::move(before);
  co_return vault.openRowMap(id, *vault.document()->items.find(id)->blob);
}

// Keeps every thread of Qt's global pool waiting until released: work given to the pool
// meanwhile waits its turn.
class GlobalPoolHeld {
 public:
  GlobalPoolHeld() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    for (int i = 0; i < pool.maxThreadCount(); ++i) {
      pool.start([state = state_] {
        state->started.release();
        state->gate.acquire();
      });
    }
    state_->started.acquire(pool.maxThreadCount());
  }
  ~GlobalPoolHeld() { release(); }
  GlobalPoolHeld(const GlobalPoolHeld&) = delete;
  GlobalPoolHeld& operator=(const GlobalPoolHeld&) = delete;

  void release() {
    if (std::exchange(released_, true)) return;
    state_->gate.release(QThreadPool::globalInstance()->maxThreadCount());
  }

 private:
  struct State {
    QSemaphore started;
    QSemaphore gate;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  bool released_ = false;
};

}  // namespace

class VaultFileBlobsTest : public LocalVaultTest {
 protected:
  QString vaultFile() const { return dir.filePath("vault.json"); }

  int rowsInFile() const {
    int count = 0;
    for (const auto& [id, row] : vault->document()->items) count += row.blob && row.blob->isInFile();
    return count;
  }

  QStringList labels() const {
    QStringList out;
    for (const VaultItemPtr& item : vault->all(VaultItemType::host)) {
      out.append(std::static_pointer_cast<const HostItem>(item)->label());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(VaultFileBlobsTest, RowsKeptInTheFileReadRightAfterTheFileIsReplaced) {
  runTask(vault->create(kPassword));
  runTask(vault->putAll({host("a"), host("b"), host("c")}));
  EXPECT_EQ(rowsInFile(), 3);

  // The save renames a new file over the one the rows point into.
  runTask(vault->upsert(host("d")));
  EXPECT_EQ(rowsInFile(), 4);
  const QStringList all{"a", "b", "c", "d"};
  runTask(vault->lock());
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(labels(), all);

  restart();
  EXPECT_EQ(rowsInFile(), 4);  // as read
  const QByteArray written = fileBytes(vaultFile());
  runTask(vault->saveDocument());
  EXPECT_EQ(fileBytes(vaultFile()), written);
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(labels(), all);
}

TEST_F(VaultFileBlobsTest, ARowChangedWhileALargeSaveIsWrittenKeepsItsChange) {
  runTask(vault->create(kPassword));
  QList<VaultItemPtr> hosts;
  for (qsizetype i = 0; i < FileVaultStore::kRowsWrittenAside; ++i) hosts.append(host(QStringLiteral("h%1").arg(i)));
  runTask(vault->putAll(hosts));
  const auto first = itemAs<HostItem>(hosts[0]);
  const auto second = itemAs<HostItem>(hosts[1]);

  // The first save is written on the store's thread while the second row changes.
  QCoro::Task<void> editing = vault->upsert(first->copyWith({.label = "first edited"}));
  QCoro::Task<void> editingAgain = vault->upsert(second->copyWith({.label = "second edited"}));
  // When the first save ends the second is still to be written: the row holds its change, not
  // what the first save wrote of it.
  QCoro::Task<Json> looking = rowWhenDone(*vault, std::move(editing), second->id());
  EXPECT_EQ(runTask(std::move(looking))["data"]["label"], "second edited");
  runTask(std::move(editingAgain));
  runTask(vault->lock());
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(vault->byId<HostItem>(first->id())->label(), "first edited");
  EXPECT_EQ(vault->byId<HostItem>(second->id())->label(), "second edited");

  runTask(vault->upsert(host("after")));
  restart();
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(vault->byId<HostItem>(second->id())->label(), "second edited");
  EXPECT_EQ(vault->all(VaultItemType::host).size(), hosts.size() + 1);
}

TEST_F(VaultFileBlobsTest, AFileChangedInPlaceIsRefusedNeverReadAsOtherBytes) {
  struct Case {
    const char* name;
    void (*change)(QFile& file, qint64 blobAt);
  };
  const Case cases[] = {
      {"cut short", [](QFile& file, qint64 blobAt) { EXPECT_TRUE(file.resize(blobAt + 10)); }},
      {"a letter of the record changed",
       [](QFile& file, qint64 blobAt) {
         char letter = 0;
         EXPECT_TRUE(file.seek(blobAt + 40) && file.getChar(&letter) && file.seek(blobAt + 40));
         EXPECT_TRUE(file.putChar(letter == 'A' ? 'B' : 'A'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    runTask(vault->wipeDevice());
    runTask(vault->create(kPassword));
    const HostItemPtr web = host("web");
    runTask(vault->upsert(web));
    runTask(vault->lock());
    const QByteArray text = QByteArray::fromStdString(vault->document()->items.find(web->id())->blob->text());
    {
      QFile file(vaultFile());  // the same file, written where it is
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      const qint64 at = file.readAll().indexOf(text);
      ASSERT_GT(at, 0);
      c.change(file, at);
    }
    EXPECT_THROW(runTask(vault->unlock(kPassword)), FileSystemException);
    EXPECT_EQ(vault->status().value(), VaultStatus::locked);
    const QByteArray changed = fileBytes(vaultFile());
    EXPECT_THROW(runTask(vault->saveDocument()), FileSystemException);
    EXPECT_EQ(fileBytes(vaultFile()), changed);
  }
}

// An unlock reads the rows from the file while the key comes (derived from the password, read
// from the keychain), or first when it comes at once (the recovery key); a row the document
// changes meanwhile (a sync's merge, a removal) is opened as it is when the key is there.
TEST_F(VaultFileBlobsTest, ARowChangedWhileTheKeyComesOpensAsItIsThen) {
  struct Change {
    const char* name;
    void (*change)(VaultDocument& document, const QString& id, const SealedBlob& edited);
    std::string label;  // of the record after the unlock; empty when it is gone
  };
  const Change changes[] = {
      {"sealed again",
       [](VaultDocument& d, const QString& id, const SealedBlob& edited) { d.items.find(id)->blob = edited; },
       "web edited"},
      {"removed",
       [](VaultDocument& d, const QString& id, const SealedBlob&) {
         StoredItem* row = d.items.find(id);
         row->deleted = true;
         row->blob.reset();
       },
       ""},
  };
  // What an unlock is given; `meanwhile` is called while the key is on its way.
  struct Unlocking {
    LocalVault& vault;
    FakeQuickUnlockStore& keychain;
    QString recoveryKey;
    std::function<void()> meanwhile;
  };
  struct Way {
    const char* name;
    QuickUnlockMode mode;
    void (*unlock)(const Unlocking& u);
  };
  const Way ways[] = {
      {"password", QuickUnlockMode::off,
       [](const Unlocking& u) {
         QCoro::Task<void> unlocking = u.vault.unlock(kPassword);  // deriving the key
         u.meanwhile();
         runTask(std::move(unlocking));
       }},
      {"recovery key", QuickUnlockMode::off,
       [](const Unlocking& u) {
         // Its key comes at once: the change comes while the rows are read.
         GlobalPoolHeld held;
         QCoro::Task<void> unlocking = u.vault.unlockWithRecoveryKey(u.recoveryKey);
         u.meanwhile();
         held.release();
         runTask(std::move(unlocking));
       }},
      {"keychain behind a prompt", QuickUnlockMode::authenticator,
       [](const Unlocking& u) {
         u.keychain.whileReading = u.meanwhile;
         EXPECT_TRUE(runTask(u.vault.unlockWithBiometrics()));
       }},
      {"keychain without a prompt", QuickUnlockMode::automatic,
       [](const Unlocking& u) {
         u.keychain.whileReading = u.meanwhile;
         EXPECT_TRUE(runTask(u.vault.unlockAutomatically()));
       }},
  };
  for (const Way& way : ways) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.name);
      quickUnlock.whileReading = nullptr;
      runTask(vault->wipeDevice());
      const QString recoveryKey = runTask(vault->create(kPassword));
      const HostItemPtr web = host("web");
      runTask(vault->putAll({host("db"), web, host("mail")}));
      if (way.mode != QuickUnlockMode::off) {
        ASSERT_TRUE(runTask(vault->setQuickUnlockMode(way.mode)));
      }
      const SealedBlob edited =
          vault->sealRowMap(web->id(), VaultItemCodec::encode(*web->copyWith({.label = "web edited"})));
      runTask(vault->lock());
      ASSERT_EQ(rowsInFile(), way.mode == QuickUnlockMode::off ? 3 : 4);

      way.unlock({*vault, quickUnlock, recoveryKey, [&] { c.change(*vault->document(), web->id(), edited); }});
      const auto opened = vault->byId<HostItem>(web->id());
      EXPECT_EQ(opened ? opened->label().toStdString() : std::string(), c.label);
      EXPECT_EQ(vault->all(VaultItemType::host).size(), c.label.empty() ? 2 : 3);
    }
  }
  quickUnlock.whileReading = nullptr;
}

TEST_F(VaultFileBlobsTest, ErasingTheDeviceLetsGoOfTheVaultFile) {
  runTask(vault->create(kPassword));
  runTask(vault->upsert(host("web")));
  runTask(vault->lock());
  EXPECT_FALSE(openFilesBelow(dir.path()).isEmpty());
  runTask(vault->wipeDevice());
  EXPECT_EQ(openFilesBelow(dir.path()), QStringList());
}
