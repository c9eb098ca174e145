// Turning two-factor authentication on and off, without a window.

#include "ui/screens/account/totp_controllers.h"
#include "fake_account_service.h"
#include "l10n/app_localizations.h"
#include "support/run_task.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Drives the controllers that turn two-factor authentication on and off against a fake service,
// and checks the text helpers that word their results. A test queues error codes in the fake's
// `fail` list, runs one controller call to its end with `runTask`, then reads the outcome from
// `current()`. The fake's `calls` list tells which requests really went out. Errors are compared
// as English sentences, so a wrong failure kind or code shows up as wrong words.
const AppLocalizations& englishTexts() { return AppLocalizations::ofLocale(QLocale("en")); }

using RecordingTotp = FakeTotpActions;

// No failure gives an empty string, so a missing error fails the comparison instead of
// dereferencing an empty optional.
QString words(const std::optional<AccountFailure>& failure) {
  return failure ? totpMessage(englishTexts(), *failure) : QString();
}

TEST(TotpTexts, TheSecretGoesInGroupsOfFourAndTheCodesAreNumberedOnTwoPlaces) {
  EXPECT_EQ(groupedSecret(QString(32, 'A')).split(' ').size(), 8);
  EXPECT_EQ(groupedSecret("ABCDEFGHIJ"), "ABCD EFGH IJ");
  EXPECT_EQ(groupedSecret("ABCDEFGH"), "ABCD EFGH") << "no blank after the last group";
  // The index counts from zero and the shown number from one, padded to two places so that 1 and
  // 10 line up.
  EXPECT_EQ(numberedCode(0, "x"), " 1  x");
  EXPECT_EQ(numberedCode(9, "y"), "10  y");
}

TEST(TotpTexts, EachFailureHasTheDialogsWords) {
  struct Case {
    AccountFailure failure;
    const char* text;
  };
  using K = AccountFailure::Kind;
  for (const Case& c : {
           // Kind and code are given together: a wrong password is `invalid_credentials` from the
           // account but `wrong_password` from the vault, with the same words. `conflict` has no
           // sentence of its own and is shown as the raw code.
           Case{{K::account, "totp_invalid"}, "Code refused. Check the device clock and try again."},
           Case{{K::account, "validation_failed"}, "Code refused. Check the device clock and try again."},
           Case{{K::account, "unauthenticated"}, "Wrong e-mail or master password."},
           Case{{K::account, "invalid_credentials"}, "Wrong password."},
           Case{{K::account, "conflict"}, "Something went wrong: conflict"},
           Case{{K::vault, "wrong_password"}, "Wrong password."},
           Case{{K::vault, "locked"},
                "No new connection while the vault is locked. Open sessions stay alive, their reconnection waits "
                "for the unlock."},
       }) {
    EXPECT_EQ(totpMessage(englishTexts(), c.failure), QString::fromUtf8(c.text)) << c.failure.code.toStdString();
  }
}

TEST(TotpEnrol, WhatTheDialogCanRefuseItselfIsNeverSent) {
  RecordingTotp totp;
  TotpEnrolController enrol(&totp);
  runTask(enrol.submitPassword(QString()));
  EXPECT_EQ(words(enrol.current().error), "Wrong password.");
  EXPECT_TRUE(totp.calls.isEmpty());

  runTask(enrol.submitPassword("pw"));
  ASSERT_EQ(enrol.current().step, TotpEnrolStep::scan);
  EXPECT_EQ(enrol.current().otpauthUrl, "otpauth://totp/Quorindal:ada?secret=JBSW");
  EXPECT_FALSE(enrol.current().error);
  // One digit under six and one over; both are refused with the words of a code the service
  // rejects.
  for (const char* code : {"12345", "1234567"}) {
    runTask(enrol.submitCode(QString::fromLatin1(code)));
    EXPECT_EQ(words(enrol.current().error), "Code refused. Check the device clock and try again.") << code;
  }
  // The password step's request is still the only one, so neither code left the controller.
  EXPECT_EQ(totp.calls, QStringList{"enable(pw)"});
}

TEST(TotpEnrol, AFailureLeavesTheStepAndTheNextCodeMovesOnToTheRecoveryCodes) {
  RecordingTotp totp;
  TotpEnrolController enrol(&totp);
  // A queued failure is used up by one call, so the retry with "pw" succeeds without clearing the
  // list.
  totp.fail = {"vault:wrong_password"};
  runTask(enrol.submitPassword("bad"));
  EXPECT_EQ(enrol.current().step, TotpEnrolStep::password);
  EXPECT_EQ(words(enrol.current().error), "Wrong password.");
  runTask(enrol.submitPassword("pw"));
  totp.fail = {"totp_invalid"};
  runTask(enrol.submitCode("000000"));
  EXPECT_EQ(enrol.current().step, TotpEnrolStep::scan);
  EXPECT_FALSE(enrol.current().busy);
  runTask(enrol.submitCode("123456"));
  EXPECT_EQ(enrol.current().step, TotpEnrolStep::codes);
  EXPECT_EQ(enrol.current().codes, (QStringList{"aaaa-1111", "bbbb-2222"}));
  EXPECT_FALSE(enrol.current().codesSaved);
}

TEST(TotpDisable, AVaultFailureGoesUnderThePasswordAndAnyOtherUnderTheCode) {
  RecordingTotp totp;
  TotpDisableController controller(&totp);
  QSignalSpy disabled(&controller, &TotpDisableController::disabled);
  // Taken in order, one per call: the first `disable` meets the vault failure, the second the
  // account one, the third none.
  totp.fail = {"vault:wrong_password", "totp_invalid"};
  runTask(controller.disable("123456", "bad"));
  EXPECT_EQ(words(controller.current().passwordError), "Wrong password.");
  EXPECT_FALSE(controller.current().codeError);
  runTask(controller.disable("000000", "pw"));
  // The new attempt has cleared the error left by the previous one.
  EXPECT_FALSE(controller.current().passwordError);
  EXPECT_EQ(words(controller.current().codeError), "Code refused. Check the device clock and try again.");
  EXPECT_EQ(disabled.count(), 0);
  runTask(controller.disable("123456", "pw"));
  EXPECT_EQ(disabled.count(), 1);
  EXPECT_EQ(totp.calls.last(), "disable(123456,pw)");
}

}  // namespace
}  // namespace quorindal::test
