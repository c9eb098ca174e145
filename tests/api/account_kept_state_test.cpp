// The state this device keeps for the account is read from the system's keychain after the start:
// a desktop's keychain may answer late, or ask the user to unlock it first.

#include "account_fixture.h"

namespace quorindal::test {
namespace {

using AccountKeptStateTest = AccountTest;

TEST_F(AccountKeptStateTest, TheStartDoesNotWaitForTheKeychainAndTheAccountsOperationsDo) {
  std::unique_ptr<AccountDevice_> first = makeDevice();
  registerAndVerify(*first);
  const std::optional<QString> deviceId = first->account().deviceId();
  ASSERT_TRUE(deviceId);
  auto keychain = std::make_unique<FakeKeychain>();
  for (auto it = first->keychain->entries().cbegin(); it != first->keychain->entries().cend(); ++it) {
    keychain->put(it.key(), it.value());
  }
  first.reset();
  FakeKeychain* held = keychain.get();
  held->holdReads(true);

  // The same device started again while its keychain has not answered: the engine is made.
  std::unique_ptr<AccountDevice_> again = makeDevice(false, std::move(keychain));
  AccountServiceImpl& account = again->account();
  EXPECT_FALSE(account.loaded());
  EXPECT_EQ(account.status().value(), AccountStatus::signedOut);
  EXPECT_FALSE(account.deviceId());

  // A sign-out asked meanwhile waits for the kept session and ends it; the state read after it
  // does not bring it back.
  int told = 0;
  QObject::connect(&account.status(), &NotifierSignals::changed, [&told] { ++told; });
  QCoro::Task<void> signingOut = account.signOut();
  QCoreApplication::processEvents();
  held->holdReads(false);
  runTask(std::move(signingOut));
  EXPECT_TRUE(account.loaded());
  EXPECT_EQ(account.status().value(), AccountStatus::signedOut);
  EXPECT_FALSE(account.state() && account.state()->hasTokens()) << "the kept session came back";
  EXPECT_EQ(server.requestsTo("POST", "/auth/logout").size(), 1) << "the server's session was not ended";
  EXPECT_GE(told, 3) << "signed in, once more with the state read, then signed out";
}

}  // namespace
}  // namespace quorindal::test
