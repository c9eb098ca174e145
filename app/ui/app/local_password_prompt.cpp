#include "ui/app/local_password_prompt.h"

#include "core/local_authentication.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "l10n/localization_scope.h"
#include "ui/app/app_lock_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

LocalPasswordForm::LocalPasswordForm(VoModalRoute& route, QString reason, QString user, PasswordChecker check)
    : route_(route), check_(std::move(check)) {
  setObjectName(QStringLiteral("local-password-form"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(0);
  auto* title = new VoText(reason, [](const Vo& vo) { return vo.type.ui(17, std::nullopt, 600, 1.25); });
  title->setObjectName(QStringLiteral("local-password-title"));
  voWrapping(title);
  column->addWidget(title);
  column->addSpacing(8);
  auto* body = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  body->setObjectName(QStringLiteral("local-password-body"));
  voWrapping(body);
  followLanguage(body, [body, user](const AppLocalizations& t) {
    body->setText(t.text(app_lock_texts::passwordBody, {{"user", user}}));
  });
  column->addWidget(body);
  column->addSpacing(16);
  VoTextFieldOptions options;
  options.label = QString();  // in the language, below
  options.obscure = true;     // no copy button: the login password never goes to the clipboard
  options.autofocus = true;
  options.onSubmitted = [this](const QString&) { submit(); };
  options.onChanged = [this](const QString&) { field_->setError(std::nullopt); };
  field_ = followText(new VoTextField(options), app_lock_texts::passwordLabel, &VoTextField::setLabel);
  field_->setObjectName(QStringLiteral("local-password-field"));
  column->addWidget(field_);
  column->addSpacing(20);
  auto* buttons = new VoFlowLayout(nullptr, 8, Qt::AlignRight);
  cancel_ = followText(new VoButton(
                           QString(), [this] { route_.dismiss(); }, VoButtonVariant::ghost),
                       app_lock_texts::passwordCancel, &VoButton::setLabel);
  cancel_->setObjectName(QStringLiteral("local-password-cancel"));
  unlock_ = followText(new VoButton(
                           QString(), [this] { submit(); }, VoButtonVariant::primary),
                       app_lock_texts::passwordUnlock, &VoButton::setLabel);
  unlock_->setObjectName(QStringLiteral("local-password-unlock"));
  buttons->addWidget(cancel_);
  buttons->addWidget(unlock_);
  column->addLayout(buttons);
}

LocalPasswordForm::~LocalPasswordForm() = default;

void LocalPasswordForm::setBusy(bool busy) {
  busy_ = busy;
  field_->setEnabled(!busy);
  unlock_->setBusy(busy);
}

QCoro::Task<void> LocalPasswordForm::submit() {
  if (busy_) co_return;
  QString password = field_->text();
  if (password.isEmpty()) co_return;
  // The field lets the password go at once; only the check holds it, and wipes it.
  field_->setText(QString());
  field_->setError(std::nullopt);
  setBusy(true);
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<PasswordCheckAnswer> checking = check_(std::move(password));
  const PasswordCheckAnswer answer = co_await std::move(checking);
  if (guard.gone()) co_return;  // dismissed meanwhile: the answer no longer matters
  setBusy(false);
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  switch (answer.status) {
    case PasswordCheckAnswer::Status::accepted:
    case PasswordCheckAnswer::Status::failed:
      route_.pop(answer);
      co_return;
    case PasswordCheckAnswer::Status::refused:
      field_->setError(t.text(app_lock_texts::wrongPassword));
      break;
    case PasswordCheckAnswer::Status::lockedOut:
      field_->setError(t.text(app_lock_texts::tooManyAttempts));
      break;
  }
  if (QWidget* editor = field_->editor()) editor->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<bool> askLocalPassword(QWidget* context, QString reason, QString user, PasswordChecker check) {
  if (!context) {
    throw LocalAuthException(QStringLiteral("not_available"), QStringLiteral("no window to ask the password in"));
  }
  VoDialogOptions options;
  options.maxWidth = 400;
  VoRouteBuilder builder = [reason, user, check](VoModalRoute& route) {
    return new LocalPasswordForm(route, reason, user, check);
  };
  QCoro::Task<std::optional<PasswordCheckAnswer>> asking = showVoDialog<PasswordCheckAnswer>(context, builder, options);
  const std::optional<PasswordCheckAnswer> answer = co_await std::move(asking);
  if (!answer) co_return false;
  if (answer->status == PasswordCheckAnswer::Status::failed) {
    throw LocalAuthException(QStringLiteral("failed"), answer->message);
  }
  co_return answer->status == PasswordCheckAnswer::Status::accepted;
}

}  // namespace quorindal
