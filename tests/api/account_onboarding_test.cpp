// The first run of a device whose user chose to create an account: after the vault's own steps
// the account is registered with the same master password and its e-mailed code verified.
// A real engine and the fake account server.

#include "account_fixture.h"

#include "ui/screens/vault/onboarding_controller.h"

#include <QSignalSpy>

namespace quorindal::test {
namespace {

class AccountOnboardingTest : public AccountTest {
 protected:
  AccountOnboardingTest() : device(makeDevice(false)) {}

  // The vault's steps, up to the account's: created, key written down, group typed back, and no
  // quick unlock offered (its information is not known yet).
  void throughTheVaultsSteps() {
    runTask(onboarding.create(kAccountPassword, kAccountPassword));
    onboarding.setKeyWrittenDown(true);
    onboarding.continueToConfirm();
    onboarding.checkGroup(onboarding.current().recoveryKey.split('-').first(), std::nullopt);
  }

  std::unique_ptr<AccountDevice_> device;
  OnboardingGate gate;
  OnboardingController onboarding{device->vault(), gate, [](int) { return 0; }, nullptr, &device->account()};
  QSignalSpy finished{&onboarding, &OnboardingController::finished};
};

TEST_F(AccountOnboardingTest, TheAccountIsRegisteredWithTheVaultsPasswordAndVerifiedByItsCode) {
  throughTheVaultsSteps();
  ASSERT_EQ(onboarding.current().step, OnboardingStep::account);
  EXPECT_TRUE(gate.value()) << "the root keeps the onboarding";
  EXPECT_TRUE(finished.isEmpty());

  runTask(onboarding.registerAccount("ada@example", kAccountPassword));
  EXPECT_EQ(onboarding.current().error, ScreenMessage(VaultMessage::invalidEmail));
  EXPECT_TRUE(server.requests().isEmpty()) << "refused without the server";

  runTask(onboarding.registerAccount("  ada@example.com ", kAccountPassword));
  ASSERT_EQ(onboarding.current().step, OnboardingStep::code);
  EXPECT_EQ(onboarding.current().email, "ada@example.com");
  EXPECT_EQ(onboarding.current().error, std::nullopt);
  EXPECT_EQ(device->account().status().value(), AccountStatus::awaitingEmailVerification);

  const QString code = server.codeFor(kAccountEmail);
  runTask(onboarding.verify(code == "000000" ? "111111" : "000000"));
  ASSERT_TRUE(onboarding.current().error);
  EXPECT_EQ(onboarding.current().error->id, VaultMessage::somethingWentWrong);
  EXPECT_EQ(onboarding.current().step, OnboardingStep::code);
  EXPECT_TRUE(finished.isEmpty());

  runTask(onboarding.resendCode());
  EXPECT_NE(server.codeFor(kAccountEmail), QString()) << "a new code was sent";
  runTask(onboarding.verify(" " + server.codeFor(kAccountEmail) + " "));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.first().first().value<ScreenMessage>(), ScreenMessage(VaultMessage::vaultUnlocked));
  EXPECT_FALSE(gate.value());
  EXPECT_EQ(device->account().status().value(), AccountStatus::signedIn);
  // The account opens with the master password chosen in the first step.
  auto other = makeDevice(false);
  runTask(other->account().signIn(kAccountEmail, kAccountPassword));
  EXPECT_EQ(other->account().status().value(), AccountStatus::signedIn);
}

TEST_F(AccountOnboardingTest, EachAccountStepMayBeLeftWithoutAnAccount) {
  throughTheVaultsSteps();
  // A refusal of the server keeps the step, with its words.
  server.failNext("POST", "/auth/register", 401, R"({"error":{"code":"invalid_credentials"}})");
  runTask(onboarding.registerAccount(kAccountEmail, kAccountPassword));
  EXPECT_EQ(onboarding.current().error, ScreenMessage(VaultMessage::wrongCredentials));
  EXPECT_EQ(onboarding.current().step, OnboardingStep::account);

  runTask(onboarding.registerAccount("grace@example.com", kAccountPassword));
  ASSERT_EQ(onboarding.current().step, OnboardingStep::code);
  onboarding.withoutAccount();
  ASSERT_EQ(finished.size(), 1);
  EXPECT_FALSE(gate.value());
  EXPECT_EQ(device->vault().status().value(), VaultStatus::unlocked);
  EXPECT_EQ(device->account().status().value(), AccountStatus::awaitingEmailVerification)
      << "the unverified account waits for its code";
}

TEST_F(AccountOnboardingTest, QuickUnlockEnabledIsToldOnTheWayToTheAccount) {
  runTask(onboarding.create(kAccountPassword, kAccountPassword));
  onboarding.setKeyWrittenDown(true);
  onboarding.continueToConfirm();
  const QuickUnlockInfo offered(false, QuickUnlockKind::none, true, QuickUnlockMode::off);
  onboarding.checkGroup(onboarding.current().recoveryKey.split('-').first(), offered);
  ASSERT_EQ(onboarding.current().step, OnboardingStep::quickUnlock);
  QSignalSpy notices(&onboarding, &OnboardingController::notice);
  runTask(onboarding.enableQuickUnlock(QuickUnlockMode::automatic));
  EXPECT_EQ(onboarding.current().step, OnboardingStep::account);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices.first().first().value<ScreenMessage>(), ScreenMessage(VaultMessage::quickUnlockEnabled));
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_TRUE(gate.value());
}

}  // namespace
}  // namespace quorindal::test
