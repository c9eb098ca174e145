/*
 * Builds the full-window page that regains access to the vault and keeps its widgets in step with
 * the controller's state. Input flows one way: buttons and fields call the controller with the
 * typed text, the controller changes its state, and each change runs refresh(), which works out
 * visibility, errors and allowed actions afresh. Success comes as a separate signal that empties
 * the secret fields and closes the page. The typed text lives in the fields alone, so what depends
 * on it, such as the count of key groups, is read from them.
 */
#include "ui/screens/vault/recovery_screen.h"

#include "api/recovery_actions.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/sign_out_dialogs.h"
#include "ui/screens/vault/recovery_controller.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/recovery_key_input.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_strength_meter.h"
#include "ui/widgets/vo_surface.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace quorindal {

using namespace vault_texts;

// The widgets of both modes are built here once, and refresh() only shows or hides them. That is
// how typed text survives a change of mode.
VaultRecoveryScreen::VaultRecoveryScreen(QWidget* context, std::function<void()> close, RecoveryMode mode,
                                         std::optional<QString> email, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
  setObjectName("vault-recovery");
  ProviderContainer& state = ProviderScope::of(context);
  // The page shares ownership of both objects because the controller is given plain references to
  // them.
  actions_ = state.read(recoveryActionsProvider);
  vault_ = state.read(vaultProvider);
  controller_ = new RecoveryController(*actions_, *vault_, mode, this);
  controller_->setWipeOffer(
      [this](std::function<QCoro::Task<void>()> retry) { return offerWipeForOtherAccount(this, std::move(retry)); });
  // Read back from the controller, not from `mode`: asked for local on a device without recovery
  // material, it is already in account mode. startsLocal is then false, and the e-mail field takes
  // the focus instead of the hidden key field.
  const bool startsLocal = controller_->current().mode == RecoveryMode::local;

  auto* page = new CentredColumn(440, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  column->addWidget(productHeader(context));
  column->addWidget(wrappedText(recoveryTitle, [](const Vo& vo) { return vo.type.heading(); }));
  column->addWidget(wrappedText(recoveryIntro, [](const Vo& vo) { return vo.type.bodyMuted(); }));

  auto* modes = new VoSegmented<RecoveryMode>({RecoveryMode::local, RecoveryMode::account}, controller_->current().mode,
                                              {QString(), QString()},
                                              [this](const RecoveryMode& chosen) { controller_->setMode(chosen); });
  mode_ = modes;
  mode_->setObjectName("recovery-mode");
  // Both labels start empty and are set here, again for each new language.
  followLanguage(mode_, [modes](const AppLocalizations& t) {
    modes->setLabels({say(t, recoveryModeLocal), say(t, recoveryModeAccount)});
  });
  column->addWidget(mode_);
  // Once in the column: shown before it has a parent, it would be made a window of its own.
  mode_->setVisible(controller_->offersLocal());
  hintLocal_ = wrappedText(recoveryHintLocal, [](const Vo& vo) { return vo.type.small(); });
  hintAccount_ = wrappedText(recoveryHintAccount, [](const Vo& vo) { return vo.type.small(); });
  column->addWidget(hintLocal_);
  column->addWidget(hintAccount_);

  // The account's e-mail, then the code it receives.
  emailBlock_ = new QWidget;
  auto* emailColumn = new QVBoxLayout(emailBlock_);
  emailColumn->setContentsMargins(0, 0, 0, 0);
  VoTextField::Options emailOptions;
  emailOptions.label = QString();
  emailOptions.autofocus = !startsLocal;
  // Return asks for the first code only; once one was sent, another is requested through the
  // resend link.
  emailOptions.onSubmitted = [this](const QString&) {
    if (!controller_->current().codeSent) sendCode();
  };
  email_ = followText(new VoTextField(emailOptions), account_texts::email, &VoTextField::setLabel);
  email_->setObjectName("recovery-email");
  if (email) email_->setText(*email);
  send_ = followText(new VoButton(
                         QString(), [this] { sendCode(); }, VoButtonVariant::secondary),
                     vault_texts::sendCode, &VoButton::setLabel);
  send_->setObjectName("recovery-send-code");
  auto* emailRow = new QHBoxLayout;
  emailRow->addWidget(email_, 1);
  emailRow->addWidget(send_, 0, Qt::AlignTop);
  emailColumn->addLayout(emailRow);
  codeBlock_ = new QWidget;
  auto* codeColumn = new QVBoxLayout(codeBlock_);
  codeColumn->setContentsMargins(0, 0, 0, 0);
  codeNote_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  codeNote_->setObjectName("recovery-code-note");
  resend_ = followText(new VoLinkButton(QString(), [this] { sendCode(); }), account_texts::resendCode,
                       &VoLinkButton::setLabel);
  resend_->setObjectName("recovery-resend");
  resend_->setMuted(true);
  auto* noteRow = new QHBoxLayout;
  noteRow->addWidget(codeNote_, 1);
  noteRow->addWidget(resend_, 0, Qt::AlignTop);
  codeColumn->addLayout(noteRow);
  VoTextField::Options codeOptions;
  codeOptions.label = QString();
  codeOptions.mono = true;
  codeOptions.inputFormatters = digitsOnly();
  codeOptions.onSubmitted = [this](const QString&) { submit(); };
  code_ = followText(new VoTextField(codeOptions), account_texts::emailCode, &VoTextField::setLabel);
  code_->setObjectName("recovery-code");
  codeColumn->addWidget(code_);
  emailColumn->addWidget(codeBlock_);
  column->addWidget(emailBlock_);

  // The key and the new password.
  keyBlock_ = new QWidget;
  auto* keyColumn = new QVBoxLayout(keyBlock_);
  keyColumn->setContentsMargins(0, 0, 0, 0);
  VoTextField::Options keyOptions;
  keyOptions.label = QString();  // followed below
  keyOptions.mono = true;
  keyOptions.autofocus = startsLocal;
  keyOptions.hint = QStringLiteral("0000-0000-0000-0000");
  keyOptions.maxLines = 2;
  keyOptions.inputFormatters = {recoveryKeyInputFilter()};
  // The typed key is not part of the controller's state, so no state change would update the group
  // counter; each edit has to ask for it.
  keyOptions.onChanged = [this](const QString&) { refresh(); };
  key_ = followText(new VoTextField(keyOptions), recoveryKey, &VoTextField::setLabel);
  key_->setObjectName("recovery-key");
  keyColumn->addWidget(key_);
  counter_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  keyColumn->addWidget(counter_);

  VoTextField::Options passwordOptions;
  passwordOptions.label = QString();
  passwordOptions.obscure = true;
  // meter_ is created a few lines below. The callback reads the member when the user types, by
  // which time it is set.
  passwordOptions.onChanged = [this](const QString& text) { meter_->setPassword(text); };
  password_ = followText(new VoTextField(passwordOptions), newMasterPassword, &VoTextField::setLabel);
  password_->setObjectName("recovery-new-password");
  keyColumn->addWidget(password_);
  meter_ = new VoStrengthMeter;
  keyColumn->addWidget(meter_);
  VoTextField::Options confirmOptions;
  confirmOptions.label = QString();
  confirmOptions.obscure = true;
  confirmOptions.onSubmitted = [this](const QString&) { submit(); };
  confirmation_ = followText(new VoTextField(confirmOptions), confirmMasterPassword, &VoTextField::setLabel);
  confirmation_->setObjectName("recovery-confirm");
  keyColumn->addWidget(confirmation_);
  column->addWidget(keyBlock_);
  general_ = errorText();
  general_->setObjectName("recovery-error");
  column->addWidget(general_);

  back_ = followText(new VoButton(
                         QString(), [this] { close_(); }, VoButtonVariant::ghost),
                     back, &VoButton::setLabel);
  back_->setObjectName("recovery-back");
  submit_ = followText(new VoButton(QString(), [this] { submit(); }), regainAccess, &VoButton::setLabel);
  submit_->setObjectName("recovery-submit");
  auto* row = new QHBoxLayout;
  row->addWidget(back_);
  row->addStretch();
  row->addWidget(submit_);
  column->addLayout(row);
  column->addStretch();

  follow(this, controller_->state(), [this](const RecoveryState&) { refresh(); });
  // Secrets are emptied first, then the message is shown, and close_ comes last because the steps
  // before it still use the page.
  connect(controller_, &RecoveryController::recovered, this, [this] {
    key_->setText(QString());
    password_->setText(QString());
    confirmation_->setText(QString());
    VoToasts::show(this, say(this, masterPasswordReplaced));
    close_();
  });
  // The key's counter and the errors say it again in another language.
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

VaultRecoveryScreen::~VaultRecoveryScreen() = default;

// Sets every state-dependent property on each call instead of tracking what changed, so it can run
// at any time: after a state change, a key edit or a language change. Moving the focus to the code
// field is the one step tied to a transition.
void VaultRecoveryScreen::refresh() {
  const RecoveryState& s = controller_->current();
  // No message gives nullopt, which removes an earlier error from its field. The wording is looked
  // up at each refresh, so a shown error follows the language.
  auto text = [this](const std::optional<ScreenMessage>& m) {
    return m ? std::optional<QString>(messageText(this, *m)) : std::nullopt;
  };
  const bool account = s.mode == RecoveryMode::account;
  hintLocal_->setVisible(!account);
  hintAccount_->setVisible(account);
  emailBlock_->setVisible(account);
  // The address stays locked after a code was sent, which also keeps the note below naming the
  // address that was used.
  email_->setEnabled(!s.codeSent && !s.busy);
  email_->setError(text(s.emailError));
  send_->setVisible(!s.codeSent);
  send_->setBusy(s.sending);
  // An empty function leaves the button without an action while a code request or a submission
  // runs, so a second press starts nothing.
  send_->setOnPressed(s.sending || s.busy ? std::function<void()>() : [this] { sendCode(); });
  // Must be read before the next line changes it. The focus then moves to the code field only when
  // the block first appears: with codeSent turning true the old value is false and the field is
  // focused, while later refreshes find it true and leave the cursor where the user put it. Being
  // relative to this page, the answer does not depend on whether the page itself is on screen.
  const bool codeWasShown = codeBlock_->isVisibleTo(this);
  codeBlock_->setVisible(s.codeSent);
  codeNote_->setText(say(this, recoveryCodeNote, {{"email", email_->text().trimmed()}}));
  resend_->setOnPressed(s.sending || s.busy ? std::function<void()>() : [this] { sendCode(); });
  code_->setEnabled(!s.busy);
  code_->setError(text(s.codeError));
  if (account && s.codeSent && !codeWasShown && isVisible()) code_->editor()->setFocus();
  // Once the key opened the vault only the new password is left to store.
  keyBlock_->setVisible(!account || s.codeSent);
  // An accepted key counts for this device only. With keyAccepted set, local mode hides the key
  // field, but switching to the account shows it again, since the key is part of that request.
  const bool askKey = account || !s.keyAccepted;
  key_->setVisible(askKey);
  // The counter gives way to the key's error.
  counter_->setVisible(askKey && !s.keyError);
  counter_->setText(say(this, keyCounter, {{"groups", QString::number(recoveryKeyGroupsEntered(key_->text()))}}));
  key_->setError(text(s.keyError));
  confirmation_->setError(text(s.confirmationError));
  showError(general_, s.generalError ? messageText(this, *s.generalError) : QString());
  // What was submitted cannot be edited until the attempt ends, and the mode and the way back are
  // blocked with it, so the page is not left halfway through.
  for (QWidget* field :
       {static_cast<QWidget*>(key_), static_cast<QWidget*>(password_), static_cast<QWidget*>(confirmation_)}) {
    field->setEnabled(!s.busy);
  }
  mode_->setEnabled(!s.busy);
  back_->setOnPressed(s.busy ? std::function<void()>() : [this] { close_(); });
  submit_->setBusy(s.busy);
  // Account mode has nothing to submit before a code was sent, so the button gets no action until
  // then.
  submit_->setOnPressed(s.busy || (account && !s.codeSent) ? std::function<void()>() : [this] { submit(); });
}

// Hands over all five fields whatever the mode; the controller takes what the mode needs. The
// returned task is not awaited: a QCoro task starts at the call and goes on after its handle is
// dropped, and the outcome arrives through the state and recovered().
void VaultRecoveryScreen::submit() {
  controller_->submit(
      RecoveryForm{key_->text(), password_->text(), confirmation_->text(), code_->text(), email_->text()});
}

void VaultRecoveryScreen::sendCode() { controller_->sendCode(email_->text()); }

// Completes when the page has closed, with no word on whether access was regained.
QCoro::Task<void> showVaultRecovery(QWidget* context, std::optional<QString> email, RecoveryMode mode) {
  QWidget* window = context->window();
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.background; });
  VoModalRoute::Options options;
  // No dimming is needed, as the page has its own background and covers the whole window: a size
  // of 800 x 600 gives the rectangle (0, 0, 800, 600).
  options.barrier = Qt::transparent;
  // Leaving goes through the page's own close callback, which refresh() withholds while a
  // submission runs.
  options.dismissible = false;
  options.durationMs = Vo::of(context).motion.duration(160);
  options.transition = VoModalRoute::Transition::fade;
  options.place = [](QSize size, QWidget*) { return QRect(QPoint(0, 0), size); };
  auto* route = new VoModalRoute(window, page, options);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new VaultRecoveryScreen(
      context, [route] { route->dismiss(); }, mode, std::move(email), page));
  route->open();
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

}  // namespace quorindal
