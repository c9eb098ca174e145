/*
 * Builds the widgets of the Google sign-in block and keeps them in step with its controller.
 * Presses of the button or Enter in the code field go to the controller; its state comes back
 * through refresh(), which rewrites visibility, errors and the button's handler from scratch. What
 * the controller needs from the screen (password dialog, erase offer, toast, host busy flag) it
 * calls through the Host callbacks filled in by the constructor. Without sign-in actions the
 * constructor stops early, leaving the controller and the child widget pointers null.
 */
#include "ui/screens/account/google_sign_in_block.h"

#include "api/google_sign_in_actions.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/account_icons.h"
#include "ui/screens/account/account_metrics.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/google_sign_in_controller.h"
#include "ui/screens/account/sign_out_dialogs.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {

using namespace account_texts;

namespace {

// Maps a note to its wording in the current language. The switch has no default, so a compiler can
// warn when a new GoogleMessage is left out. Only somethingWentWrong breaks out to the last line,
// the one place where the detail is used: a note with detail "vault_key_mismatch" puts that code
// into the text.
QString noteText(const AppLocalizations& t, const GoogleNote& note) {
  switch (note.id) {
    case GoogleMessage::codeRequired:
      return t.text(codeRequired);
    case GoogleMessage::codeRefused:
      return t.text(googleCodeRefused);
    case GoogleMessage::passwordDoesNotOpen:
      return t.text(googlePasswordDoesNotOpen);
    case GoogleMessage::createVaultFirst:
      return t.text(googleCreateVaultFirst);
    case GoogleMessage::linkedElsewhere:
      return t.text(googleLinkedElsewhere);
    case GoogleMessage::unavailable:
      return t.text(googleUnavailable);
    case GoogleMessage::failed:
      return t.text(googleFailed);
    case GoogleMessage::totpSetupRequired:
      return t.text(totpSetupRequired);
    case GoogleMessage::rateLimited:
      return t.text(rateLimited);
    case GoogleMessage::networkUnavailable:
      return t.text(networkUnavailable);
    case GoogleMessage::wrongPassword:
      return t.text(googleWrongPassword);
    case GoogleMessage::vaultLocked:
      return t.text(vaultLocked);
    case GoogleMessage::somethingWentWrong:
      break;
  }
  return t.text(somethingWentWrong, {{"detail", note.detail}});
}

// "or" between two lines, parting the block from the host's form.
QWidget* orDivider() {
  auto* divider = new QWidget;
  auto* row = new QHBoxLayout(divider);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(account::kRowGap);
  // Both lines have stretch 1, so they share the leftover width equally and the word stays
  // centred.
  row->addWidget(hairline(), 1, Qt::AlignVCenter);
  row->addWidget(followedText(googleOr, [](const Vo& vo) { return vo.type.smallMuted(); }));
  row->addWidget(hairline(), 1, Qt::AlignVCenter);
  return divider;
}

// The master-password dialog: the text as typed (also empty), or none when cancelled.
QCoro::Task<std::optional<QString>> askPassword(QWidget* context, GooglePasswordAsk ask) {
  const AppLocalizations& t = AppLocalizations::inEffect(context);
  // Serves as the content's object name and as the prefix for its parts, for example
  // "google-link-password-field" and "google-link-password-continue". It points at a string
  // literal, so the builder may capture the bare pointer.
  const char* name = ask.kind == GooglePasswordKind::link     ? "google-link-password"
                     : ask.kind == GooglePasswordKind::create ? "google-create-password"
                                                              : "google-account-password";
  const Text& title = ask.kind == GooglePasswordKind::link     ? googleLinkTitle
                      : ask.kind == GooglePasswordKind::create ? googleCreateTitle
                                                               : googleAccountTitle;
  const Text& body = ask.kind == GooglePasswordKind::link     ? googleLinkBody
                     : ask.kind == GooglePasswordKind::create ? googleCreateBody
                                                              : googleAccountBody;
  // The texts are resolved here and captured by value, so the dialog's builder depends on neither
  // `t` nor `ask`.
  const QString titleText = t.text(title);
  const QString bodyText = t.text(body, {{"email", ask.email}});
  const QString fieldLabel = t.text(masterPassword);
  const QString cancelLabel = t.text(cancel);
  const QString continueText = t.text(googleContinueButton);
  const std::optional<QString> error = ask.error ? std::optional<QString>(noteText(t, *ask.error)) : std::nullopt;
  // Shared by the field's callback and this coroutine: the text is read after the dialog has
  // closed, when the field itself may be gone.
  auto typed = std::make_shared<QString>();
  VoDialogOptions options;
  options.maxWidth = account::kGooglePasswordDialogWidth;
  QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
      context,
      [name, titleText, bodyText, fieldLabel, cancelLabel, continueText, error, typed](VoModalRoute& route) {
        auto* content = new QWidget;
        content->setObjectName(name);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(account::kDialogPadding, account::kDialogPadding, account::kDialogPadding,
                                   account::kDialogPadding);
        column->setSpacing(account::kDialogGap);
        column->addWidget(wrappedText(titleText, [](const Vo& vo) { return vo.type.heading(); }));
        column->addWidget(wrappedText(bodyText, [](const Vo& vo) { return vo.type.body(); }));
        VoModalRoute* r = &route;
        VoTextField::Options field;
        field.label = fieldLabel;
        field.obscure = true;
        field.autofocus = true;
        field.error = error;
        field.onChanged = [typed](const QString& text) { *typed = text; };
        // Enter answers like the continue button. The submitted text is ignored because onChanged
        // has already stored it in `typed`.
        field.onSubmitted = [r](const QString&) { r->pop(true); };
        auto* input = new VoTextField(field);
        input->setObjectName(QString::fromLatin1(name) + QStringLiteral("-field"));
        column->addWidget(input);
        auto* no = new VoButton(
            cancelLabel, [r] { r->pop(false); }, VoButtonVariant::ghost);
        auto* yes = new VoButton(continueText, [r] { r->pop(true); });
        yes->setObjectName(QString::fromLatin1(name) + QStringLiteral("-continue"));
        column->addLayout(rightAlignedRow({no, yes}));
        return content;
      },
      options);
  const std::optional<bool> answered = co_await std::move(asking);
  // A dialog closed without an answer yields an empty optional, which value_or(false) treats like
  // the cancel button's false. Confirming with an empty field still returns a string, so callers
  // can tell the two apart.
  if (!answered.value_or(false)) co_return std::nullopt;
  co_return *typed;
}

}  // namespace

// `context` only serves to find the provider scope, so it must lie inside one. Dialogs, toast and
// texts later use the block itself.
GoogleSignInBlock::GoogleSignInBlock(QWidget* context, std::function<QString()> passwordSource,
                                     std::function<void(bool)> onBusy, QWidget* parent)
    : QWidget(parent) {
  setObjectName("google-block");
  ProviderContainer& state = ProviderScope::of(context);
  // The controller receives just a raw pointer to these actions; this member is the block's share
  // in keeping them alive.
  actions_ = state.read(googleSignInProvider);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(account::kBlockGap);
  if (!actions_) {
    // No Google in this build: the block takes no space.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(0);
    hide();
    return;
  }
  std::shared_ptr<Notifier<VaultStatus>> vaultStatus = state.read(vaultStatusProvider);
  GoogleSignInController::Host host;
  // These callbacks capture the block. The controller is its child object and goes away with it.
  host.passwordSource = std::move(passwordSource);
  host.askPassword = [this](GooglePasswordAsk ask) { return askPassword(this, std::move(ask)); };
  host.offerWipe = [this](std::function<QCoro::Task<void>()> retry) {
    return offerWipeForOtherAccount(this, std::move(retry));
  };
  host.signedIn = [this] { VoToasts::show(window(), AppLocalizations::inEffect(this).text(googleSignedIn)); };
  host.busy = std::move(onBusy);
  controller_ = new GoogleSignInController(actions_.get(), *vaultStatus, std::move(host), this);
  // A shared_ptr<void> made from a typed one keeps the right deleter, so the header can hold the
  // notifier without naming its type.
  vaultStatus_ = vaultStatus;

  column->addWidget(orDivider());
  VoTextField::Options codeOptions;
  codeOptions.label = QString();  // followed below
  codeOptions.mono = true;
  codeOptions.inputFormatters = digitsOnly();
  // The controller's task is not awaited here; the outcome arrives through the followed state.
  codeOptions.onSubmitted = [this](const QString& text) { controller_->press(text); };
  code_ = followText(new VoTextField(codeOptions), sixDigitCode, &VoTextField::setLabel);
  code_->setObjectName("google-totp");
  // Hidden explicitly so that refresh() sees the first request for a code as an appearance and
  // moves the focus there.
  code_->hide();
  column->addWidget(code_);
  button_ = followText(new VoButton(
                           QString(), [this] { controller_->press(code_->text()); }, VoButtonVariant::secondary),
                       googleContinue, &VoButton::setLabel);
  button_->setObjectName("google-sign-in");
  button_->setIcon(accountIcon(AccountIcon::person));
  column->addWidget(button_, 0, Qt::AlignLeft);
  column->addWidget(wrappedText(googleCaption, [](const Vo& vo) { return vo.type.caption(); }));
  error_ = errorText();
  error_->setObjectName("google-error");
  column->addWidget(error_);

  // Set up after the widgets, since refresh() uses code_, button_ and error_ without checking
  // them.
  follow(this, controller_->state(), [this](const GoogleSignInState&) { refresh(); });
  // The typed code is not part of GoogleSignInState, so emptying the field needs a signal of its
  // own.
  connect(controller_, &GoogleSignInController::codeCleared, this, [this] { code_->setText(QString()); });
  // Labels follow the language by themselves, but the error lines are already resolved strings and
  // must be built again.
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

// The flag is kept even without a controller, but refresh() would then dereference null pointers,
// hence the check.
void GoogleSignInBlock::setHostEnabled(bool on) {
  hostEnabled_ = on;
  if (controller_) refresh();
}

void GoogleSignInBlock::refresh() {
  const GoogleSignInState& s = controller_->current();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  // Either side can lock the block: with the host enabled and an attempt running this is false,
  // and equally with the host busy and no attempt running.
  const bool enabled = hostEnabled_ && !s.busy;
  // Must be worked out before setVisible() changes the answer. isVisibleTo(this) ignores hidden
  // ancestors, so a refresh while the whole window is hidden does not count an already shown field
  // as appearing again.
  const bool appearing = s.codeShown && !code_->isVisibleTo(this);
  code_->setVisible(s.codeShown);
  code_->setEnabled(enabled);
  code_->setError(s.codeError ? std::optional<QString>(noteText(t, *s.codeError)) : std::nullopt);
  // After the turn that closes a password dialog, which gives the focus back to what it had.
  if (appearing) {
    // Passing code_ as the context drops the call if the field is destroyed first. Visibility and
    // enabled state are checked again inside because the state may have changed by the time the
    // timer fires.
    QTimer::singleShot(0, code_, [field = code_] {
      if (field->isVisible() && field->isEnabled()) field->editor()->setFocus();
    });
  }
  button_->setBusy(s.busy);
  // An empty function takes the action away while the block or its host is busy. The busy look
  // above depends on the block's own work only.
  button_->setOnPressed(enabled ? std::function<void()>([this] { controller_->press(code_->text()); })
                                : std::function<void()>());
  showError(error_, s.error ? noteText(t, *s.error) : QString());
}

}  // namespace quorindal
