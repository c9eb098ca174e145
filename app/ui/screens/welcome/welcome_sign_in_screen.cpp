/*
 * Builds the sign-in form and turns the account controller's state into what the form shows. Input
 * goes one way: the button or Enter reaches submit(), which hands the field texts to the
 * controller. Results come back through the followed state, and refresh() then sets errors,
 * visibility and enabled state afresh. The Google block works beside the form, and googleBusy_
 * joins the two so that neither starts while the other is at work.
 */
#include "ui/screens/welcome/welcome_sign_in_screen.h"

#include "api/recovery_actions.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/dev/demo_sign_in.h"
#include "ui/screens/account/account_failure.h"
#include "ui/screens/account/account_section_controller.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/google_sign_in_block.h"
#include "ui/screens/vault/recovery_screen.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/welcome/welcome_metrics.h"
#include "ui/screens/welcome/welcome_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// Without a vault here, a vault failure can only mean a master password that does not open the
// account's vault.
QString signInMessage(const AppLocalizations& t, const AccountFailure& failure) {
  if (failure.kind == AccountFailure::Kind::vault) return t.text(account_texts::wrongPassword);
  return accountMessage(t, failure);
}

// The label option is emptied because followText supplies the label through setLabel. The name
// becomes the object name, not visible text.
VoTextField* field(const Text& label, const char* name, VoTextField::Options options) {
  options.label = QString();
  auto* made = followText(new VoTextField(options), label, &VoTextField::setLabel);
  made->setObjectName(name);
  return made;
}

}  // namespace

// Providers are read through context here, since this widget may have no place in the tree yet.
// Callbacks that run later look them up from the screen itself.
WelcomeSignInScreen::WelcomeSignInScreen(QWidget* context, QWidget* parent) : QWidget(parent) {
  setObjectName("welcome-sign-in-screen");
  ProviderContainer& state = ProviderScope::of(context);
  controller_ = new AccountSectionController(*state.read(accountProvider), nullptr, this);
  controller_->setDemoEntry(demo::demoSignIn(state));
  // The controller also serves account creation; this screen only signs in.
  controller_->setCreateMode(false);

  auto* page = new CentredColumn(welcome::kPageWidth, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  column->addWidget(productHeader(context));
  column->addWidget(wrappedText(welcome_texts::signInHeading, [](const Vo& vo) { return vo.type.heading(); }));
  column->addWidget(wrappedText(welcome_texts::signInIntro, [](const Vo& vo) { return vo.type.bodyMuted(); }));

  VoTextField::Options emailOptions;
  emailOptions.autofocus = true;
  email_ = field(account_texts::email, "welcome-email", emailOptions);
  column->addWidget(email_);
  VoTextField::Options passwordOptions;
  passwordOptions.obscure = true;
  passwordOptions.pasteable = true;
  passwordOptions.onSubmitted = [this](const QString&) { submit(); };
  password_ = field(account_texts::masterPassword, "welcome-password", passwordOptions);
  column->addWidget(password_);
  VoTextField::Options codeOptions;
  codeOptions.mono = true;
  codeOptions.pasteable = true;
  codeOptions.autofocus = true;
  codeOptions.inputFormatters = digitsOnly();
  codeOptions.onSubmitted = [this](const QString&) { submit(); };
  code_ = field(account_texts::sixDigitCode, "welcome-code", codeOptions);
  // Hidden until the state asks for a code; refresh() shows it when needsCode is set.
  code_->hide();
  column->addWidget(code_);

  back_ = followText(new VoButton(
                         QString(), [this] { ProviderScope::of(this).read(welcomeChoiceProvider)->set(std::nullopt); },
                         VoButtonVariant::ghost),
                     welcome_texts::back, &VoButton::setLabel);
  back_->setObjectName("welcome-back");
  submit_ = followText(new VoButton(QString(), [this] { submit(); }), account_texts::signIn, &VoButton::setLabel);
  submit_->setObjectName("welcome-submit");
  auto* actions = new QHBoxLayout;
  actions->addWidget(back_);
  actions->addStretch();
  actions->addWidget(submit_);
  column->addLayout(actions);
  // Without recovery actions the link is not made and lost_ stays null, so refresh() tests it
  // before use.
  if (state.read(recoveryActionsProvider)) {
    lost_ = followText(new VoLinkButton(QString(), [this] { openRecovery(); }), account_texts::lostPassword,
                       &VoLinkButton::setLabel);
    lost_->setObjectName("welcome-lost-password");
    lost_->setMuted(true);
    column->addWidget(lost_, 0, Qt::AlignLeft);
  }
  google_ = new GoogleSignInBlock(context, {}, [this](bool on) {
    googleBusy_ = on;
    refresh();
  });
  column->addWidget(google_);
  column->addStretch();

  // Followed only after the widgets are built, because refresh() dereferences them all except
  // lost_.
  follow(this, controller_->state(), [this](const AccountSectionState&) { refresh(); });
  // The master password and the code leave the fields once signed in; the email stays.
  connect(controller_, &AccountSectionController::signedIn, this, [this] {
    password_->setText(QString());
    code_->setText(QString());
  });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

// Derives the whole form from the controller's state and googleBusy_, so it can run again at any
// time, also after a language change, which rewrites the error text.
void WelcomeSignInScreen::refresh() {
  const AccountSectionState& s = controller_->current();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const QString error = s.error ? signInMessage(t, *s.error) : QString();
  code_->setVisible(s.needsCode);
  // An error shows under one field only. With needsCode set and an error present, the password's
  // error is cleared and the code field takes it; without needsCode it is the other way round.
  // With no error both are cleared.
  password_->setError(s.needsCode || error.isEmpty() ? std::nullopt : std::optional<QString>(error));
  code_->setError(s.needsCode && !error.isEmpty() ? std::optional<QString>(error) : std::nullopt);
  // A Google sign-in at work disables the form as its own would.
  const bool busy = s.busy || googleBusy_;
  for (VoTextField* input : {email_, password_, code_}) input->setEnabled(!busy);
  // An empty function takes the action away while busy; the real one is put back by the next
  // refresh() after the work ends.
  back_->setOnPressed(busy ? std::function<void()>()
                           : [this] { ProviderScope::of(this).read(welcomeChoiceProvider)->set(std::nullopt); });
  submit_->setBusy(s.busy);
  // Only a Google sign-in removes this handler; the form's own work is shown by setBusy above.
  submit_->setOnPressed(googleBusy_ ? std::function<void()>() : [this] { submit(); });
  if (lost_) lost_->setOnPressed(busy ? std::function<void()>() : [this] { openRecovery(); });
  // The block gets the form's busy state alone: adding googleBusy_ would disable it because of its
  // own sign-in.
  google_->setHostEnabled(!s.busy);
}

void WelcomeSignInScreen::openRecovery() {
  // A field of spaces only trims to empty and counts as no email, so recovery opens without one.
  const QString email = email_->text().trimmed();
  showVaultRecovery(this, email.isEmpty() ? std::nullopt : std::optional<QString>(email), RecoveryMode::account);
}

void WelcomeSignInScreen::submit() {
  // Enter in the password or code field comes here without passing the button, so the check is
  // needed here too.
  if (googleBusy_) return;
  // A hidden code field sends an empty code, so text left in it is not submitted.
  controller_->submit(email_->text(), password_->text(), code_->isVisible() ? code_->text() : QString());
}

}  // namespace quorindal
