// The "Continue with Google" block in a shown window, driven as a person would, over Google
// sign-in actions whose outcomes the test lines up: each refusal leads to its next step.

#include "ui/screens/account/google_sign_in_block.h"
#include "engine/engine_services.h"
#include "fake_account_service.h"
#include "l10n/localization_scope.h"
#include "support/run_task.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/google_sign_in_controller.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_scope.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "ui/widgets/widget_test_support.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorindal::test {
namespace {

using namespace std::chrono_literals;

// Drives the Google sign-in block with clicks and key presses in a window, then checks both what
// the user reads and the calls the fake actions recorded. A test calls mount() first, which builds
// the provider container, the window and the block in that order. It then lines up outcomes in
// `google.answers`, clicks, and waits for a recorded call or a visible widget before asserting,
// because an attempt may finish after the click has returned. The finders search open dialogs
// before the window, so the same helpers serve the form and the dialogs it opens.
class GoogleSignInBlockTest : public ::testing::Test {
 protected:
  // The window goes first, by hand: `typed` and `hostBusy` are declared after it, so default
  // member destruction would end them while the block, whose callbacks use them, still lived.
  // Events left in the queue are then delivered while the fakes still exist.
  ~GoogleSignInBlockTest() override {
    VoToasts::dismiss();
    window.reset();
    QCoreApplication::processEvents();
  }

  // The block under a host form whose password field holds `typed`.
  void mount(bool withGoogle = true, const char* language = "en") {
    // Set before the block is built. A null pointer stands for a build without Google, where the
    // block is expected to have no controller.
    services->googleSignIn = withGoogle ? &google : nullptr;
    container = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
        ProviderContainer::overrideWithValue(engineProvider, services),
        ProviderContainer::overrideWithValue(vaultStatusProvider, vaultStatus),
    });
    window = std::make_unique<TestWindow>(QSize(520, 700));
    // The provider, language and theme scopes are all on the window before the block is created
    // under it, so a lookup made during its construction already finds them.
    ProviderScope::install(window.get(), *container);
    LocalizationScope::install(window.get(), lookupAppLocalizations(QLocale(language)));
    Vo vo = Vo::of(window.get());
    vo.motion.reduced = true;
    VoThemeScope::install(window.get(), vo);
    auto* column = new QVBoxLayout(window.get());
    // Both callbacks go through `this`, so `typed` is read at the moment the block asks and a test
    // may change it after mount(). Each busy change is appended to `hostBusy` in order.
    block = new GoogleSignInBlock(
        window.get(), [this] { return typed; }, [this](bool on) { hostBusy << on; });
    column->addWidget(block);
    column->addStretch();
    QCoreApplication::processEvents();
  }

  // Returns the first visible match of both name and type, or null. Dialogs are searched from the
  // last opened back, and one that is closing is skipped, so a field on its way out is not taken
  // for the live one.
  template <class T = QWidget>
  T* find(const QString& name) const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
      if ((*it)->isClosing()) continue;
      for (T* found : (*it)->findChildren<T*>(name)) {
        if (found->isVisibleTo(*it)) return found;
      }
    }
    for (T* found : window->findChildren<T*>(name)) {
      if (found->isVisibleTo(window.get())) return found;
    }
    return nullptr;
  }
  bool shown(const QString& name) const { return find(name) != nullptr; }
  // Sends real key events, so whatever filtering the editor does applies to the text. Only a
  // QLineEdit is emptied first; in another editor the keys add to what is there. A failed ASSERT
  // leaves this helper, not the test that called it.
  void type(const QString& field, const QString& text) const {
    auto* input = find<VoTextField>(field);
    ASSERT_NE(input, nullptr) << field.toStdString();
    input->editor()->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(input->editor())) line->clear();
    QTest::keyClicks(input->editor(), text);
  }
  void click(const QString& control) const {
    auto* target = find<VoInteractive>(control);
    ASSERT_NE(target, nullptr) << control.toStdString();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    QCoreApplication::processEvents();
  }
  // Calls dismiss() on the last open route instead of sending a key, so it needs a dialog to be
  // open.
  void pressEscape() const {
    const QList<VoModalRoute*> routes = VoModalRoute::openRoutes(window.get());
    ASSERT_FALSE(routes.isEmpty());
    routes.last()->dismiss();
    QCoreApplication::processEvents();
  }
  // Tells three cases apart: "<no field>" when the field is not shown, an empty string when it
  // shows no error, else the error's text. An error is recognised by the theme's danger colour, as
  // a field may hold other texts too.
  QString errorOf(const QString& field) const {
    auto* input = find<VoTextField>(field);
    if (!input) return QStringLiteral("<no field>");
    for (VoText* text : input->findChildren<VoText*>()) {
      if (text->isVisible() && text->style().color == Vo::of(input).colors.danger) return text->text();
    }
    return QString();
  }
  QString errorLine() const {
    auto* line = find<VoText>("google-error");
    return line ? line->text() : QString();
  }
  // True once the controller is no longer busy and the button can be found. It dereferences the
  // controller, so it cannot be used after mount(false).
  bool idle() const { return !block->controller()->current().busy && find<VoButton>("google-sign-in"); }
  QString toast() const {
    auto* view = dynamic_cast<VoToastView*>(VoToasts::current());
    return view ? view->message() : QString();
  }

  // Declared before the container and the window, hence destroyed after them; `services` only
  // points at it.
  FakeGoogleSignInActions google;
  std::shared_ptr<Notifier<VaultStatus>> vaultStatus = std::make_shared<Notifier<VaultStatus>>(VaultStatus::unlocked);
  std::shared_ptr<EngineServices> services = std::make_shared<EngineServices>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<TestWindow> window;
  GoogleSignInBlock* block = nullptr;
  QString typed;
  QList<bool> hostBusy;
};

TEST_F(GoogleSignInBlockTest, WithoutGoogleTheBlockTakesNoSpace) {
  mount(false);
  EXPECT_EQ(block->controller(), nullptr);
  EXPECT_FALSE(block->isVisible());
  EXPECT_EQ(block->height(), 0);
}

// "cancelled" makes the fake return no outcome, as opposed to throwing. In the recorded call each
// "-" is an absent argument: link password, vault password, code.
TEST_F(GoogleSignInBlockTest, ClosingGooglesPageSaysNothingAndFreesTheForm) {
  mount();
  google.answers = {"cancelled"};
  click("google-sign-in");
  ASSERT_TRUE(waitUntil([&] { return !google.calls.isEmpty() && idle(); }));
  EXPECT_EQ(google.calls, QStringList{"signIn(-,-,-)"});
  EXPECT_EQ(errorLine(), QString());
  // Exactly one pair: the host form is locked once and freed once.
  EXPECT_EQ(hostBusy, (QList<bool>{true, false}));
  EXPECT_TRUE(find<VoButton>("google-sign-in")->isEnabled());
}

// Google's address has an account with a password: its proof, then the code it asks, sent with
// the same link password.
TEST_F(GoogleSignInBlockTest, TheLinkPasswordTravelsWithTheCodeAskedAfterIt) {
  mount();
  // The first click takes "link_proof_required", which opens the dialog. Its continue button makes
  // the second call, refused with "totp_required", and the second click on the Google button makes
  // the third, which signs in.
  google.answers = {"link_proof_required", "totp_required", "signedIn", "signedIn"};
  click("google-sign-in");
  ASSERT_TRUE(waitUntil([&] { return shown("google-link-password"); }));
  type("google-link-password-field", "old secret");
  click("google-link-password-continue");
  ASSERT_TRUE(waitUntil([&] { return shown("google-totp") && idle(); }));
  EXPECT_EQ(errorOf("google-totp"), "A six digit code is required.");
  EXPECT_TRUE(waitUntil([&] { return find<VoTextField>("google-totp")->editor()->hasFocus(); }, 2s));

  // The space and the letter are there to be dropped: " 12a3456" must arrive as 123456 in the
  // third call.
  type("google-totp", " 12a3456");
  click("google-sign-in");
  ASSERT_TRUE(waitUntil([&] { return google.calls.size() == 3 && idle(); }));
  EXPECT_EQ(google.calls[1], "signIn(old secret,-,-)");
  EXPECT_EQ(google.calls[2], "signIn(old secret,-,123456)");
  EXPECT_EQ(toast(), "Signed in with Google");
  EXPECT_FALSE(shown("google-totp")) << "signed in: the code field goes";

  // A refused code, then the button with the field left empty: neither code nor link password.
  google.answers = {"totp_invalid", "signedIn"};
  click("google-sign-in");
  ASSERT_TRUE(waitUntil([&] { return shown("google-totp") && idle(); }));
  EXPECT_EQ(errorOf("google-totp"), "Code refused. Check the device clock and try again.");
  click("google-sign-in");
  // Three calls came before, the refused code was the fourth, so this one is the fifth, at index
  // 4.
  ASSERT_TRUE(waitUntil([&] { return google.calls.size() == 5 && idle(); }));
  EXPECT_EQ(google.calls[4], "signIn(-,-,-)");
}

TEST_F(GoogleSignInBlockTest, EachWrongAccountPasswordAsksAgainAndCancelEndsThePendingSignIn) {
  mount();
  google.answers = {"passwordRequired"};
  // One code for each pass of the loop below. Both must read as the same message to the user, and
  // the dialog must come back after each.
  google.completeFail = {"vault_key_mismatch", "invalid_credentials"};
  click("google-sign-in");
  for (const char* password : {"first", "second"}) {
    ASSERT_TRUE(waitUntil([&] { return shown("google-account-password"); })) << password;
    type("google-account-password-field", password);
    click("google-account-password-continue");
    // Both conditions are needed: "<no field>" is not empty, so checking for text alone would pass
    // while no dialog is up.
    ASSERT_TRUE(waitUntil([&] {
      return errorOf("google-account-password-field") != "<no field>" &&
             !errorOf("google-account-password-field").isEmpty();
    })) << password;
    EXPECT_EQ(errorOf("google-account-password-field"), "This password does not open the account's vault.");
  }
  pressEscape();
  ASSERT_TRUE(waitUntil([&] { return google.calls.contains("cancel") && idle(); }));
  // The whole list is compared, so cancel must come once, after both passwords, with no further
  // signIn.
  EXPECT_EQ(google.calls,
            (QStringList{"signIn(-,-,-)", "completePassword(first)", "completePassword(second)", "cancel"}));
  EXPECT_EQ(errorLine(), QString());
}

TEST_F(GoogleSignInBlockTest, NoAccountForGoogleCreatesOneWithTheVaultsPassword) {
  mount();
  // A locked vault: the user is told to create or open a vault first, with no dialog.
  vaultStatus->set(VaultStatus::locked);
  google.answers = {"account_not_found"};
  click("google-sign-in");
  // The call count is not enough here, since the message appears only after the refusal has been
  // handled.
  ASSERT_TRUE(waitUntil([&] { return !errorLine().isEmpty() && idle(); }));
  EXPECT_TRUE(errorLine().startsWith("No account for this Google address. Create your vault first"));
  EXPECT_FALSE(shown("google-create-password"));

  // The password typed in the host's form creates the account at once.
  vaultStatus->set(VaultStatus::unlocked);
  typed = "typed in the form";
  google.answers = {"account_not_found", "signedIn"};
  click("google-sign-in");
  // One call from the locked case, then two here: the refused one and the retry that carries the
  // password as its second argument.
  ASSERT_TRUE(waitUntil([&] { return google.calls.size() == 3 && idle(); }));
  EXPECT_EQ(google.calls[2], "signIn(-,typed in the form,-)");
  EXPECT_FALSE(shown("google-create-password"));

  // Without one, the dialog asks for it.
  typed.clear();
  google.answers = {"account_not_found", "signedIn"};
  click("google-sign-in");
  ASSERT_TRUE(waitUntil([&] { return shown("google-create-password"); }));
  type("google-create-password-field", "from the dialog");
  click("google-create-password-continue");
  ASSERT_TRUE(waitUntil([&] { return google.calls.size() == 5 && idle(); }));
  EXPECT_EQ(google.calls[4], "signIn(-,from the dialog,-)");
}

TEST_F(GoogleSignInBlockTest, RefusalsWithoutANextStepSayWhyUnderTheButton) {
  mount();
  struct Case {
    QString code;
    QString line;
  };
  // Each code is thrown by the fake. "teapot" is one the block has no text for, so the code itself
  // is shown; the "vault:" prefix makes throwCode raise a VaultException with "wrong_password"
  // instead of an account failure.
  const Case cases[] = {
      {"conflict",
       "This address is already linked to another Google account. Sign in with the password, then remove the "
       "Google link."},
      {"google_unavailable", "Sign-in with Google is not available on this server."},
      {"google_failed", "Google could not confirm the identity. Try again."},
      {"invalid_credentials", "Google could not confirm the identity. Try again."},
      {"rate_limited", "Too many attempts. Try again in a minute."},
      {"network", "Network unavailable."},
      {"teapot", "Something went wrong: teapot"},
      {"vault:wrong_password", "Wrong password."},
  };
  for (const Case& c : cases) {
    google.answers = {c.code};
    // One block serves all cases and the previous line may still be showing, so the wait is for a
    // new call, not for a non-empty error.
    const qsizetype before = google.calls.size();
    click("google-sign-in");
    ASSERT_TRUE(waitUntil([&] { return google.calls.size() > before && idle(); })) << c.code.toStdString();
    EXPECT_EQ(errorLine(), c.line) << c.code.toStdString();
  }
}

// Checks the label set when the block is built and a message produced later, so both must come
// from the installed language.
TEST_F(GoogleSignInBlockTest, SpeaksFrench) {
  mount(true, "fr");
  EXPECT_EQ(find<VoButton>("google-sign-in")->label(), "Continuer avec Google");
  google.answers = {"network"};
  click("google-sign-in");
  ASSERT_TRUE(waitUntil([&] { return !errorLine().isEmpty() && idle(); }));
  EXPECT_EQ(errorLine(), "Réseau indisponible.");
}

}  // namespace
}  // namespace quorindal::test
