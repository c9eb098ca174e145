/*
 * Regains access to a locked vault with its recovery key and a new master password. The fixture
 * keeps the key that create() returned and locks the vault; a test then hands key, password and
 * confirmation to submit() and reads the errors for each field from current(). A completed
 * recovery emits recovered, which a spy counts.
 */
#include "ui/screens/vault/recovery_controller.h"
#include "core/crypto/recovery_key.h"
#include "vault_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

const QString kNewPassword = QStringLiteral("a new long master password");

class RecoveryControllerTest : public ::testing::Test {
 protected:
  RecoveryControllerTest() : key(vaults.create()) { runTask(vaults.vault->lock()); }

  // The order of the members matters: creating the vault yields the key, and the controller is
  // built on the fixture's present vault. restart() replaces that vault, so the tests call it only
  // after their last submit.
  VaultFixture vaults;
  QString key;
  RecoveryController recovery{*vaults.recovery, *vaults.vault};
  QSignalSpy recovered{&recovery, &RecoveryController::recovered};
};

TEST_F(RecoveryControllerTest, EveryFieldIsCheckedBeforeAnythingIsTried) {
  struct Case {
    QString key;
    QString password;
    QString confirmation;
    std::optional<ScreenMessage> keyError;
    std::optional<ScreenMessage> confirmationError;
  };
  const QString complete = formatRecoveryKey(newRecoveryKey());
  // The first row has both fields wrong and expects both errors at once. A full key is 13 groups
  // of four with 12 dashes, 64 characters, so left(63) leaves the last group one short.
  const Case cases[] = {
      {"0000-1111", "a", "b", ScreenMessage(VaultMessage::keyHas13Groups),
       ScreenMessage(VaultMessage::passwordTooWeak)},
      {complete, kNewPassword, kNewPassword + "!", std::nullopt, ScreenMessage(VaultMessage::entriesDiffer)},
      {complete.left(63), kNewPassword, kNewPassword, ScreenMessage(VaultMessage::keyHas13Groups), std::nullopt},
  };
  for (const Case& c : cases) {
    runTask(recovery.submit(c.key, c.password, c.confirmation));
    EXPECT_EQ(recovery.current().keyError, c.keyError) << c.key.toStdString();
    EXPECT_EQ(recovery.current().confirmationError, c.confirmationError) << c.password.toStdString();
  }
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked);
  EXPECT_TRUE(recovered.isEmpty());
}

TEST_F(RecoveryControllerTest, AWrongKeySaysSoUnderTheKeyAndTheRightOneSetsTheNewPassword) {
  // A fresh key has the right form but belongs to no vault, so this error comes from trying it.
  runTask(recovery.submit(formatRecoveryKey(newRecoveryKey()), kNewPassword, kNewPassword));
  EXPECT_EQ(recovery.current().keyError, ScreenMessage(VaultMessage::keyDoesNotOpenVault));
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked);

  runTask(recovery.submit(key.toLower(), kNewPassword, kNewPassword));
  EXPECT_EQ(recovered.size(), 1);
  EXPECT_EQ(recovery.current().keyError, std::nullopt);
  vaults.restart();
  // The new password must replace the old one, not work beside it.
  EXPECT_EQ(vaultCodeOf(vaults.vault->unlock(kMasterPassword)), "wrong_password");
  runTask(vaults.vault->unlock(kNewPassword));
}

// The key opened the vault but the new password could not be written: the page stays, the vault
// stays open, and the next "Regain access" stores the password alone.
TEST_F(RecoveryControllerTest, AnUnsavedNewPasswordIsRetriedAloneOnTheSamePage) {
  {
    VaultFixture::WriteBlock block(vaults.dir);
    runTask(recovery.submit(key, kNewPassword, kNewPassword));
  }
  EXPECT_TRUE(recovered.isEmpty());
  EXPECT_TRUE(vaults.vault->isUnlocked());
  EXPECT_TRUE(recovery.current().keyAccepted);
  ASSERT_TRUE(recovery.current().generalError);
  EXPECT_EQ(recovery.current().generalError->id, VaultMessage::newPasswordNotSaved);

  // No key is given this time: keyAccepted stands for it, so the check for 13 groups must not
  // refuse the empty field.
  runTask(recovery.submit(QString(), kNewPassword, kNewPassword));
  EXPECT_EQ(recovered.size(), 1);
  vaults.restart();
  runTask(vaults.vault->unlock(kNewPassword));
}

}  // namespace
}  // namespace quorindal::test
