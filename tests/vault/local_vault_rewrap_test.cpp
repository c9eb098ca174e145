// A new wrapping of the vault key that cannot be written must not survive in memory: the next
// save of any record would otherwise put it on disk after the user was told it failed.

#include "local_vault_fixture.h"

#include "core/owner_only.h"
#include "support/failing_writes.h"

#include <QDir>
#include <QFile>

using namespace quorindal;
using namespace quorindal::test;

namespace {

// The vault file cannot be replaced while it lives, whoever runs the test.
class WriteBlocker {
 public:
  explicit WriteBlocker(const TempSupportDir& dir) : failing_(dir.path(), FailingWrites::Step::rename) {}

 private:
  FailingWrites failing_;
};

}  // namespace

TEST_F(LocalVaultTest, AFailedRecoveryKeyRotationLeavesTheOldKeyWorkingAfterLaterSaves) {
  const QString first = runTask(vault->create(kPassword));
  const qint64 revision = vault->revision().value();
  {
    WriteBlocker blocker(dir);
    EXPECT_THROW(runTask(vault->rotateRecoveryKey()), FileSystemException);
  }
  EXPECT_EQ(vault->revision().value(), revision);
  runTask(vault->upsert(host("web")));  // a later save of a record

  restart();
  runTask(vault->unlockWithRecoveryKey(first));
  EXPECT_EQ(vault->all().size(), 1);
}

TEST_F(LocalVaultTest, AFailedPasswordWriteLeavesTheOldPasswordWorkingAfterLaterSaves) {
  const QString recovery = runTask(vault->create(kPassword));
  {
    WriteBlocker blocker(dir);
    EXPECT_THROW(runTask(vault->changeMasterPassword(kPassword, "another long password")), FileSystemException);
  }
  runTask(vault->upsert(host("web")));

  restart();
  EXPECT_EQ(vaultError(vault->unlock("another long password")).code(), "wrong_password");
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(vault->all().size(), 1);

  // The same after a recovery whose new password could not be stored: the vault stays open
  // under the old password.
  runTask(vault->lock());
  runTask(vault->unlockWithRecoveryKey(recovery));
  {
    WriteBlocker blocker(dir);
    EXPECT_THROW(runTask(vault->resetMasterPasswordAfterRecovery("after recovery here")), FileSystemException);
  }
  EXPECT_TRUE(vault->isUnlocked());
  runTask(vault->upsert(host("db")));
  restart();
  EXPECT_EQ(vaultError(vault->unlock("after recovery here")).code(), "wrong_password");
  runTask(vault->unlock(kPassword));
  EXPECT_EQ(vault->all().size(), 2);
}

TEST_F(LocalVaultTest, CheckingTheMasterPasswordChangesNothing) {
  EXPECT_EQ(vaultError(vault->checkMasterPassword(kPassword)).code(), "locked");
  runTask(vault->create(kPassword));
  const VaultDocument before = readDocument();
  const qint64 revision = vault->revision().value();
  runTask(vault->checkMasterPassword(kPassword));
  EXPECT_EQ(vaultError(vault->checkMasterPassword("wrong")).code(), "wrong_password");
  EXPECT_EQ(readDocument(), before);
  EXPECT_EQ(vault->revision().value(), revision);
  runTask(vault->lock());
  EXPECT_EQ(vaultError(vault->checkMasterPassword(kPassword)).code(), "locked");
}

TEST_F(LocalVaultTest, ADamagedVaultFileIsSetAsideSoANewVaultCanBeMade) {
  runTask(vault->create(kPassword));
  QFile file(dir.filePath("vault.json"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("{\"format\": \"quorindal-local-vault\", ");
  file.close();
  EXPECT_ANY_THROW(restart());
  ASSERT_TRUE(vault->loadFailure().value());
  EXPECT_EQ(vaultError(vault->create(kPassword)).code(), "corrupted");

  const QString movedTo = runTask(vault->setDamagedFileAside());
  EXPECT_TRUE(movedTo.startsWith(dir.filePath("vault.json.damaged-")));
  QFile moved(movedTo);
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), "{\"format\": \"quorindal-local-vault\", ") << "the damaged bytes are kept as they were";
  EXPECT_EQ(vault->loadFailure().value(), std::nullopt);
  EXPECT_EQ(vault->status().value(), VaultStatus::uninitialized);
  runTask(vault->create(kPassword));
  EXPECT_TRUE(vault->isUnlocked());
  EXPECT_EQ(runTask(vault->setDamagedFileAside()), QString()) << "nothing to move without a load failure";
}
