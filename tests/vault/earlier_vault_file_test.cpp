// A vault.json written by an earlier build, whose rows held their blobs as text: records that
// open, a peer's unpadded blob, damaged rows, a tombstone, a per-device secret and local state.
// It is read, opened, and written back byte for byte.

#include "local_vault_fixture.h"

#include <QFile>

#include <algorithm>

namespace quorindal::test {
namespace {

QByteArray readableFileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

const QString kEarlierFile = QStringLiteral(QUORINDAL_SOURCE_DIR "/tests/vault/earlier/vault.json");

class EarlierVaultFileTest : public LocalVaultTest {
 protected:
  void SetUp() override {
    vault.reset();
    QFile file(dir.path() + QStringLiteral("/vault.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(readableFileBytes(kEarlierFile));
    file.close();
    restart();
  }
  QByteArray fileNow() { return readableFileBytes(dir.path() + QStringLiteral("/vault.json")); }
};

TEST_F(EarlierVaultFileTest, IsWrittenBackByteForByteLockedOrUnlocked) {
  runTask(vault->saveDocument());
  EXPECT_EQ(fileNow(), readableFileBytes(kEarlierFile));

  runTask(vault->unlock(kPassword));
  QStringList labels;
  for (const VaultItemPtr& item : vault->all(VaultItemType::host)) {
    labels.append(std::static_pointer_cast<const HostItem>(item)->label());
  }
  std::sort(labels.begin(), labels.end());
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0], QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x94\x91"));
  EXPECT_TRUE(labels[1].startsWith("unpadded")) << "a blob without its padding opens";
  EXPECT_EQ(labels[2], "web");
  runTask(vault->saveDocument());
  EXPECT_EQ(fileNow(), readableFileBytes(kEarlierFile));

  // A change adds its row at the end; every other byte stays.
  runTask(vault->upsert(host("new")));
  Json now = Json::parse(fileNow().toStdString());
  Json& items = now["items"];
  ASSERT_EQ(items.back()["dirty"], true);
  items.erase(items.end() - 1);
  EXPECT_EQ(now.dump(), readableFileBytes(kEarlierFile).toStdString());
}

}  // namespace
}  // namespace quorindal::test
