/*
 * Opens a locked vault by password, by the automatic mode and by a device authenticator, and
 * checks which failures are shown. The fixture creates the vault and locks it; enableQuickUnlock
 * opens it briefly to store a mode. The fake keychain and authenticator decide the outcomes, and
 * the LockedByUser object carries a lock made by hand from one controller to the next.
 */
#include "ui/screens/vault/unlock_controller.h"
#include "ui/app/gate_states.h"
#include "vault_fixture.h"

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class UnlockControllerTest : public ::testing::Test {
 protected:
  UnlockControllerTest() {
    vaults.create();
    runTask(vaults.vault->lock());
  }
  // Quick unlock in `mode` (the vault is opened for it, then locked again).
  void enableQuickUnlock(QuickUnlockMode mode) {
    runTask(vaults.vault->unlock(kMasterPassword));
    ASSERT_TRUE(runTask(vaults.vault->setQuickUnlockMode(mode)));
    runTask(vaults.vault->lock());
  }

  VaultFixture vaults;
  LockedByUser lockedByUser{vaults.vault->status()};
  UnlockController unlock{*vaults.vault, lockedByUser};
};

TEST_F(UnlockControllerTest, APasswordOpensTheVaultAndAWrongOneSaysSo) {
  EXPECT_FALSE(runTask(unlock.unlock("")));
  EXPECT_FALSE(unlock.current().busy);

  EXPECT_FALSE(runTask(unlock.unlock("wrong")));
  EXPECT_EQ(unlock.current().error, ScreenMessage(VaultMessage::wrongPassword));
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked);

  EXPECT_TRUE(runTask(unlock.unlock(kMasterPassword)));
  // Comparing with a default UnlockState also proves that the error of the wrong try is gone.
  EXPECT_EQ(unlock.current(), (UnlockState{}));
  EXPECT_TRUE(vaults.vault->isUnlocked());
}

TEST_F(UnlockControllerTest, TheAutomaticModeOpensWithoutAPromptUnlessTheUserLocked) {
  enableQuickUnlock(QuickUnlockMode::automatic);
  runTask(unlock.autoPrompt());
  EXPECT_TRUE(vaults.vault->isUnlocked());
  EXPECT_EQ(vaults.localAuth.promptCount(), 0);
  runTask(unlock.autoPrompt());  // once per view

  // The mark is set before the lock, so it is already there when the status changes to locked.
  lockedByUser.mark();
  runTask(vaults.vault->lock());
  // The first controller has used up its one automatic prompt. A new one shows that the mark, not
  // that limit, keeps the vault closed.
  UnlockController fresh(*vaults.vault, lockedByUser);
  runTask(fresh.autoPrompt());
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked) << "no automatic opening after a lock by hand";
  EXPECT_EQ(fresh.current().error, std::nullopt);
}

TEST_F(UnlockControllerTest, AFailingAutomaticOpeningLeavesThePasswordForm) {
  enableQuickUnlock(QuickUnlockMode::automatic);
  // The keychain fails only after the mode was stored, so enabling works and just the read for
  // opening breaks.
  vaults.keychain.failOn(FakeKeychain::Op::read);
  runTask(unlock.automatic());
  EXPECT_EQ(unlock.current().error, ScreenMessage(VaultMessage::automaticOpeningFailed));
  EXPECT_FALSE(unlock.current().automaticRunning);
  EXPECT_FALSE(unlock.current().busy);
}

TEST_F(UnlockControllerTest, TheAuthenticatorPromptIsQuietOnlyWhenTheViewStartedIt) {
  vaults.localAuth.setKind(QuickUnlockKind::touchId);
  enableQuickUnlock(QuickUnlockMode::authenticator);
  vaults.localAuth.setOutcome(FakeLocalAuth::Outcome::refuse);
  // Counted after quick unlock was enabled, so prompts from the setup do not disturb the
  // comparison.
  const int before = vaults.localAuth.promptCount();

  runTask(unlock.autoPrompt());
  EXPECT_EQ(vaults.localAuth.promptCount(), before + 1);
  EXPECT_EQ(unlock.current().error, std::nullopt) << "a cancelled prompt the view started says nothing";
  // The same refusal is reported this time, because the user asked for the prompt.
  runTask(unlock.biometrics());
  EXPECT_EQ(unlock.current().error, ScreenMessage(VaultMessage::quickUnlockRefused));

  vaults.localAuth.setOutcome(FakeLocalAuth::Outcome::accept);
  runTask(unlock.biometrics());
  EXPECT_TRUE(vaults.vault->isUnlocked());
  EXPECT_EQ(unlock.current().error, std::nullopt);
}

TEST_F(UnlockControllerTest, WithQuickUnlockOffNothingIsTriedByItself) {
  runTask(unlock.autoPrompt());
  EXPECT_EQ(vaults.localAuth.promptCount(), 0);
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::locked);
  // The view's one automatic try counts as spent even though there was nothing to try.
  EXPECT_TRUE(unlock.current().autoPrompted);
}

}  // namespace
}  // namespace quorindal::test
