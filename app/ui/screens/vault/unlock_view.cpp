/*
 * Draws the unlock page from the controller's state, the quick-unlock information and whether
 * terminals are open. The constructor builds the widgets once and subscribes to those sources;
 * each change then runs refresh(), which works out every visible part anew. Presses go the other
 * way, to the controller, whose state change brings the next refresh. The first show queues the
 * automatic attempt. Coroutines that outlast the view check its lifetime guard before touching a
 * widget.
 */
#include "ui/screens/vault/unlock_view.h"

#include "api/account_service.h"
#include "api/recovery_actions.h"
#include "engine/engine_services.h"
#include "l10n/follow_text.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/vault/quick_unlock_choice.h"
#include "ui/screens/vault/quick_unlock_labels.h"
#include "ui/screens/vault/recovery_screen.h"
#include "ui/screens/vault/unlock_controller.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quorindal {

VaultUnlockView::VaultUnlockView(bool compact, QWidget* parent) : QWidget(parent) {
  setObjectName("vault-unlock");
  ProviderContainer& state = ProviderScope::of(parent);
  vault_ = state.read(vaultProvider);
  lockedByUser_ = state.read(lockedByUserProvider);
  // The controller keeps plain references to the vault and the notifier, so the view holds shared
  // pointers to both.
  controller_ = new UnlockController(*vault_, *lockedByUser_, this);
  hasRecovery_ = state.read(recoveryActionsProvider) != nullptr;

  auto* page = new CentredColumn(380, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  if (!compact) column->addWidget(productHeader(parent));

  opening_ = new QWidget;
  auto* openingColumn = new QVBoxLayout(opening_);
  openingColumn->setContentsMargins(0, 0, 0, 0);
  openingColumn->addWidget(followedText(vault_texts::openingTitle, [](const Vo& vo) { return vo.type.heading(); }));
  openingColumn->addWidget(wrappedText(vault_texts::openingBody, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  column->addWidget(opening_);

  form_ = new QWidget;
  auto* formColumn = new QVBoxLayout(form_);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(12);
  formColumn->addWidget(followedText(vault_texts::unlockTitle, [](const Vo& vo) { return vo.type.heading(); }));
  intro_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.bodyMuted(); });
  formColumn->addWidget(intro_);
  VoTextField::Options options;
  options.label = QString();  // followed below
  options.obscure = true;
  options.pasteable = true;
  options.autofocus = true;
  options.onSubmitted = [this](const QString&) { submit(); };
  password_ = followText(new VoTextField(options), vault_texts::masterPassword, &VoTextField::setLabel);
  password_->setObjectName("unlock-password");
  formColumn->addWidget(password_);
  unlock_ = followText(new VoButton(QString(), [this] { submit(); }), vault_texts::unlock, &VoButton::setLabel);
  unlock_->setObjectName("unlock-submit");
  unlock_->setExpand(true);
  formColumn->addWidget(unlock_);
  // Built without a label or an action: refresh() gives it both, according to the quick way on
  // offer, or hides it.
  quick_ = new VoButton(QString(), {}, VoButtonVariant::secondary);
  quick_->setObjectName("unlock-quick");
  quick_->setExpand(true);
  formColumn->addWidget(quick_);
  lost_ = followText(new VoLinkButton(QString(), [this] { openRecovery(); }), vault_texts::lostPassword,
                     &VoLinkButton::setLabel);
  lost_->setObjectName("unlock-lost-password");
  lost_->setMuted(true);
  formColumn->addWidget(lost_, 0, Qt::AlignLeft);
  // Once in the form: shown before it has a parent, it would be made a window of its own.
  lost_->setVisible(hasRecovery_);
  formColumn->addSpacing(12);
  formColumn->addWidget(wrappedText(vault_texts::lostDataWarning, [](const Vo& vo) { return vo.type.smallMuted(); }));
  column->addWidget(form_);
  column->addStretch();

  follow(this, controller_->state(), [this](const UnlockState&) { refresh(); });
  follow(this, quickUnlockInfoProvider, [this](const std::optional<QuickUnlockInfo>& info) {
    // Kept as a copy because refresh() also runs for other reasons and needs the latest
    // information each time.
    info_ = info;
    refresh();
  });
  // A bundle without a session manager has no open terminals.
  if (state.read(engineProvider)->sessions) {
    follow(this, sessionsProvider, [this](const QList<std::shared_ptr<TerminalSession>>& sessions) {
      sessionsOpen_ = !sessions.isEmpty();
      refresh();
    });
  }
  // The intro, the error and the quick way's button say it again in another language.
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

VaultUnlockView::~VaultUnlockView() = default;

// A widget can be shown many times, but the automatic attempt runs once per controller. It waits
// for the next turn of the event loop, so the show finishes first; with the controller as the
// timer's context, the call is dropped if the controller is deleted before then. Two shows in the
// same turn queue two calls, and the second ends at the autoPrompted check in autoPrompt().
void VaultUnlockView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (controller_->current().autoPrompted) return;
  QTimer::singleShot(0, controller_, [controller = controller_] { controller->autoPrompt(); });
}

void VaultUnlockView::refresh() {
  const UnlockState& s = controller_->current();
  // The opening form while the keychain is read, and before the first prompt while the
  // information still loads.
  const bool opening = s.automaticRunning || (!s.autoPrompted && !info_);
  opening_->setVisible(opening);
  form_->setVisible(!opening);
  intro_->setText(say(this, sessionsOpen_ ? vault_texts::vaultLocked : vault_texts::encryptedHere));
  // The password field shows the error of every way of opening, a refused authenticator included;
  // a new attempt resets the error and so clears it here.
  password_->setError(s.error ? std::optional<QString>(messageText(this, *s.error)) : std::nullopt);
  // Busy is also set while the authenticator runs, but then the quick button shows the progress:
  // with busy and authenticatorRunning both true, this button is not marked busy and only loses
  // its action.
  unlock_->setBusy(s.busy && !s.authenticatorRunning);
  // An empty function takes the action away during an attempt. Enter in the field still reaches
  // submit(), where the controller's own busy check turns it down.
  unlock_->setOnPressed(s.busy ? std::function<void()>() : [this] { submit(); });
  const QuickUnlockButton quick = quickUnlockButton(info_);
  quick_->setVisible(quick != QuickUnlockButton::none);
  if (quick == QuickUnlockButton::authenticator) {
    quick_->setLabel(unlockWithLabel(this, info_->kind()));
    quick_->setBusy(s.authenticatorRunning);
    quick_->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->biometrics(false); });
  } else if (quick == QuickUnlockButton::automatic) {
    quick_->setLabel(say(this, vault_texts::openVault));
    // The same button serves both quick ways, so a busy mark left from the authenticator has to be
    // cleared. During an automatic opening the whole form is hidden anyway.
    quick_->setBusy(false);
    quick_->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->automatic(); });
  }
  lost_->setOnPressed(s.busy ? std::function<void()>() : [this] { openRecovery(); });
}

void VaultUnlockView::submit() {
  // The lambda captures nothing on purpose: the closure dies when submit() returns, while the
  // coroutine may still be waiting. Parameters are copied into the coroutine's frame and last as
  // long as it does.
  auto task = [](VaultUnlockView* view, LifetimeGuard guard, UnlockController* controller,
                 QString password) -> QCoro::Task<void> {
    QCoro::Task<bool> unlocking = controller->unlock(password);
    const bool unlocked = co_await std::move(unlocking);
    // A success changes the vault's status, which may remove this view, so the guard is asked
    // before the field is touched. After a failure the typed password stays for correction.
    if (unlocked && !guard.gone()) view->password_->setText(QString());
  };
  // Nobody awaits the task: the coroutine starts with the call and runs to its end by itself.
  task(this, life_.guard(), controller_, password_->text());
}

void VaultUnlockView::openRecovery() {
  // A vault that belongs to an account is recovered through it, unless the user picks this device.
  const std::shared_ptr<EngineServices> engine = ProviderScope::of(this).read(engineProvider);
  // Without an account service, or with one that has no email, the value is empty and recovery
  // opens in local mode.
  const std::optional<QString> email = engine->account ? engine->account->email() : std::nullopt;
  showVaultRecovery(this, email, email ? RecoveryMode::account : RecoveryMode::local);
}

VaultUnlockScreen::VaultUnlockScreen(QWidget* parent) : QWidget(parent) {
  setObjectName("vault-unlock-screen");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new VaultUnlockView(false, this);
  layout->addWidget(view_);
}

}  // namespace quorindal
