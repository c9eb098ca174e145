/*
 * Drives the controllers behind two dialogs that replace a vault's secrets, against a real vault
 * built by VaultFixture. Each test creates the vault, runs the controller's task to its end with
 * runTask and reads the errors from the controller's current state. To learn which secret the
 * stored vault really takes, a test calls restart(), which loads the vault again from its folder,
 * and then unlocks it. An unlock that throws fails the test.
 */
#include "ui/screens/vault/change_password_controller.h"
#include "ui/screens/vault/rotate_recovery_key_controller.h"
#include "vault/vault_items.h"
#include "vault_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

TEST(ChangePasswordController, RefusesWhatAnyNewMasterPasswordWouldBeRefusedFor) {
  VaultFixture vaults;
  vaults.create();
  ChangePasswordController change(*vaults.vault);
  QSignalSpy changed(&change, &ChangePasswordController::changed);
  struct Case {
    QString current;
    QString next;
    QString confirmation;
    std::optional<ScreenMessage> currentError;
    std::optional<ScreenMessage> confirmationError;
  };
  // One controller serves all the rows, so an error left from the row before also fails a row that
  // expects none in that field. In the second row both entries agree, so that only their strength
  // can be refused.
  const Case cases[] = {
      {kMasterPassword, "", "something", std::nullopt, ScreenMessage(VaultMessage::required)},
      {kMasterPassword, "a", "a", std::nullopt, ScreenMessage(VaultMessage::passwordTooWeak)},
      {kMasterPassword, "another long password", "another long passwort", std::nullopt,
       ScreenMessage(VaultMessage::entriesDiffer)},
      {"not it", "another long password", "another long password", ScreenMessage(VaultMessage::wrongPassword),
       std::nullopt},
  };
  for (const Case& c : cases) {
    runTask(change.save(c.current, c.next, c.confirmation));
    EXPECT_EQ(change.current().currentError, c.currentError) << c.next.toStdString();
    EXPECT_EQ(change.current().confirmationError, c.confirmationError) << c.next.toStdString();
  }
  // The spy has listened through all the refused saves above, so none of them may have announced a
  // change.
  EXPECT_TRUE(changed.isEmpty());

  runTask(change.save(kMasterPassword, "another long password", "another long password"));
  ASSERT_EQ(changed.size(), 1);
  EXPECT_EQ(changed.first().first().value<ScreenMessage>(), ScreenMessage(VaultMessage::done));
  vaults.restart();
  runTask(vaults.vault->unlock("another long password"));
}

TEST(RotateRecoveryKeyController, AWrongPasswordKeepsTheOldKey) {
  VaultFixture vaults;
  const QString first = vaults.create();
  RotateRecoveryKeyController rotation(vaults.recovery.get());
  EXPECT_FALSE(runTask(rotation.run("not it")));
  EXPECT_EQ(rotation.current().error, ScreenMessage(VaultMessage::wrongPassword));
  EXPECT_TRUE(rotation.canDismiss());
  vaults.restart();
  runTask(vaults.vault->unlockWithRecoveryKey(first));
}

TEST(RotateRecoveryKeyController, TheNewKeyShowsAndTheDialogCannotBeLeftBeforeItIsWrittenDown) {
  VaultFixture vaults;
  const QString first = vaults.create();
  RotateRecoveryKeyController rotation(vaults.recovery.get());
  // The task is not awaited yet: a QCoro::Task starts running at the call, so busy can be seen
  // before the change is finished.
  QCoro::Task<bool> running = rotation.run(kMasterPassword);
  EXPECT_TRUE(rotation.current().busy);
  EXPECT_FALSE(rotation.canDismiss()) << "Escape must not close the dialog while the key changes";
  ASSERT_TRUE(runTask(std::move(running)));

  ASSERT_TRUE(rotation.current().key);
  const QString second = *rotation.current().key;
  EXPECT_NE(second, first);
  // The key is on show but not confirmed, so both ways out stay shut until setWrittenDown(true).
  EXPECT_FALSE(rotation.canDismiss());
  EXPECT_FALSE(rotation.canFinish());
  rotation.setWrittenDown(true);
  EXPECT_TRUE(rotation.canFinish());

  vaults.restart();
  EXPECT_EQ(vaultCodeOf(vaults.vault->unlockWithRecoveryKey(first)), "wrong_password");
  runTask(vaults.vault->unlockWithRecoveryKey(second));
}

TEST(RotateRecoveryKeyController, AnUnwrittenRenewalShowsNoKeyAndTheOldOneStillWorksAfterLaterSaves) {
  VaultFixture vaults;
  const QString first = vaults.create();
  RotateRecoveryKeyController rotation(vaults.recovery.get());
  {
    VaultFixture::WriteBlock block(vaults.dir);
    EXPECT_FALSE(runTask(rotation.run(kMasterPassword)));
  }
  EXPECT_EQ(rotation.current().key, std::nullopt);
  ASSERT_TRUE(rotation.current().error);
  EXPECT_EQ(rotation.current().error->id, VaultMessage::somethingWentWrong);
  // This save succeeds and writes the vault file again. If the failed renewal had left its key in
  // the open vault, the save would store it and `first` would stop working.
  runTask(vaults.vault->upsert(std::make_shared<const HostItem>(
      vaults.vault->newId(), Timestamp::epoch(), HostItem::Fields{.label = "web", .address = "web.example"})));

  vaults.restart();
  runTask(vaults.vault->unlockWithRecoveryKey(first));
  // The host proves that the old key opened the file written by the later save.
  EXPECT_EQ(vaults.vault->all(VaultItemType::host).size(), 1);
}

}  // namespace
}  // namespace quorindal::test
