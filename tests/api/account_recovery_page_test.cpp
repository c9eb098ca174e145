// The recovery page's logic through the account: a device that lost its master password asks for
// an e-mailed code, then the code, the recovery key and a new password sign it in. Real engines
// and the fake account server.

#include "account_fixture.h"

#include "core/crypto/recovery_key.h"
#include "engine/engine_recovery_actions.h"
#include "ui/screens/vault/recovery_controller.h"

#include <QSignalSpy>

namespace quorindal::test {
namespace {

const QString kNewPassword = QStringLiteral("a brand new master password");

class AccountRecoveryPageTest : public AccountTest {
 protected:
  // Ada's account, made on device A, whose recovery key she wrote down.
  void adaHasAnAccount() {
    a = makeDevice();
    addHost(*a, QStringLiteral("web"));
    registerAndVerify(*a);
    server.clearRequests();
  }
  RecoveryForm form(const QString& code, const QString& key) const {
    return RecoveryForm{key, kNewPassword, kNewPassword, code, QStringLiteral(" ada@example.com ")};
  }

  std::unique_ptr<AccountDevice_> a;
};

TEST_F(AccountRecoveryPageTest, ACodeThenTheKeyAndANewPasswordSignInAndEachRefusalLandsInItsPlace) {
  adaHasAnAccount();
  auto b = makeDevice(false);
  EngineRecoveryActions actions(b->vault(), b->engine->accountImpl());
  // Nothing to recover on this device: the caller's local mode becomes the account's.
  RecoveryController page(actions, b->vault(), RecoveryMode::local);
  QSignalSpy recovered(&page, &RecoveryController::recovered);
  EXPECT_FALSE(page.offersLocal());
  EXPECT_EQ(page.current().mode, RecoveryMode::account);
  page.setMode(RecoveryMode::local);
  EXPECT_EQ(page.current().mode, RecoveryMode::account);

  // Nothing is submitted before a code was asked for; an address without a dot asks nothing.
  runTask(page.submit(form("123456", a->recoveryKey)));
  runTask(page.sendCode(" ada@example "));
  EXPECT_EQ(page.current().emailError, ScreenMessage(VaultMessage::invalidEmail));
  EXPECT_TRUE(server.requests().isEmpty());

  runTask(page.sendCode(" ada@example.com "));
  EXPECT_TRUE(page.current().codeSent);
  EXPECT_EQ(page.current().emailError, std::nullopt);
  const auto starts = server.requestsTo("POST", "/auth/recover/start");
  ASSERT_EQ(starts.size(), 1);
  EXPECT_EQ(starts[0].body["email"], "ada@example.com");

  // A five-digit code is refused on the device, alone when the rest is right, with the others
  // when it is not.
  runTask(page.submit(form("12345", a->recoveryKey)));
  EXPECT_EQ(page.current().codeError, ScreenMessage(VaultMessage::wrongOrExpiredCode));
  EXPECT_EQ(page.current().keyError, std::nullopt);
  EXPECT_EQ(page.current().confirmationError, std::nullopt);
  runTask(page.submit(RecoveryForm{"0000-1111", "short", "short", "12345", "ada@example.com"}));
  EXPECT_EQ(page.current().codeError, ScreenMessage(VaultMessage::wrongOrExpiredCode));
  EXPECT_EQ(page.current().keyError, ScreenMessage(VaultMessage::keyHas13Groups));
  EXPECT_EQ(page.current().confirmationError, ScreenMessage(VaultMessage::passwordTooWeak));
  EXPECT_EQ(server.count("POST", "/auth/recover/finish"), 0);

  // The server's refusals: a wrong code under the code, a key that is not the account's under the key.
  const QString code = server.codeFor(kAccountEmail);
  const QString wrongCode = code == "000000" ? "111111" : "000000";
  runTask(page.submit(form(wrongCode, a->recoveryKey)));
  EXPECT_EQ(page.current().codeError, ScreenMessage(VaultMessage::wrongOrExpiredCode));
  EXPECT_EQ(page.current().generalError, std::nullopt);
  runTask(page.submit(form(code, formatRecoveryKey(newRecoveryKey()))));
  EXPECT_EQ(page.current().keyError, ScreenMessage(VaultMessage::keyDoesNotOpenVault));
  EXPECT_EQ(page.current().codeError, std::nullopt);
  EXPECT_TRUE(recovered.isEmpty());
  EXPECT_FALSE(page.current().busy);

  runTask(page.submit(form(" " + code + " ", a->recoveryKey.toLower())));
  EXPECT_EQ(recovered.size(), 1);
  settle(*b);
  EXPECT_EQ(b->account().status().value(), AccountStatus::signedIn);
  EXPECT_TRUE(b->host("web"));
  auto c = makeDevice(false);
  runTask(c->account().signIn(kAccountEmail, kNewPassword));
  EXPECT_EQ(c->account().status().value(), AccountStatus::signedIn);
}

TEST_F(AccountRecoveryPageTest, ServerFailuresWithoutAPlaceOfTheirOwnAreGeneral) {
  adaHasAnAccount();
  auto b = makeDevice(false);
  EngineRecoveryActions actions(b->vault(), b->engine->accountImpl());
  RecoveryController page(actions, b->vault(), RecoveryMode::account);
  struct Case {
    int status;
    QByteArray body;
    ScreenMessage message;
  };
  const Case cases[] = {
      {429, R"({"error":{"code":"rate_limited"}})", ScreenMessage(VaultMessage::rateLimited)},
      {409, R"({"error":{"code":"conflict"}})", ScreenMessage(VaultMessage::somethingWentWrong, "conflict")},
  };
  for (const Case& c : cases) {
    server.failNext("POST", "/auth/recover/start", c.status, c.body);
    runTask(page.sendCode(kAccountEmail));
    EXPECT_EQ(page.current().generalError, c.message) << c.body.toStdString();
    EXPECT_FALSE(page.current().codeSent);
    EXPECT_FALSE(page.current().sending);
  }
}

// Device B holds Grace's vault; Ada recovers her account there only once B's data is erased.
TEST_F(AccountRecoveryPageTest, AnotherAccountsVaultIsErasedOnlyWhenTheUserAgrees) {
  adaHasAnAccount();
  auto b = makeDevice();
  registerAndVerify(*b, QStringLiteral("grace@example.com"));
  runTask(b->account().signOut());
  EngineRecoveryActions actions(b->vault(), b->engine->accountImpl());
  RecoveryController page(actions, b->vault(), RecoveryMode::account);
  QSignalSpy recovered(&page, &RecoveryController::recovered);
  bool agree = false;
  int offers = 0;
  page.setWipeOffer([&](std::function<QCoro::Task<void>()> retry) -> QCoro::Task<bool> {
    ++offers;
    if (!agree) co_return false;
    QCoro::Task<void> wiping = b->account().wipeDeviceData();
    co_await std::move(wiping);
    QCoro::Task<void> retrying = retry();
    co_await std::move(retrying);
    co_return true;
  });
  runTask(page.sendCode(kAccountEmail));
  const QString code = server.codeFor(kAccountEmail);

  runTask(page.submit(form(code, a->recoveryKey)));
  EXPECT_EQ(offers, 1);
  EXPECT_TRUE(recovered.isEmpty());
  EXPECT_FALSE(page.current().busy);
  EXPECT_EQ(page.current().generalError, std::nullopt) << "declined: no error";
  EXPECT_EQ(server.count("POST", "/auth/recover/finish"), 0);

  agree = true;
  runTask(page.submit(form(code, a->recoveryKey)));
  EXPECT_EQ(offers, 2);
  EXPECT_EQ(recovered.size(), 1);
  settle(*b);
  EXPECT_EQ(b->account().email(), kAccountEmail);
  EXPECT_TRUE(b->host("web"));
}

}  // namespace
}  // namespace quorindal::test
