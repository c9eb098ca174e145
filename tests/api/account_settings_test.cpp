// Deleting the account, the account's language and its product-news choice, against the fake
// server.

#include "account_fixture.h"

#include "vault/vault_exception.h"

namespace quorindal::test {
namespace {

// Checks the calls that delete an account or change its settings, each against both the server's
// record of it and the device's own state. SetUp gives every test a verified device with one host
// and an empty request log, so a request found later was sent by the test itself. Refusals are
// queued with failNext just before the call that should meet them, and accountError turns the
// resulting exception into its code.
class AccountSettingsTest : public AccountTest {
 protected:
  void SetUp() override {
    a = makeDevice();
    addHost(*a, QStringLiteral("web"));
    registerAndVerify(*a);
    server.clearRequests();
  }
  std::unique_ptr<AccountDevice_> a;
};

TEST_F(AccountSettingsTest, AWrongPasswordDeletesNothingAndSendsNothing) {
  try {
    runTask(a->account().deleteAccount(QStringLiteral("not the password")));
    ADD_FAILURE() << "no failure";
  } catch (const VaultException& error) {
    // The code comes from the vault, which checks the password before the account sends its
    // request; the count of zero below confirms it.
    EXPECT_EQ(error.code(), "wrong_password");
  }
  EXPECT_EQ(server.count("DELETE", "/account"), 0);
  EXPECT_TRUE(server.hasAccount(kAccountEmail));
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedIn);
}

TEST_F(AccountSettingsTest, ARefusedDeletionChangesNothingHere) {
  server.failNext("DELETE", "/account", 500, R"({"error":"server_error"})");
  // Only some failure is required here, not a certain code. What matters is that the session, the
  // address and the account all outlast it.
  EXPECT_FALSE(accountError(a->account().deleteAccount(kAccountPassword)).isEmpty());
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedIn);
  EXPECT_EQ(a->account().email(), QString(kAccountEmail));
  EXPECT_TRUE(server.hasAccount(kAccountEmail));
}

TEST_F(AccountSettingsTest, ADeletedAccountLeavesTheVaultOpenWithItsRecordsAndUnbound) {
  // Counts the reset hooks. They run on a sign-out, with or without a wipe, but must not run here,
  // since the device keeps its data.
  int hooks = 0;
  a->account().addDeviceResetHook([&](bool) -> QCoro::Task<void> {
    ++hooks;
    co_return;
  });
  runTask(a->account().deleteAccount(kAccountPassword));
  EXPECT_FALSE(server.hasAccount(kAccountEmail));
  const QList<FakeAccountServer::Request> sent = server.requestsTo("DELETE", "/account");
  ASSERT_EQ(sent.size(), 1);
  // A missing field reads as an empty string, so it fails this check instead of throwing.
  EXPECT_FALSE(sent[0].body.value("current_auth_key", "").empty()) << "the server took it as proof";
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedOut);
  EXPECT_EQ(a->account().syncStatus().value(), SyncStatus::disabled);
  EXPECT_FALSE(a->account().email());
  EXPECT_EQ(hooks, 0) << "no reset hook runs";
  EXPECT_EQ(a->vault().status().value(), VaultStatus::unlocked);
  EXPECT_TRUE(a->host("web"));

  // The vault is no longer bound to the deleted account: another account may take it.
  auto other = QStringLiteral("bea@example.com");
  // Registers the same vault a second time, which works only if the deletion removed its tie to
  // the first account.
  registerAndVerify(*a, other);
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedIn);
  // The host was already synced once to the deleted account, so rows here show that earlier syncs
  // do not keep records from being sent again.
  EXPECT_FALSE(server.rowsOf(other).isEmpty()) << "the records go up to the new account";
}

TEST_F(AccountSettingsTest, TheLanguageGoesToTheAccountAndTheAnswerIsKept) {
  runTask(a->account().updateLocale(QStringLiteral("fr")));
  const QList<FakeAccountServer::Request> sent = server.requestsTo("PATCH", "/account/locale");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].body.value("locale", ""), "fr");
  EXPECT_EQ(a->account().accountLocale(), "fr");

  // An answer without a language keeps the one asked for.
  server.failNext("PATCH", "/account/locale", 200, "{}");
  runTask(a->account().updateLocale(QStringLiteral("en")));
  EXPECT_EQ(a->account().accountLocale(), "en");

  // A refusal leaves the account's language as it was.
  server.failNext("PATCH", "/account/locale", 429, R"({"error":"rate_limited"})");
  EXPECT_EQ(accountError(a->account().updateLocale(QStringLiteral("fr"))), "rate_limited");
  // Still en, the value of the last call that succeeded, and not the fr just refused.
  EXPECT_EQ(a->account().accountLocale(), "en");
}

TEST_F(AccountSettingsTest, ProductNewsIsReadAndChangedOnTheAccount) {
  // Read first and then inverted, so the test holds whichever value a new account starts with.
  const bool initially = runTask(a->account().productUpdates());
  runTask(a->account().setProductUpdates(!initially));
  EXPECT_EQ(runTask(a->account().productUpdates()), !initially);
  const QList<FakeAccountServer::Request> sent = server.requestsTo("PATCH", "/account/notifications");
  ASSERT_EQ(sent.size(), 1);
  // The old value is the default, so a request without the field fails: if initially is false, a
  // missing field reads false where true is expected.
  EXPECT_EQ(sent[0].body.value("product_updates", initially), !initially);

  // Anything but true reads as no news.
  for (const QByteArray& body : {QByteArray(R"({"product_updates":"yes"})"), QByteArray("{}")}) {
    server.failNext("GET", "/account/notifications", 200, body);
    EXPECT_FALSE(runTask(a->account().productUpdates())) << body.constData();
  }
}

}  // namespace
}  // namespace quorindal::test
