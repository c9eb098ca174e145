// The account section's logic without a window, over an account service whose answers the test
// sets.

#include "ui/screens/account/account_section_controller.h"
#include "fake_account_service.h"
#include "l10n/app_localizations.h"
#include "support/run_task.h"
#include "ui/screens/account/account_failure.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

// Calls the section's controller directly and compares three things with what a person would
// expect: the state in current(), the signals sent and the text list of calls the fake service
// kept. Codes put in failWith are used up one per call, so a single queued code fails the first
// try and lets the second through. runTask carries a task to its end; where the state in between
// matters, a test holds the service call, keeps the task, pumps events, looks, then releases. The
// later tests start signed in and cover devices, product news, deletion and two-factor
// authentication.
const AppLocalizations& english() { return AppLocalizations::ofLocale(QLocale("en")); }
const AppLocalizations& french() { return AppLocalizations::ofLocale(QLocale("fr")); }

// With no error it gives an empty string, so a comparison with an empty text also checks that
// nothing is shown.
QString errorText(const AccountSectionController& controller) {
  const std::optional<AccountFailure>& error = controller.current().error;
  return error ? accountMessage(english(), *error) : QString();
}

TEST(AccountMessage, EachFailureHasItsWordsInBothLanguages) {
  // Each case throws its failure instead of storing it, because the exceptions have unrelated
  // types and a stored std::exception would lose the derived part.
  struct Case {
    std::function<void()> raise;
    const char* english;
    const char* french;
  };
  // Codes with a sentence of their own come first; an unlisted one such as quota_exceeded falls
  // back to the general sentence with the code at its end, and a plain runtime_error does the same
  // with its what() text. The account's device_other_account and the vault's other_account end in
  // the same words.
  const QList<Case> cases = {
      {[] { throw AccountException("invalid_credentials"); }, "Wrong e-mail or master password.",
       "E-mail ou mot de passe maître incorrect."},
      {[] { throw AccountException("totp_invalid"); }, "A six digit code is required.",
       "Un code à six chiffres est requis."},
      {[] { throw AccountException("rate_limited"); }, "Too many attempts. Try again in a minute.",
       "Trop de tentatives. Réessayez dans une minute."},
      {[] { throw AccountException("network"); }, "Network unavailable.", "Réseau indisponible."},
      {[] { throw AccountException("validation_failed"); }, "Required", "Champ requis"},
      {[] { throw AccountException("device_other_account"); }, "This device holds another account's data",
       "Cet appareil contient les données d'un autre compte"},
      {[] { throw AccountException("quota_exceeded"); }, "Something went wrong: quota_exceeded",
       "Une erreur est survenue : quota_exceeded"},
      {[] { throw VaultException("other_account"); }, "This device holds another account's data",
       "Cet appareil contient les données d'un autre compte"},
      // A master password that does not open the vault reads as the locked vault's sentence.
      {[] { throw VaultException("wrong_password"); },
       "No new connection while the vault is locked. Open sessions stay alive, their reconnection waits for the "
       "unlock.",
       "Aucune nouvelle connexion tant que le coffre est verrouillé. Les sessions ouvertes restent vivantes, leur "
       "reconnexion attend le déverrouillage."},
      {[] { throw std::runtime_error("disk full"); }, "Something went wrong: disk full",
       "Une erreur est survenue : disk full"},
  };
  for (const Case& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& failure) {
      // The kept failure holds no language: one value, made while the exception is alive, is put
      // into words twice. The expectations sit in the handler, so a new case has to throw to be
      // checked.
      const AccountFailure kept = accountFailureOf(failure);
      EXPECT_EQ(accountMessage(english(), kept), QString::fromUtf8(c.english));
      EXPECT_EQ(accountMessage(french(), kept), QString::fromUtf8(c.french));
    }
  }
}

TEST(AccountEmailRule, NeedsALocalPartAnAtAndADomainWithADot) {
  struct Case {
    const char* email;
    bool plausible;
  };
  // Each refused address breaks one thing: no dot in the domain, nothing after the dot, two at
  // signs, a space, no local part. The last case shows that a domain may hold more than one dot.
  for (const Case& c : {Case{"ada@example.com", true}, Case{"ada@example", false}, Case{"ada@example.", false},
                        Case{"ada@@example.com", false}, Case{"a da@example.com", false}, Case{"@example.com", false},
                        Case{"ada@sub.example.org", true}}) {
    EXPECT_EQ(isPlausibleEmail(QString::fromUtf8(c.email)), c.plausible) << c.email;
  }
}

class AccountSectionControllerTest : public ::testing::Test {
 protected:
  // Declared before the controller, which refers to it: members are destroyed in reverse order, so
  // the service outlives its user.
  FakeAccountService account;
  // The null second argument stands where the two-factor actions go; tests that need them build
  // their own controller.
  std::unique_ptr<AccountSectionController> controller = std::make_unique<AccountSectionController>(account, nullptr);
};

TEST_F(AccountSectionControllerTest, AnAddressThatFailsTheRuleNeverReachesTheServer) {
  controller->setCreateMode(false);
  // The domain has no dot, so the submission ends before any service call and has to leave the
  // form usable, not busy.
  runTask(controller->submit("ada@example", "pw", {}));
  EXPECT_EQ(errorText(*controller), "Invalid e-mail address");
  EXPECT_TRUE(account.calls.isEmpty());
  EXPECT_FALSE(controller->current().busy);
}

TEST_F(AccountSectionControllerTest, CreateModeRegistersWithTheTrimmedAddressAndThePasswordAsTyped) {
  ASSERT_TRUE(controller->current().createMode) << "a fresh section creates";
  runTask(controller->submit("  ada@example.com ", " pw ", {}));
  EXPECT_EQ(account.calls, QStringList{"register(ada@example.com, pw )"});
  // Registering does not sign in by itself; the account first waits for the code sent by e-mail.
  EXPECT_EQ(account.status().value(), AccountStatus::awaitingEmailVerification);
  EXPECT_FALSE(controller->current().error);
}

TEST_F(AccountSectionControllerTest, ACodeAskedAtSignInShowsTheCodeFieldAndTheNextSubmissionSendsIt) {
  controller->setCreateMode(false);
  // A single queued code: the first sign-in is refused, the second one finds the queue empty and
  // succeeds.
  account.failWith["signIn"] = {"totp_required"};
  QSignalSpy signedIn(controller.get(), &AccountSectionController::signedIn);
  runTask(controller->submit("ada@example.com", "pw", {}));
  // The refusal is both a state and an error: the field appears and the sentence asks for six
  // digits, the same words as for a wrong code.
  EXPECT_TRUE(controller->current().needsCode);
  EXPECT_EQ(errorText(*controller), "A six digit code is required.");
  EXPECT_EQ(signedIn.count(), 0);

  runTask(controller->submit("ada@example.com", "pw", "123456"));
  EXPECT_EQ(account.calls.last(), "signIn(ada@example.com,pw,123456)");
  EXPECT_EQ(account.status().value(), AccountStatus::signedIn);
  EXPECT_EQ(signedIn.count(), 1) << "the password and code fields empty";
  EXPECT_FALSE(controller->current().error);

  // Choosing a mode again hides the code field and the error.
  account.failWith["signIn"] = {"totp_required"};
  account.setStatus(AccountStatus::signedOut);
  runTask(controller->submit("ada@example.com", "pw", {}));
  // The mode is already sign-in, so it goes to create and back: the form ends in the mode it had,
  // without the code field and the error.
  controller->setCreateMode(true);
  controller->setCreateMode(false);
  EXPECT_FALSE(controller->current().needsCode);
  EXPECT_FALSE(controller->current().error);
}

TEST_F(AccountSectionControllerTest, AnEmptyCodeIsSentAsNoCode) {
  controller->setCreateMode(false);
  runTask(controller->submit("ada@example.com", "", {}));
  EXPECT_EQ(account.calls, QStringList{"signIn(ada@example.com,,<none>)"});
}

TEST_F(AccountSectionControllerTest, TheFormIsBusyWhileTheSignInRunsAndASecondSubmissionIsIgnored) {
  controller->setCreateMode(false);
  account.hold("signIn");
  // Kept in a variable and not run to its end, because the held call cannot finish before
  // release().
  QCoro::Task<void> first = controller->submit("ada@example.com", "pw", {});
  QCoreApplication::processEvents();
  EXPECT_TRUE(controller->current().busy);
  // This one has to end while the first is still held, so it must return without waiting for the
  // service.
  runTask(controller->submit("ada@example.com", "pw", {}));
  account.release();
  runTask(std::move(first));
  EXPECT_FALSE(controller->current().busy);
  EXPECT_EQ(account.calls.size(), 1);
}

TEST_F(AccountSectionControllerTest, AnotherAccountsVaultIsErasedOnlyWhenTheUserAgrees) {
  controller->setCreateMode(false);
  struct Case {
    bool accept;
    // Codes for the sign-in made after the erasure; empty when that one succeeds.
    QStringList retryFails;
    QString error;
    AccountStatus status;
  };
  for (const Case& c :
       {Case{false, {}, {}, AccountStatus::signedOut}, Case{true, {}, {}, AccountStatus::signedIn},
        Case{true, {"invalid_credentials"}, "Wrong e-mail or master password.", AccountStatus::signedOut}}) {
    // The rounds share one service and one controller, so status, calls and queued failures are
    // set again each time.
    account.setStatus(AccountStatus::signedOut);
    account.calls.clear();
    // In the third case the queue is device_other_account, then invalid_credentials: the first
    // sign-in brings the offer, the second fails for its own reason.
    account.failWith["signIn"] = QStringList{"device_other_account"} + c.retryFails;
    int offers = 0;
    // The handler gets the sign-in to repeat and answers whether the user agreed. It captures this
    // round's locals by reference, so each round installs its own before submitting.
    controller->setWipeOffer([&](std::function<QCoro::Task<void>()> retry) -> QCoro::Task<bool> {
      ++offers;
      if (!c.accept) co_return false;
      // Written into the service's own list so that the order can be checked: the erasure has to
      // come between the two sign-ins.
      account.calls << QStringLiteral("erase");
      QCoro::Task<void> again = retry();
      // Waiting here keeps the submission open until the second sign-in has ended, so the checks
      // below see its result.
      co_await std::move(again);
      co_return true;
    });
    runTask(controller->submit("ada@example.com", "pw", {}));
    // One offer even when the repeated sign-in fails: a wrong password then is an ordinary error
    // and does not ask again.
    EXPECT_EQ(offers, 1);
    EXPECT_FALSE(controller->current().busy);
    // Refusing the offer is the user's choice and leaves no error text, although the sign-in did
    // fail.
    EXPECT_EQ(errorText(*controller), c.error) << "accept " << c.accept;
    EXPECT_EQ(account.status().value(), c.status);
    const QStringList expected =
        c.accept ? QStringList{"signIn(ada@example.com,pw,<none>)", "erase", "signIn(ada@example.com,pw,<none>)"}
                 : QStringList{"signIn(ada@example.com,pw,<none>)"};
    EXPECT_EQ(account.calls, expected);
  }
}

TEST_F(AccountSectionControllerTest, AnExpiredSessionSignsInAgainAndTheFormLeavesCreateMode) {
  QSignalSpy prepare(controller.get(), &AccountSectionController::prepareSignInAgain);
  account.setStatus(AccountStatus::sessionExpired);
  // Counted without pumping events: the signal leaves during setStatus itself.
  EXPECT_EQ(prepare.count(), 1);
  EXPECT_FALSE(controller->current().createMode);

  // A section made while the session is expired starts in sign-in mode too.
  AccountSectionController later(account, nullptr);
  // No status change happens after this one is made, so the mode has to come from the status read
  // at construction.
  EXPECT_FALSE(later.current().createMode);
}

TEST_F(AccountSectionControllerTest, VerificationTrimsTheCodeAndAFailureShowsItsWords) {
  account.setStatus(AccountStatus::awaitingEmailVerification);
  account.failWith["verifyEmail"] = {"rate_limited"};
  QSignalSpy verified(controller.get(), &AccountSectionController::verified);
  // The spaces are dropped before the call, so both attempts are recorded with the same text.
  runTask(controller->verify(" 123456 "));
  EXPECT_EQ(errorText(*controller), "Too many attempts. Try again in a minute.");
  EXPECT_EQ(verified.count(), 0);
  runTask(controller->verify("123456"));
  // The parentheses are needed: the preprocessor would split the macro's arguments at the comma
  // between the braces.
  EXPECT_EQ(account.calls, (QStringList{"verifyEmail(123456)", "verifyEmail(123456)"}));
  EXPECT_EQ(verified.count(), 1);
  EXPECT_FALSE(controller->current().error);

  // A failed resend shows nothing; cancelling signs out without erasing.
  account.setStatus(AccountStatus::awaitingEmailVerification);
  account.failWith["resendCode"] = {"network"};
  // The code sent earlier can still be typed, so the form stays as it was.
  runTask(controller->resend());
  EXPECT_FALSE(controller->current().error);
  runTask(controller->cancelVerification());
  EXPECT_EQ(account.calls.last(), "signOut");
  EXPECT_EQ(account.status().value(), AccountStatus::signedOut);
}

class SignedInViewTest : public AccountSectionControllerTest {
 protected:
  // The base class has already built the controller while signed out, so it sees the sign-in as a
  // change. The rows are set first, ready for a load that the change or a showing starts.
  SignedInViewTest() {
    account.deviceRows = {AccountDevice{.id = "d1", .name = QString("laptop"), .current = true},
                          AccountDevice{.id = "d2", .name = QString("phone")}};
    account.setStatus(AccountStatus::signedIn);
  }
  // signedInViewShown is not awaited, so its loads need turns of the event loop; several, as a
  // resumed coroutine can post further work.
  void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

TEST_F(SignedInViewTest, ShowingTheViewLoadsTheDevicesAndTheNewsChoiceOnce) {
  controller->signedInViewShown();
  // Called again before any event ran, so the first load is still under way and has to count as
  // made.
  controller->signedInViewShown();
  settle();
  EXPECT_EQ(account.calls.count("devices"), 1);
  EXPECT_EQ(account.calls.count("productUpdates"), 1);
  EXPECT_EQ(controller->current().devices.size(), 2);
  EXPECT_EQ(controller->current().productUpdates, true);

  // A revocation reloads the list without the revoked device.
  runTask(controller->revoke("d2"));
  ASSERT_EQ(controller->current().devices.size(), 1);
  EXPECT_EQ(controller->current().devices[0].id, "d1");
}

TEST_F(SignedInViewTest, AFailedDeviceLoadIsTriedAgainAtTheNextShowing) {
  account.failWith["devices"] = {"network"};
  controller->signedInViewShown();
  settle();
  EXPECT_TRUE(controller->current().devices.isEmpty());
  // A failed load must not count as made, or the list would stay empty for as long as the section
  // lives.
  controller->signedInViewShown();
  settle();
  EXPECT_EQ(account.calls.count("devices"), 2);
  EXPECT_EQ(controller->current().devices.size(), 2);
}

TEST_F(SignedInViewTest, TheNewsChoiceIsOffAfterAFailedLoadAndComesBackAfterAFailedChange) {
  account.failWith["productUpdates"] = {"network"};
  runTask(controller->loadProductUpdates());
  // Compared with false rather than tested for emptiness: the failed load has to leave a definite
  // "off", which the switch can show.
  EXPECT_EQ(controller->current().productUpdates, false) << "shown off and usable";

  account.failWith["setProductUpdates"] = {"network"};
  account.hold("setProductUpdates");
  // The value goes from off to on while the call is held, then back to off when the queued failure
  // arrives.
  QCoro::Task<void> turning = controller->setProductUpdates(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(controller->current().productUpdates, true) << "shown at once";
  account.release();
  runTask(std::move(turning));
  EXPECT_EQ(controller->current().productUpdates, false) << "put back, silently";
  EXPECT_FALSE(controller->current().error);
}

TEST_F(SignedInViewTest, ADeletionThatFailsShowsWhyAndOneThatWorksSignsOut) {
  // The prefix makes the fake fail as the vault does, not as the server, which gives the locked
  // vault's sentence instead of the one for wrong credentials.
  account.failWith["deleteAccount"] = {"vault:wrong_password"};
  EXPECT_FALSE(runTask(controller->deleteAccount("nope")));
  EXPECT_EQ(errorText(*controller),
            "No new connection while the vault is locked. Open sessions stay alive, their reconnection waits for "
            "the unlock.");
  EXPECT_FALSE(controller->current().busy);
  EXPECT_TRUE(runTask(controller->deleteAccount("pw")));
  EXPECT_EQ(account.status().value(), AccountStatus::signedOut);
}

using FakeTotp = FakeTotpActions;

TEST(AccountSectionTotp, AFailedLoadIsRetriedWhenTheNetworkComesBackAndForgottenAtSignOut) {
  FakeAccountService account;
  FakeTotp totp;
  totp.fail = {"network"};
  // Offline and signed in before the controller exists, so its first load happens at construction
  // and not through a change of status.
  account.setSync(SyncStatus::offline);
  account.setStatus(AccountStatus::signedIn);
  AccountSectionController controller(account, &totp);
  QCoreApplication::processEvents();
  EXPECT_EQ(totp.loads, 1) << "loaded when made while signed in";
  // EXPECT_FALSE asks here whether any answer is known; the comparison with false further down
  // asks for a known "off".
  EXPECT_FALSE(controller.current().totpEnabled);
  EXPECT_TRUE(controller.current().totpLoadFailed);

  // Leaving offline is what starts the second load. The count goes 1, 2, 3: construction, network
  // back, next sign-in.
  account.setSync(SyncStatus::idle);
  QCoreApplication::processEvents();
  EXPECT_EQ(totp.loads, 2);
  EXPECT_EQ(controller.current().totpEnabled, false);
  EXPECT_FALSE(controller.current().totpLoadFailed);

  account.setStatus(AccountStatus::signedOut);
  EXPECT_FALSE(controller.current().totpEnabled) << "forgotten";
  account.setStatus(AccountStatus::signedIn);
  QCoreApplication::processEvents();
  EXPECT_EQ(totp.loads, 3) << "loaded again at the next sign-in";
}

TEST(AccountSectionTotp, TheStateFlipsOnlyWhenTheDialogMadeTheChange) {
  FakeAccountService account;
  FakeTotp totp;
  account.setStatus(AccountStatus::signedIn);
  AccountSectionController controller(account, &totp);
  QCoreApplication::processEvents();
  ASSERT_EQ(controller.current().totpEnabled, false);
  QList<bool> asked;
  bool answer = false;
  // The dialog is told the present state, which decides between enabling and disabling, and
  // answers whether it made the change.
  controller.setTotpDialog([&](bool enabled) -> QCoro::Task<bool> {
    asked << enabled;
    co_return answer;
  });
  QSignalSpy toggled(&controller, &AccountSectionController::totpToggled);
  runTask(controller.toggleTotp());
  EXPECT_EQ(controller.current().totpEnabled, false) << "closed without completing";
  EXPECT_EQ(toggled.count(), 0);
  answer = true;
  runTask(controller.toggleTotp());
  EXPECT_EQ(controller.current().totpEnabled, true);
  ASSERT_EQ(toggled.count(), 1);
  // The signal carries the new state, not the one the dialog was asked with.
  EXPECT_EQ(toggled[0][0].toBool(), true);
  runTask(controller.toggleTotp());
  // Two questions with false, as the first was closed without a change, then one with true after
  // the second succeeded.
  EXPECT_EQ(asked, (QList<bool>{false, false, true})) << "the disable dialog once enabled";
}

}  // namespace
}  // namespace quorindal::test
