#include "vault/file_vault_store.h"
#include "core/owner_only.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "support/thread_names.h"
#include "support/vault_document_printer.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace quorindal;

using quorindal::test::runTask;
using quorindal::test::TempSupportDir;

namespace {

VaultDocument sampleDocument(const QString& blob = "AWhvc3Q=") {
  VaultDocument document(KdfParams::forMasterPassword(), "c2FsdHNhbHRzYWx0c2FsdA==", "AXdyYXBwZWQ=");
  document.items.insert("h1", StoredItem::local("h1", SealedBlob::fromText(blob)));
  document.lastConnectedAt.insert("h1", Timestamp::fromMicros(1740821400000000));
  return document;
}

unsigned permissions(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return info.st_mode & 07777;
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(content);
}

class FileVaultStoreTest : public ::testing::Test {
 protected:
  TempSupportDir support;
  QString folder = support.path() + "/nested/quorindal";
  FileVaultStore store{folder};
  QString documentFile = folder + "/vault.json";
  QString temporaryFile = folder + "/vault.json.tmp";
};

}  // namespace

TEST_F(FileVaultStoreTest, SavesOwnerOnlyThroughTheTemporaryFileAndLoadsTheSameDocument) {
  EXPECT_FALSE(runTask(store.load())) << "no vault on this device yet";

  const VaultDocument document = sampleDocument();
  runTask(store.save(document));

  EXPECT_EQ(permissions(folder), 0700u);
  EXPECT_EQ(permissions(documentFile), 0600u);
  EXPECT_FALSE(QFile::exists(temporaryFile));
  const QByteArray text = readAll(documentFile);
  EXPECT_TRUE(text.startsWith(R"({"format":"quorindal-local-vault","version":1,"kdf":)")) << text.constData();
  EXPECT_TRUE(text.endsWith(R"("local_state":{"h1":{"last_connected_at":"2025-03-01T09:30:00.000Z"}}})"))
      << text.constData();
  EXPECT_EQ(runTask(store.load()), document);

  // A later save replaces the file whole and keeps it owner-only, also past a loose umask.
  const mode_t previous = ::umask(0);
  runTask(store.save(sampleDocument("AW5ldw==")));
  ::umask(previous);
  EXPECT_EQ(permissions(documentFile), 0600u);
  EXPECT_EQ(runTask(store.load())->items.find("h1")->blob, "AW5ldw==");
}

TEST_F(FileVaultStoreTest, RestrictsAFolderThatWasOpenOnceForEachStoreInstance) {
  QDir().mkpath(folder);
  ::chmod(QFile::encodeName(folder).constData(), 0755);
  ASSERT_EQ(permissions(folder), 0755u);
  runTask(store.save(sampleDocument()));
  EXPECT_EQ(permissions(folder), 0700u);
}

TEST_F(FileVaultStoreTest, EarlierFormatTagsLoadAndTheNextSaveWritesTheCurrentOne) {
  QDir().mkpath(folder);
  Json old = sampleDocument().toJson();
  old["format"] = "pellacor-local-vault";
  writeFile(documentFile, QByteArray::fromStdString(old.dump()));

  const auto loaded = runTask(store.load());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, sampleDocument());
  runTask(store.save(*loaded));
  EXPECT_TRUE(readAll(documentFile).startsWith(R"({"format":"quorindal-local-vault",)"));
}

TEST_F(FileVaultStoreTest, AdoptsAValidLeftOverTemporaryFile) {
  // An earlier build's fixed name, and the fresh names of today's saves.
  for (const QString& name : {QStringLiteral("vault.json.tmp"), QStringLiteral("vault.json.tmp-Ab12Cd")}) {
    SCOPED_TRACE(name.toStdString());
    QDir().mkpath(folder);
    writeFile(folder + "/" + name, QByteArray::fromStdString(sampleDocument().toJson().dump()));

    EXPECT_EQ(runTask(store.load()), sampleDocument());
    EXPECT_TRUE(QFile::exists(documentFile));
    EXPECT_FALSE(QFile::exists(folder + "/" + name));
    EXPECT_EQ(runTask(store.load()), sampleDocument());
    runTask(store.wipe());
  }
}

// Each save writes a temporary of its own: one that another writer is still filling (a second
// process, or an earlier build's fixed name) is never truncated, replaced or renamed over the
// document, and a save leaves nothing of its own behind.
TEST_F(FileVaultStoreTest, ASaveNeverTouchesAnotherWritersTemporaryFile) {
  runTask(store.save(sampleDocument()));
  writeFile(temporaryFile, "another writer's half-written vault");
  FileVaultStore other{folder};
  runTask(other.save(sampleDocument("AW90aGVy")));

  EXPECT_EQ(readAll(temporaryFile), "another writer's half-written vault");
  EXPECT_EQ(QDir(folder).entryList({"vault.json.tmp-*"}, QDir::Files | QDir::Hidden), QStringList());
  EXPECT_EQ(runTask(store.load())->items.find("h1")->blob, "AW90aGVy");
}

TEST_F(FileVaultStoreTest, DiscardsALeftOverTemporaryFileThatIsNoVault) {
  QDir().mkpath(folder);
  Json versionTwo = sampleDocument().toJson();
  versionTwo["version"] = 2;
  Json otherFormat = sampleDocument().toJson();
  otherFormat["format"] = "something-else";
  const std::pair<const char*, QByteArray> cases[] = {
      {"cut short", QByteArray::fromStdString(sampleDocument().toJson().dump()).chopped(10)},
      {"empty", QByteArray()},
      {"version 2", QByteArray::fromStdString(versionTwo.dump())},
      {"unknown format", QByteArray::fromStdString(otherFormat.dump())},
  };
  for (const auto& [name, content] : cases) {
    writeFile(temporaryFile, content);
    EXPECT_FALSE(runTask(store.load())) << name;
    EXPECT_FALSE(QFile::exists(temporaryFile)) << name;
    EXPECT_FALSE(QFile::exists(documentFile)) << name;
  }

  // A vault with a damaged value is not a format problem: it is reported and kept.
  Json badSalt = sampleDocument().toJson();
  badSalt["kdf_salt"] = 5;
  writeFile(temporaryFile, QByteArray::fromStdString(badSalt.dump()));
  EXPECT_THROW(runTask(store.load()), Json::type_error);
  EXPECT_TRUE(QFile::exists(temporaryFile));
}

TEST_F(FileVaultStoreTest, ADamagedDocumentFailsAndStaysAsItWas) {
  QDir().mkpath(folder);
  const QByteArray damaged = QByteArray::fromStdString(sampleDocument().toJson().dump()).chopped(1);
  writeFile(documentFile, damaged);
  writeFile(temporaryFile, QByteArray::fromStdString(sampleDocument().toJson().dump()));

  EXPECT_THROW(runTask(store.load()), Json::parse_error);
  EXPECT_EQ(readAll(documentFile), damaged);
  EXPECT_TRUE(QFile::exists(temporaryFile)) << "a left-over beside a document is not adopted";

  Json versionTwo = sampleDocument().toJson();
  versionTwo["version"] = 2;
  writeFile(documentFile, QByteArray::fromStdString(versionTwo.dump()));
  try {
    runTask(store.load());
    FAIL() << "a version 2 vault was read";
  } catch (const VaultFormatException& e) {
    EXPECT_EQ(e.message(), "unsupported vault version");
  }
}

TEST_F(FileVaultStoreTest, ALeftOverBesideTheDocumentIsReplacedByTheNextSave) {
  runTask(store.save(sampleDocument()));
  writeFile(temporaryFile, "garbage");
  ::chmod(QFile::encodeName(temporaryFile).constData(), 0644);
  EXPECT_EQ(runTask(store.load()), sampleDocument());

  runTask(store.save(sampleDocument("AXNlY29uZA==")));
  EXPECT_FALSE(QFile::exists(temporaryFile));
  EXPECT_EQ(permissions(documentFile), 0600u);
  EXPECT_EQ(runTask(store.load())->items.find("h1")->blob, "AXNlY29uZA==");
}

TEST_F(FileVaultStoreTest, OverlappingSavesEndWithTheNewestDocument) {
  auto saveAll = [](FileVaultStore* target) -> QCoro::Task<void> {
    std::vector<QCoro::Task<SavedBlobs>> saves;
    for (int i = 0; i < 5; ++i) saves.push_back(target->save(sampleDocument(QString("AW%1=").arg(i))));
    for (auto& save : saves) co_await std::move(save);
  };
  runTask(saveAll(&store));
  EXPECT_EQ(runTask(store.load())->items.find("h1")->blob, "AW4=");
  EXPECT_FALSE(QFile::exists(temporaryFile));
}

// A large vault is written on the store's own thread: a wipe asked before that write lands still
// leaves nothing behind.
VaultDocument largeDocument(const QString& blob) {
  VaultDocument document = sampleDocument(blob);
  for (qsizetype i = 0; i < FileVaultStore::kRowsWrittenAside; ++i) {
    const QString id = QStringLiteral("row-%1").arg(i);
    document.items.insert(id, StoredItem::local(id, SealedBlob::fromText(blob)));
  }
  return document;
}

TEST_F(FileVaultStoreTest, AWipeAskedWhileALargeVaultIsWrittenComesAfterTheWrite) {
  runTask(store.save(sampleDocument()));  // the folder exists and is restricted: no wait of its own
  QCoro::Task<SavedBlobs> saving = store.save(largeDocument("AXNlY29uZA=="));
  QCoro::Task<void> wiping = store.wipe();
  runTask(std::move(saving));
  runTask(std::move(wiping));
  EXPECT_FALSE(QFile::exists(documentFile));
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

  QCoro::Task<SavedBlobs> again = store.save(sampleDocument("AXRoaXJk"));
  runTask(std::move(again));
  EXPECT_EQ(runTask(store.load())->items.find("h1")->blob, "AXRoaXJk");
}

TEST_F(FileVaultStoreTest, ASaveStillWaitingItsTurnWhenTheStoreClosesIsWritten) {
  auto closing = std::make_unique<FileVaultStore>(folder);
  QCoro::Task<SavedBlobs> first = closing->save(largeDocument("AWZpcnN0"));
  QCoro::Task<SavedBlobs> second = closing->save(sampleDocument("AXNlY29uZA=="));
  QCoro::Task<SavedBlobs> newest = closing->save(sampleDocument("AXRoaXJk"));
  closing.reset();
  EXPECT_EQ(runTask(store.load())->items.find("h1")->blob, "AXRoaXJk");
  EXPECT_TRUE(QDir(folder).entryList({"vault.json.tmp*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(FileVaultStoreTest, WipeDeletesDocumentAndLeftOver) {
  runTask(store.wipe());  // nothing there: no error
  runTask(store.save(sampleDocument()));
  writeFile(temporaryFile, "{}");
  runTask(store.wipe());
  EXPECT_FALSE(QFile::exists(documentFile));
  EXPECT_FALSE(QFile::exists(temporaryFile));
  EXPECT_FALSE(runTask(store.load()));
}

TEST(OwnerOnly, CreateReplacesAnyFileWithAnEmptyOwnerOnlyOne) {
  TempSupportDir support;
  const QString path = support.filePath("secret.tmp");
  writeFile(path, "old content");
  ::chmod(QFile::encodeName(path).constData(), 0666);

  runTask(createOwnerOnly(path));
  EXPECT_EQ(permissions(path), 0600u);
  EXPECT_TRUE(readAll(path).isEmpty());

  runTask(restrictToOwner(support.path(), 0750));
  EXPECT_EQ(permissions(support.path()), 0750u);
}

TEST(OwnerOnly, FailingToRestrictNamesThePath) {
  TempSupportDir support;
  const QString missing = support.filePath("missing/vault.json");
  try {
    runTask(restrictToOwner(missing));
    FAIL() << "restricting a missing file succeeded";
  } catch (const FileSystemException& e) {
    EXPECT_EQ(e.message(), "cannot restrict file mode");
    EXPECT_EQ(e.path(), missing);
  }
  EXPECT_THROW(runTask(createOwnerOnly(missing)), FileSystemException);
}

TEST_F(FileVaultStoreTest, WritesALargeVaultOnAThreadNamedForIt) {
  VaultDocument document = sampleDocument();
  for (qsizetype i = 0; i < FileVaultStore::kRowsWrittenAside; ++i) {
    const QString id = QStringLiteral("h%1").arg(i + 2);
    document.items.insert(id, StoredItem::local(id, SealedBlob::fromText("AWhvc3Q=")));
  }
  runTask(store.save(document));
  EXPECT_EQ(quorindal::test::threadsNamed("quorindal-vault"), 1);
}
