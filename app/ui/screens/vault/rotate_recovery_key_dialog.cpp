/*
 * Asks for the master password, has the recovery key replaced, then shows the new key until the
 * user confirms having written it down. Both steps are built up front, and the presence of a key
 * in the controller's state decides which one is visible. Buttons, Return and Escape go through
 * the controller's conditions, so the dialog stays open during the change and, once a key exists,
 * until the box is ticked.
 */
#include "ui/screens/vault/rotate_recovery_key_dialog.h"

#include "api/recovery_actions.h"
#include "core/clock.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/vault/recovery_key_display.h"
#include "ui/screens/vault/rotate_recovery_key_controller.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_route_result.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace quorindal {

using namespace vault_texts;

RotateRecoveryKeyDialog::RotateRecoveryKeyDialog(QWidget* context, std::function<void()> close, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
  setObjectName("rotate-recovery-key");
  ProviderContainer& state = ProviderScope::of(context);
  actions_ = state.read(recoveryActionsProvider);
  clock_ = state.read(clockProvider);
  // The controller gets a plain pointer, so actions_ keeps the object alive for it.
  controller_ = new RotateRecoveryKeyController(actions_.get(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);

  asking_ = new QWidget;
  auto* asking = new QVBoxLayout(asking_);
  asking->setContentsMargins(0, 0, 0, 0);
  asking->setSpacing(12);
  asking->addWidget(wrappedText(renewTitle, [](const Vo& vo) { return vo.type.heading(); }));
  asking->addWidget(wrappedText(renewIntro, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  VoTextField::Options options;
  options.label = QString();  // followed below
  options.obscure = true;
  options.onSubmitted = [this](const QString&) { run(); };
  password_ = followText(new VoTextField(options), masterPassword, &VoTextField::setLabel);
  password_->setObjectName("rotate-password");
  asking->addWidget(password_);
  cancel_ = followText(new VoButton(
                           QString(), [this] { close_(); }, VoButtonVariant::ghost),
                       cancel, &VoButton::setLabel);
  cancel_->setObjectName("rotate-cancel");
  renew_ = followText(new VoButton(QString(), [this] { run(); }), renew, &VoButton::setLabel);
  renew_->setObjectName("rotate-renew");
  asking->addLayout(rightAlignedRow({cancel_, renew_}));
  column->addWidget(asking_);

  shown_ = new QWidget;
  auto* shown = new QVBoxLayout(shown_);
  shown->setContentsMargins(0, 0, 0, 0);
  shown->setSpacing(12);
  shown->addWidget(wrappedText(recoveryKey, [](const Vo& vo) { return vo.type.heading(); }));
  shown->addWidget(wrappedText(keyShownOnce, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  // Stays empty until refresh() has a key to put in it.
  keyHolder_ = new QVBoxLayout;
  shown->addLayout(keyHolder_);
  shown->addWidget(framedNote(
      [](const AppLocalizations& t) { return t.text(newKeyCreated) + QLatin1Char(' ') + t.text(lostDataWarning); },
      true));
  writtenDown_ = new VoCheckbox(
      false, [this](bool on) { controller_->setWrittenDown(on); }, QString());
  followText(writtenDown_, keyWrittenDown, &VoCheckbox::setLabel);
  writtenDown_->setObjectName("rotate-written-down");
  shown->addWidget(writtenDown_);
  // Starts without an action; refresh() gives it one once canFinish() holds.
  done_ = followText(new VoButton(QString(), {}), done, &VoButton::setLabel);
  done_->setObjectName("rotate-done");
  shown->addLayout(rightAlignedRow({done_}));
  column->addWidget(shown_);

  follow(this, controller_->state(), [this](const RotateRecoveryKeyState&) { refresh(); });
  retellInEachLanguage(this, [this] { refresh(); });
}

void RotateRecoveryKeyDialog::refresh() {
  const RotateRecoveryKeyState& s = controller_->current();
  asking_->setVisible(!s.key);
  shown_->setVisible(s.key.has_value());
  password_->setEnabled(!s.busy);
  // A rejected password brings the error here while the field keeps its text for correction.
  password_->setError(s.error ? std::optional<QString>(messageText(this, *s.error)) : std::nullopt);
  cancel_->setOnPressed(controller_->canDismiss() ? std::function<void()>([this] { close_(); })
                                                  : std::function<void()>());
  renew_->setBusy(s.busy);
  // Refresh runs again on each later change, such as ticking the box, so the display is made only
  // once; otherwise every tick would add another copy of the key.
  if (s.key && !keyDisplay_) {
    keyDisplay_ = new RecoveryKeyDisplay(*s.key, *clock_, this);
    keyHolder_->addWidget(keyDisplay_);
    // The dialog was laid out for the password step, and its content has just changed size.
    if (VoModalRoute* route = VoModalRoute::of(this)) route->relayout();
  }
  writtenDown_->setValue(s.writtenDown);
  done_->setOnPressed(controller_->canFinish() ? std::function<void()>([this] { close_(); }) : std::function<void()>());
}

// The coroutine lambda captures nothing and takes all it needs as parameters. Parameters are kept
// in the coroutine's frame, whereas captures belong to the lambda object, which is gone when run()
// returns at the first wait.
void RotateRecoveryKeyDialog::run() {
  auto task = [](RotateRecoveryKeyDialog* dialog, LifetimeGuard guard, RotateRecoveryKeyController* controller,
                 QString password) -> QCoro::Task<void> {
    QCoro::Task<bool> rotating = controller->run(password);
    const bool made = co_await std::move(rotating);
    // The dialog may be gone after the wait, so the guard is asked before its field is touched.
    // Without a new key the password stays for another try.
    if (made && !guard.gone()) dialog->password_->setText(QString());
  };
  task(this, life_.guard(), controller_, password_->text());
}

void RotateRecoveryKeyDialog::keyPressEvent(QKeyEvent* event) {
  // The route itself ignores Escape (it is opened not dismissible): only an idle dialog that
  // shows no key closes.
  if (event->key() == Qt::Key_Escape) {
    if (controller_->canDismiss()) close_();
    // Accepted even when the dialog stays open, so that Escape does not travel on to a parent
    // widget.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Completes when the dialog closes, or at once when no route was opened. Neither case reports
// whether the key was replaced.
QCoro::Task<void> showRotateRecoveryKeyDialog(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = 460;
  // Leaves closing to the dialog, which alone knows whether a change runs or a key is waiting to
  // be written down.
  options.dismissible = false;
  VoModalRoute* route = openVoDialog(
      context,
      [context](VoModalRoute& r) {
        VoModalRoute* route = &r;
        return new RotateRecoveryKeyDialog(context, [route] { route->dismiss(); });
      },
      options);
  if (!route) co_return;
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

}  // namespace quorindal
