// Two-factor, recovery, recovery-key renewal and password change against the fake server.

#include "account_fixture.h"

#include "api/recovery_actions.h"
#include "core/crypto/recovery_key.h"
#include "engine/engine_recovery_actions.h"
#include "engine/engine_totp_actions.h"
#include "ui/screens/vault/rotate_recovery_key_controller.h"
#include "vault/vault_exception.h"

#include <QThread>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Runs two-factor, recovery, recovery-key renewal and password change on real engines. Each test
// starts from a registered device that holds one host, and where a second device signs in, seeing
// that host proves it could open the account's records. The codes a user would read from an app or
// an e-mail are taken from the fake server. Work that needs both real time and the test clock goes
// through runTaskTicking with pace as its tick.
class AccountSecurityTest : public AccountTest {
 protected:
  void signedInDevice() {
    a = makeDevice();
    // Added before registering, so the host is among the account's records once the device is
    // verified.
    addHost(*a, QStringLiteral("web"));
    registerAndVerify(*a);
    server.clearRequests();
  }
  // Enrols in two steps: enable checks the password and hands out a secret, and confirm turns
  // two-factor on with a code made from it. Until confirm succeeds isEnabled stays false.
  // Confirming returns ten codes.
  void enrolTotp() {
    EngineTotpActions totp(a->account());
    const TotpEnrolment enrolment = runTask(totp.enable(kAccountPassword));
    EXPECT_TRUE(enrolment.otpauthUrl.startsWith("otpauth://totp/"));
    EXPECT_TRUE(enrolment.otpauthUrl.contains(enrolment.secret));
    EXPECT_FALSE(runTask(totp.isEnabled())) << "on only once a code is confirmed";
    const QStringList codes = runTask(totp.confirm(server.totpCodeFor(kAccountEmail)));
    EXPECT_EQ(codes.size(), 10);
    EXPECT_TRUE(runTask(totp.isEnabled()));
  }

  // One turn of a task that waits on both real work (a key derivation, the server) and the clock.
  void pace() {
    QThread::msleep(2);
    QCoreApplication::processEvents();
    // The clock runs faster than real time: one second of retry delay takes 20 turns, about 40 ms
    // of sleep.
    clock.advance(50ms);
  }

  std::unique_ptr<AccountDevice_> a;
};

TEST_F(AccountSecurityTest, TotpIsAskedAtSignInOnceEnrolled) {
  signedInDevice();
  enrolTotp();
  auto b = makeDevice();
  EXPECT_EQ(accountError(b->account().signIn(kAccountEmail, kAccountPassword)), "totp_required");
  QString wrong = server.totpCodeFor(kAccountEmail);
  // Changes just the first digit, 1 to 2 and anything else to 1, so the code keeps its length and
  // can never equal the right one: 482913 becomes 182913 and 182913 becomes 282913.
  wrong[0] = wrong[0] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
  EXPECT_EQ(accountError(b->account().signIn(kAccountEmail, kAccountPassword, wrong)), "totp_invalid");
  runTask(b->account().signIn(kAccountEmail, kAccountPassword, server.totpCodeFor(kAccountEmail)));
  settle(*b);
  EXPECT_TRUE(b->host("web"));
}

TEST_F(AccountSecurityTest, AWrongMasterPasswordIsCaughtOnTheDeviceBeforeAnyRequest) {
  signedInDevice();
  EngineTotpActions totp(a->account());
  try {
    runTask(totp.enable("wrong"));
    ADD_FAILURE() << "no failure";
  } catch (const VaultException& error) {
    // A VaultException and not an AccountException: the vault itself refused the password.
    EXPECT_EQ(error.code(), "wrong_password");
  }
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountSecurityTest, ARefusedPasswordChangeLeavesBothSidesOnTheOldPassword) {
  signedInDevice();
  enrolTotp();
  const QByteArray before = server.authKeyOf(kAccountEmail);
  try {
    // No options are passed, so the request carries no two-factor code and the server refuses it.
    runTask(a->vault().changeMasterPassword(kAccountPassword, "a new password here"));
    ADD_FAILURE() << "no failure";
  } catch (const AccountException& error) {
    EXPECT_EQ(error.code(), "totp_required");
  }
  EXPECT_EQ(server.authKeyOf(kAccountEmail), before);
  // Locking and opening again with the old password proves that the vault on the device did not
  // move ahead of the server.
  runTask(a->vault().lock());
  runTask(a->vault().unlock(kAccountPassword));

  // With the code both move; the other device then signs in with the new password.
  PasswordChangeOptions options;
  options.totp = server.totpCodeFor(kAccountEmail);
  options.revokeOtherDevices = false;
  runTask(a->vault().changeMasterPassword(kAccountPassword, "a new password here", options));
  const auto sent = server.requestsTo("POST", "/account/password");
  // The refused attempt is counted as well, so the accepted request is the second one, sent[1].
  ASSERT_EQ(sent.size(), 2);
  EXPECT_EQ(sent[1].body["revoke_others"], false);
  EXPECT_NE(server.authKeyOf(kAccountEmail), before);
  auto b = makeDevice();
  runTask(b->account().signIn(kAccountEmail, "a new password here", server.totpCodeFor(kAccountEmail)));
  settle(*b);
  EXPECT_TRUE(b->host("web"));
}

TEST_F(AccountSecurityTest, RecoveryWithTheKeySetsANewPasswordAndSignsIn) {
  signedInDevice();
  const QString recoveryKey = a->recoveryKey;
  auto b = makeDevice();
  EngineRecoveryActions recovery(b->vault(), b->engine->accountImpl());

  // A malformed key fails before anything is sent.
  server.clearRequests();
  // Two characters are cut from the end, which leaves the key too short to be read as one.
  EXPECT_THROW(runTask(recovery.recoverAccount("123456", kAccountEmail, "brand new password",
                                               recoveryKey.left(recoveryKey.size() - 2))),
               RecoveryKeyFormatException);
  EXPECT_TRUE(server.requests().isEmpty());

  runTask(recovery.recoverAccountStart(kAccountEmail));
  // The code exists only after recoverAccountStart, so the two calls cannot change places.
  runTask(recovery.recoverAccount(server.codeFor(kAccountEmail), kAccountEmail, "brand new password", recoveryKey));
  settle(*b);
  EXPECT_EQ(b->account().status().value(), AccountStatus::signedIn);
  EXPECT_TRUE(b->host("web"));
  const auto logins = server.requestsTo("POST", "/auth/login");
  // The log was cleared before the recovery, so this one login is the recovery's own sign-in. It
  // has no totp field, as this account never enrolled.
  ASSERT_EQ(logins.size(), 1);
  EXPECT_FALSE(logins[0].body.contains("totp"));
  auto c = makeDevice();
  runTask(c->account().signIn(kAccountEmail, "brand new password"));
  EXPECT_EQ(c->account().status().value(), AccountStatus::signedIn);
}

TEST_F(AccountSecurityTest, ARotatedRecoveryKeyReachesTheAccount) {
  signedInDevice();
  EngineRecoveryActions recovery(a->vault(), a->engine->accountImpl());
  // Two uploads fail and the third goes through, which gives the count of three below.
  server.failNext("POST", "/account/recovery-key", 503, "", std::nullopt, 2);
  const QString key = runTaskTicking(
      recovery.rotateRecoveryKey(kAccountPassword), [&] { pace(); }, 4000);
  EXPECT_EQ(server.count("POST", "/account/recovery-key"), 3);
  const auto sent = server.requestsTo("POST", "/account/recovery-key");
  // The key sent last must be the one the vault now holds; if they differed, the new recovery key
  // would open the vault but not the account.
  EXPECT_EQ(QString::fromStdString(sent.last().body["recovery_auth_key"].get<std::string>()),
            *a->vault().document()->recoveryAuthKey);
  EXPECT_NE(key, a->recoveryKey);
}

// The upload keeps failing: the new key, already the only one opening this vault's recovery
// material, is still shown to be written down.
TEST_F(AccountSecurityTest, AFailedRotationUploadStillShowsTheNewKey) {
  signedInDevice();
  EngineRecoveryActions recovery(a->vault(), a->engine->accountImpl());
  RotateRecoveryKeyController controller(&recovery);
  // Ten failures outlast the upload's attempts, so the run ends with both a key and an error.
  server.failNext("POST", "/account/recovery-key", 503, "", std::nullopt, 10);
  const bool made = runTaskTicking(
      controller.run(kAccountPassword), [&] { pace(); }, 4000);
  // True although the upload failed: the result tells that a key was made, and the failure is told
  // by error alone.
  EXPECT_TRUE(made);
  ASSERT_TRUE(controller.current().key);
  EXPECT_TRUE(controller.current().error);
  // The key shown opens the vault's recovery material.
  runTask(a->vault().lock());
  // Proves that the key shown is the one in force on the device and not merely some text left in
  // the state.
  runTask(a->vault().unlockWithRecoveryKey(*controller.current().key));
  EXPECT_EQ(a->vault().status().value(), VaultStatus::unlocked);
}

}  // namespace
}  // namespace quorindal::test
