#include "ui/screens/vault/recovery_screen.h"

#include "api/recovery_actions.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/vault/recovery_controller.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/recovery_key_input.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_route_result.h"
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

VaultRecoveryScreen::VaultRecoveryScreen(QWidget* context, std::function<void()> close, QWidget* parent)
    : QWidget(parent), close_(std::move(close)) {
  setObjectName("vault-recovery");
  ProviderContainer& state = ProviderScope::of(context);
  actions_ = state.read(recoveryActionsProvider);
  vault_ = state.read(vaultProvider);
  controller_ = new RecoveryController(*actions_, *vault_, this);

  auto* page = new CentredColumn(440, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  column->addWidget(productHeader(context));
  column->addWidget(wrappedText(recoveryTitle, [](const Vo& vo) { return vo.type.heading(); }));
  column->addWidget(wrappedText(recoveryIntro, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  column->addWidget(wrappedText(recoveryHintLocal, [](const Vo& vo) { return vo.type.small(); }));

  VoTextField::Options keyOptions;
  keyOptions.label = QString();  // followed below
  keyOptions.mono = true;
  keyOptions.autofocus = true;
  keyOptions.hint = QStringLiteral("0000-0000-0000-0000");
  keyOptions.maxLines = 2;
  keyOptions.inputFormatters = {recoveryKeyInputFilter()};
  keyOptions.onChanged = [this](const QString&) { refresh(); };
  key_ = followText(new VoTextField(keyOptions), recoveryKey, &VoTextField::setLabel);
  key_->setObjectName("recovery-key");
  column->addWidget(key_);
  counter_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
  column->addWidget(counter_);

  VoTextField::Options passwordOptions;
  passwordOptions.label = QString();
  passwordOptions.obscure = true;
  passwordOptions.onChanged = [this](const QString& text) { meter_->setPassword(text); };
  password_ = followText(new VoTextField(passwordOptions), newMasterPassword, &VoTextField::setLabel);
  password_->setObjectName("recovery-new-password");
  column->addWidget(password_);
  meter_ = new VoStrengthMeter;
  column->addWidget(meter_);
  VoTextField::Options confirmOptions;
  confirmOptions.label = QString();
  confirmOptions.obscure = true;
  confirmOptions.onSubmitted = [this](const QString&) { submit(); };
  confirmation_ = followText(new VoTextField(confirmOptions), confirmMasterPassword, &VoTextField::setLabel);
  confirmation_->setObjectName("recovery-confirm");
  column->addWidget(confirmation_);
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

void VaultRecoveryScreen::refresh() {
  const RecoveryState& s = controller_->current();
  auto text = [this](const std::optional<ScreenMessage>& m) {
    return m ? std::optional<QString>(messageText(this, *m)) : std::nullopt;
  };
  // Once the key opened the vault only the new password is left to store.
  key_->setVisible(!s.keyAccepted);
  counter_->setVisible(!s.keyAccepted && !s.keyError);
  counter_->setText(say(this, keyCounter, {{"groups", QString::number(recoveryKeyGroupsEntered(key_->text()))}}));
  key_->setError(text(s.keyError));
  confirmation_->setError(text(s.confirmationError));
  showError(general_, s.generalError ? messageText(this, *s.generalError) : QString());
  for (QWidget* field :
       {static_cast<QWidget*>(key_), static_cast<QWidget*>(password_), static_cast<QWidget*>(confirmation_)}) {
    field->setEnabled(!s.busy);
  }
  back_->setOnPressed(s.busy ? std::function<void()>() : [this] { close_(); });
  submit_->setBusy(s.busy);
}

void VaultRecoveryScreen::submit() { controller_->submit(key_->text(), password_->text(), confirmation_->text()); }

QCoro::Task<void> showVaultRecovery(QWidget* context) {
  QWidget* window = context->window();
  auto* page = new VoSurface;
  page->setFill([](const VoColors& c) { return c.background; });
  VoModalRoute::Options options;
  options.barrier = Qt::transparent;
  options.dismissible = false;
  options.durationMs = Vo::of(context).motion.duration(160);
  options.transition = VoModalRoute::Transition::fade;
  options.place = [](QSize size, QWidget*) { return QRect(QPoint(0, 0), size); };
  auto* route = new VoModalRoute(window, page, options);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new VaultRecoveryScreen(
      context, [route] { route->dismiss(); }, page));
  route->open();
  QCoro::Task<std::optional<std::any>> closing = voRouteResult(route);
  co_await std::move(closing);
}

}  // namespace quorindal
