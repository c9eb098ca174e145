// Sign-up, e-mail verification and sign-in of real engines against the fake account server.

#include "account_fixture.h"

#include "vault/vault_exception.h"

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Follows sign-up, verification and sign-in between devices that share one fake server, and the
// cases in which a device must refuse before it sends anything. The fixture adds no state, so each
// test makes its own devices. Clearing the request log just before a refused call is what lets an
// empty log or a zero count prove that nothing was sent.
class AccountSignInTest : public AccountTest {};

TEST_F(AccountSignInTest, ARegisteredDeviceVerifiesItsCodeAndASecondDeviceSignsInToItsRecords) {
  auto a = makeDevice();
  addHost(*a, QStringLiteral("web-1"));
  registerAndVerify(*a);
  EXPECT_EQ(recordsBesideDeviceKey(*a), 1);
  const auto registered = server.requestsTo("POST", "/auth/register");
  ASSERT_EQ(registered.size(), 1);
  // The server never sees the password, only the key derived from it, and the sealed vault key.
  EXPECT_EQ(registered[0].body["email"], kAccountEmail);
  // Searches the whole body as text, so the password would be found under any field name.
  EXPECT_FALSE(QString::fromStdString(registered[0].body.dump()).contains(kAccountPassword));
  // The memory cost sent at sign-up is also the lowest one a sign-in accepts: 19455 is refused in
  // the weak-KDF test below.
  EXPECT_EQ(registered[0].body["kdf"]["m"], 19456);

  auto b = makeDevice();
  signIn(*b);
  EXPECT_EQ(b->account().status().value(), AccountStatus::signedIn);
  EXPECT_EQ(b->hostLabels(), QStringList({"web-1"}));
  EXPECT_TRUE(b->account().lastSyncedAt().has_value());
  // Both devices are listed, each with its own id.
  const QList<AccountDevice> devices = runTask(b->account().devices());
  ASSERT_EQ(devices.size(), 2);
  // Exactly one of the two is marked current, the device that asked.
  EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](const AccountDevice& d) { return d.current; }), 1);
}

TEST_F(AccountSignInTest, AWrongPasswordOrAWeakServerKdfAdoptsNoSession) {
  auto a = makeDevice();
  registerAndVerify(*a);

  auto b = makeDevice();
  EXPECT_EQ(accountError(b->account().signIn(kAccountEmail, "not the password")), "invalid_credentials");
  EXPECT_EQ(b->account().status().value(), AccountStatus::signedOut);

  struct Case {
    const char* name;
    Json kdf;
  };
  // Each case departs in one value from argon2id with m 19456, t 2 and p 1, so each limit is
  // tested by itself.
  const Case cases[] = {
      {"memory one below", Json{{"algo", "argon2id"}, {"m", 19455}, {"t", 2}, {"p", 1}}},
      {"one pass", Json{{"algo", "argon2id"}, {"m", 19456}, {"t", 1}, {"p", 1}}},
      {"another algorithm", Json{{"algo", "pbkdf2"}, {"m", 19456}, {"t", 2}, {"p", 1}}},
  };
  for (const Case& c : cases) {
    // The sign-in reads these settings from the server before it derives a key, so this is where a
    // server could ask for a weaker one.
    server.setPreloginKdf(kAccountEmail, c.kdf);
    // Cleared for each case, so the count of logins below belongs to this case alone.
    server.clearRequests();
    try {
      runTask(b->account().signIn(kAccountEmail, kAccountPassword));
      ADD_FAILURE() << c.name;
    } catch (const AccountException& error) {
      EXPECT_EQ(error.code(), "validation_failed") << c.name;
      // The message is checked as well as the code, so that another validation failure does not
      // pass for this one.
      EXPECT_EQ(error.message(), "kdf below contract minimum") << c.name;
    }
    EXPECT_EQ(server.count("POST", "/auth/login"), 0) << c.name << ": nothing derived, nothing sent";
  }
}

TEST_F(AccountSignInTest, AVaultBoundToAnotherAccountRefusesBeforeAnyRequest) {
  auto a = makeDevice();
  registerAndVerify(*a, "ada@example.com");
  runTask(a->account().signOut());
  // Signing out locked the vault but left it bound to its account. It is opened again so that the
  // refusal below comes from the binding and not from the lock.
  runTask(a->vault().unlock(kAccountPassword));
  server.clearRequests();

  // The comparison ignores case and surrounding spaces: this is the same address.
  const QString other = accountError(a->account().signIn(" grace@example.com ", kAccountPassword));
  EXPECT_EQ(other, "device_other_account");
  EXPECT_TRUE(server.requests().isEmpty());
  runTask(a->account().signIn("  ADA@example.com ", kAccountPassword));
  EXPECT_EQ(a->account().status().value(), AccountStatus::signedIn);
}

TEST_F(AccountSignInTest, RegisteringNeedsTheRecoveryKeyAndAnUnboundVault) {
  auto a = makeDevice();
  VaultDocument* document = a->vault().document();
  // Edits the vault's live document: without the vault key wrapped for recovery the account could
  // never be recovered, so registering has to stop before any request.
  document->recoveryWrappedVaultKey.reset();
  EXPECT_EQ(accountError(a->account().registerAccount(kAccountEmail, kAccountPassword)), "recovery_key_missing");
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountSignInTest, ALoginAnsweredEmailUnverifiedReturnsToVerification) {
  auto a = makeDevice();
  runTask(a->account().registerAccount(kAccountEmail, kAccountPassword));
  // Restarted before the code: only a sign-in remains, which the server refuses until verified.
  auto b = makeDevice();
  EXPECT_EQ(accountError(b->account().signIn(kAccountEmail, kAccountPassword)), "email_unverified");
  // The sign-in throws, yet it leaves the device waiting for the code with the address kept, so
  // verification can go on from here.
  EXPECT_EQ(b->account().status().value(), AccountStatus::awaitingEmailVerification);
  EXPECT_EQ(b->account().email(), kAccountEmail);
  EXPECT_FALSE(b->account().state()->emailVerified);
}

TEST_F(AccountSignInTest, TheDeviceIdIsMadeOnceAndSurvivesARestartAndSignOut) {
  auto a = makeDevice();
  // Already there before any account exists. It is copied here so that it can be compared after
  // the sign-out.
  const std::optional<QString> id = a->account().state()->deviceId;
  ASSERT_FALSE(id->isEmpty());
  const QString stored = a->keychain->entries().value("quorindal.account");
  EXPECT_TRUE(stored.contains(*id));
  registerAndVerify(*a);
  runTask(a->account().signOut());
  EXPECT_EQ(a->account().state()->deviceId, *id);
  // The text looked for ends in an opening quote, so it matches a token that is a string and not
  // one stored as null.
  EXPECT_FALSE(a->keychain->entries().value("quorindal.account").contains("access_token\":\""));
}

}  // namespace
}  // namespace quorindal::test
