/*
 * Builds a dialog body with the current, new and repeated master password and hands them to a
 * ChangePasswordController, which does the work. The controller's state flows back through
 * refresh(), which shows the errors and locks the inputs while it is busy. A completed change
 * arrives separately, as the changed signal, which closes the dialog and leaves a toast on the
 * window. showChangePasswordDialog() puts the body in a modal route and waits for that route to
 * end.
 */
#include "ui/screens/vault/change_password_dialog.h"

#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/vault/change_password_controller.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace vault_texts;

namespace {

// With no submit handler, onSubmitted stays empty; only the confirmation field passes one.
VoTextField* passwordField(const Text& label, const char* name, std::function<void(const QString&)> submit = {}) {
  VoTextField::Options options;
  options.label = QString();  // a label, in the language in effect once placed
  options.obscure = true;
  options.onSubmitted = std::move(submit);
  auto* field = followText(new VoTextField(options), label, &VoTextField::setLabel);
  field->setObjectName(name);
  return field;
}

}  // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget* context, std::function<void()> close, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
  // The dialog keeps its own share of the repository, because the controller is handed a plain
  // reference to it.
  vault_ = ProviderScope::of(context).read(vaultProvider);
  controller_ = new ChangePasswordController(*vault_, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);
  column->addWidget(wrappedText(changePasswordTitle, [](const Vo& vo) { return vo.type.heading(); }));
  current_ = passwordField(masterPassword, "password-current");
  current_->editor()->setFocus();
  next_ = passwordField(newMasterPassword, "password-next");
  confirmation_ = passwordField(confirmMasterPassword, "password-confirm", [this](const QString&) { save(); });
  column->addWidget(current_);
  column->addWidget(next_);
  column->addWidget(confirmation_);
  column->addWidget(wrappedText(lostDataWarning, [](const Vo& vo) { return vo.type.smallMuted(); }));
  general_ = errorText();
  column->addWidget(general_);
  cancel_ = followText(new VoButton(
                           QString(), [this] { close_(); }, VoButtonVariant::ghost),
                       cancel, &VoButton::setLabel);
  cancel_->setObjectName("password-cancel");
  // Inside this class a plain save names the member function, so the text needs its namespace.
  save_ = followText(new VoButton(QString(), [this] { save(); }), vault_texts::save, &VoButton::setLabel);
  save_->setObjectName("password-save");
  column->addLayout(rightAlignedRow({cancel_, save_}));

  follow(this, controller_->state(), [this](const ChangePasswordState&) { refresh(); });
  connect(controller_, &ChangePasswordController::changed, this, [this](const ScreenMessage& toast) {
    // The window and the text are fetched before close_(), since both are reached through this
    // dialog, which closing may end.
    QWidget* window = this->window();
    const QString text = messageText(this, toast);
    close_();
    VoToasts::show(window, text);
  });
  // The errors are set as finished strings, so another language needs refresh() to compose them
  // again.
  retellInEachLanguage(this, [this] { refresh(); });
}

void ChangePasswordDialog::refresh() {
  const ChangePasswordState& s = controller_->current();
  auto text = [this](const std::optional<ScreenMessage>& m) {
    return m ? std::optional<QString>(messageText(this, *m)) : std::nullopt;
  };
  current_->setError(text(s.currentError));
  confirmation_->setError(text(s.confirmationError));
  showError(general_, s.generalError ? messageText(this, *s.generalError) : QString());
  for (VoTextField* field : {current_, next_, confirmation_}) field->setEnabled(!s.busy);
  // Cancel has no handler while busy, so this button cannot close the dialog in the middle of a
  // change.
  cancel_->setOnPressed(s.busy ? std::function<void()>() : [this] { close_(); });
  save_->setBusy(s.busy);
}

void ChangePasswordDialog::save() { controller_->save(current_->text(), next_->text(), confirmation_->text()); }

QCoro::Task<void> showChangePasswordDialog(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = 420;
  VoModalRoute* route = openVoDialog(
      context,
      [context](VoModalRoute& r) {
        // The inner route is the callback's argument; the outer variable has no value until
        // openVoDialog() returns.
        VoModalRoute* route = &r;
        return new ChangePasswordDialog(context, [route] { route->dismiss(); });
      },
      options);
  // Without a route there is no closing to wait for.
  if (!route) co_return;
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  // The result is dropped: the caller learns that the dialog closed, not whether the password
  // changed.
  co_await std::move(closing);
}

}  // namespace quorindal
