/*
 * Takes the onboarding controller through its steps: password, recovery key, confirmation of one
 * key group and, where the device offers it, quick unlock. The vault comes from VaultFixture with
 * a fake keychain and authenticator, so a test decides what the device can do. The gate goes up
 * when the vault is created and comes down when onboarding finishes or the creation fails. The
 * free functions for group comparison, options and progress dots are tested alongside.
 */
#include "ui/screens/vault/onboarding_controller.h"
#include "ui/screens/vault/quick_unlock_choice.h"
#include "vault_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

class OnboardingControllerTest : public ::testing::Test {
 protected:
  // Asks the vault anew on every call, so the answer reflects the fakes and the mode as they are
  // at that moment.
  std::optional<QuickUnlockInfo> info() { return runTask(vaults.vault->quickUnlockInfo()); }

  VaultFixture vaults;
  OnboardingGate gate;
  // The draw takes the last index instead of a random one: for 13 groups it returns 12, shown to
  // the user as group 13. That is why the tests type back the last group of the key. The vaults
  // and the gate are declared first because the controller is built from them.
  OnboardingController onboarding{*vaults.vault, gate, [](int count) { return count - 1; }};
};

TEST_F(OnboardingControllerTest, RefusesAWeakPasswordThenAMismatchBeforeCreatingAnything) {
  // Eight lower-case letters are about 37.6 bits: weak even when both entries match.
  runTask(onboarding.create("abcfghjk", "abcfghjk"));
  EXPECT_EQ(onboarding.current().error, ScreenMessage(VaultMessage::passwordTooWeak));
  // Nine lower-case letters are about 42.3 bits and pass the strength check, so the differing last
  // letter is what gets refused.
  runTask(onboarding.create("abcfghjkm", "abcfghjkn"));
  EXPECT_EQ(onboarding.current().error, ScreenMessage(VaultMessage::entriesDiffer));
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::uninitialized);
  EXPECT_FALSE(gate.value());

  QList<bool> gateSeen;
  // Records every change, so a gate that went up, down and up again would not pass as a single
  // true.
  QObject::connect(&gate, &NotifierSignals::changed, [&] { gateSeen << gate.value(); });
  runTask(onboarding.create("abcfghjkm", "abcfghjkm"));  // nine letters pass
  EXPECT_EQ(vaults.vault->status().value(), VaultStatus::unlocked);
  EXPECT_EQ(gateSeen, QList<bool>{true}) << "the gate goes up with the creation and stays up";
  EXPECT_EQ(onboarding.current().step, OnboardingStep::recovery);
  EXPECT_EQ(onboarding.current().recoveryKey.split('-').size(), 13);
  EXPECT_EQ(onboarding.current().groupNumber, 13) << "the draw picks among the 13 groups";
  EXPECT_EQ(onboarding.current().error, std::nullopt);
}

TEST_F(OnboardingControllerTest, AFailedCreationLowersTheGateAndKeepsTheStep) {
  // Stays in scope for the whole test, so the vault cannot be written while it is being created.
  VaultFixture::WriteBlock block(vaults.dir);
  runTask(onboarding.create(kMasterPassword, kMasterPassword));
  EXPECT_FALSE(gate.value());
  EXPECT_EQ(onboarding.current().step, OnboardingStep::password);
  ASSERT_TRUE(onboarding.current().error);
  EXPECT_EQ(onboarding.current().error->id, VaultMessage::somethingWentWrong);
  // Must be cleared after a failure too, or the user could not try again.
  EXPECT_FALSE(onboarding.current().busy);
}

TEST_F(OnboardingControllerTest, TheKeyMustBeWrittenDownAndOneGroupTypedBack) {
  runTask(onboarding.create(kMasterPassword, kMasterPassword));
  onboarding.continueToConfirm();
  EXPECT_EQ(onboarding.current().step, OnboardingStep::recovery) << "not before the box is ticked";
  onboarding.setKeyWrittenDown(true);
  onboarding.setKeyWrittenDown(false);
  onboarding.continueToConfirm();
  EXPECT_EQ(onboarding.current().step, OnboardingStep::recovery) << "unticking disables it again";
  onboarding.setKeyWrittenDown(true);
  onboarding.continueToConfirm();
  ASSERT_EQ(onboarding.current().step, OnboardingStep::confirm);

  onboarding.backToRecovery();
  EXPECT_EQ(onboarding.current().step, OnboardingStep::recovery);
  // Going back keeps the tick, so the next continueToConfirm() works without ticking again.
  EXPECT_TRUE(onboarding.current().keyWrittenDown);
  onboarding.continueToConfirm();

  const QString group = onboarding.current().recoveryKey.split('-').last();
  QString wrong = group;
  // Changes one character to another that is certain to differ: Z, or Y if the group already
  // starts with Z. Neither is among the look-alikes that the comparison forgives.
  wrong[0] = wrong[0] == QChar('Z') ? QChar('Y') : QChar('Z');
  onboarding.checkGroup(wrong, info());
  EXPECT_EQ(onboarding.current().error, ScreenMessage(VaultMessage::groupMismatch));
  EXPECT_EQ(onboarding.current().step, OnboardingStep::confirm);
}

TEST(RecoveryGroupMatches, ForgivesCaseBlanksAndLookAlikes) {
  struct Case {
    const char* typed;
    bool matches;
  };
  const Case cases[] = {
      {"0A1B", true},    {"0a1b", true},  {"OA1B", true}, {"0AIB", true},   {"0ALB", true},
      {" 0a1b\t", true}, {"0A1C", false}, {"0A1", false}, {"0A1BB", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(recoveryGroupMatches(c.typed, "0A1B"), c.matches) << c.typed;
}

TEST_F(OnboardingControllerTest, WithoutQuickUnlockTheRightGroupFinishes) {
  vaults.keychain.failAll();  // no keychain and no authenticator: nothing to offer
  QSignalSpy finished(&onboarding, &OnboardingController::finished);
  runTask(onboarding.create(kMasterPassword, kMasterPassword));
  onboarding.setKeyWrittenDown(true);
  onboarding.continueToConfirm();
  ASSERT_FALSE(offersQuickUnlock(info()));
  // Typed in lower case, to show that the controller compares as leniently as the function above.
  onboarding.checkGroup(onboarding.current().recoveryKey.split('-').last().toLower(), info());
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.first().first().value<ScreenMessage>(), ScreenMessage(VaultMessage::vaultUnlocked));
  EXPECT_FALSE(gate.value());
}

TEST_F(OnboardingControllerTest, QuickUnlockThroughTheKeychainIsOfferedAndEnabled) {
  QSignalSpy finished(&onboarding, &OnboardingController::finished);
  runTask(onboarding.create(kMasterPassword, kMasterPassword));
  onboarding.setKeyWrittenDown(true);
  onboarding.continueToConfirm();
  const std::optional<QuickUnlockInfo> device = info();
  // No authenticator here, a working keychain: only the automatic opening, recommended.
  EXPECT_EQ(quickUnlockOptions(device), QList<QuickUnlockMode>{QuickUnlockMode::automatic});
  EXPECT_EQ(onboarding.pickedMode(device), QuickUnlockMode::automatic);
  // Confirmation is the third step, index 2, after password and recovery key. Quick unlock is
  // offered here and makes the total 4.
  EXPECT_EQ(onboardingDots(OnboardingStep::confirm, device), (StepDots{2, 4}));

  onboarding.checkGroup(onboarding.current().recoveryKey.split('-').last(), device);
  ASSERT_EQ(onboarding.current().step, OnboardingStep::quickUnlock);
  // The vault is already unlocked, but the gate stays up until the quick unlock step has been
  // answered.
  EXPECT_TRUE(gate.value());
  runTask(onboarding.enableQuickUnlock(QuickUnlockMode::automatic));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.first().first().value<ScreenMessage>(), ScreenMessage(VaultMessage::quickUnlockEnabled));
  EXPECT_FALSE(gate.value());
  EXPECT_EQ(runTask(vaults.vault->quickUnlockInfo()).mode(), QuickUnlockMode::automatic);
}

TEST_F(OnboardingControllerTest, ACancelledAuthenticatorKeepsTheStepAndLaterFinishes) {
  vaults.localAuth.setKind(QuickUnlockKind::touchId);
  // The authenticator exists and is offered, but refuses when asked.
  vaults.localAuth.setOutcome(FakeLocalAuth::Outcome::refuse);
  QSignalSpy finished(&onboarding, &OnboardingController::finished);
  runTask(onboarding.create(kMasterPassword, kMasterPassword));
  onboarding.setKeyWrittenDown(true);
  onboarding.continueToConfirm();
  const std::optional<QuickUnlockInfo> device = info();
  EXPECT_EQ(quickUnlockOptions(device),
            (QList<QuickUnlockMode>{QuickUnlockMode::authenticator, QuickUnlockMode::automatic}));
  // With both ways available the authenticator is picked beforehand, and it also comes first in
  // the list.
  EXPECT_EQ(onboarding.pickedMode(device), QuickUnlockMode::authenticator);
  onboarding.checkGroup(onboarding.current().recoveryKey.split('-').last(), device);

  runTask(onboarding.enableQuickUnlock(QuickUnlockMode::authenticator));
  EXPECT_EQ(onboarding.current().error, ScreenMessage(VaultMessage::authenticationCancelled));
  EXPECT_EQ(onboarding.current().step, OnboardingStep::quickUnlock);
  // A refusal must leave quick unlock off in the vault as well, not only show an error.
  EXPECT_EQ(runTask(vaults.vault->quickUnlockInfo()).mode(), QuickUnlockMode::off);
  EXPECT_TRUE(finished.isEmpty());

  // Declining finishes onboarding as well, with the plain unlocked message and not the one for
  // quick unlock.
  onboarding.later();
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.first().first().value<ScreenMessage>(), ScreenMessage(VaultMessage::vaultUnlocked));
}

TEST(OnboardingDots, CountTheQuickUnlockStepOnlyWhenItIsOffered) {
  // The two values differ only in the mode. Once quick unlock is on, there is nothing left to
  // offer, so the step is not counted ahead.
  const QuickUnlockInfo offered(false, QuickUnlockKind::none, true, QuickUnlockMode::off);
  const QuickUnlockInfo alreadyOn(false, QuickUnlockKind::none, true, QuickUnlockMode::automatic);
  struct Case {
    OnboardingStep step;
    std::optional<QuickUnlockInfo> info;
    bool withAccount;
    StepDots dots;
  };
  // Three steps are always counted, quick unlock adds one and an account two: 3 + 1 + 2 = 6 at
  // most. While the quick unlock step is on screen it counts even if the mode is already on, so
  // the total stays 4 after enabling it.
  const Case cases[] = {
      {OnboardingStep::password, offered, false, {0, 4}},
      {OnboardingStep::password, std::nullopt, false, {0, 3}},
      {OnboardingStep::confirm, alreadyOn, false, {2, 3}},
      {OnboardingStep::quickUnlock, alreadyOn, false, {3, 4}},
      // The account's two steps come last; they move up one when quick unlock does not count.
      {OnboardingStep::password, offered, true, {0, 6}},
      {OnboardingStep::account, offered, true, {4, 6}},
      {OnboardingStep::code, std::nullopt, true, {4, 5}},
      {OnboardingStep::account, alreadyOn, true, {3, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(onboardingDots(c.step, c.info, c.withAccount), c.dots) << int(c.step) << " " << c.withAccount;
  }
}

}  // namespace
}  // namespace quorindal::test
