/*
 * Asks before an account's data leaves this device, then carries out the answer. One flow signs
 * out with an optional erase; the other erases for a sign-in that another account's data stood in
 * the way of, and then runs that sign-in again. Both end early with false when the user declines.
 * Otherwise they keep one order: reset the interface state, let the account service sign out or
 * wipe, then show a toast if data was erased. The calling widget may be destroyed while either
 * flow waits, so it is tested again before use.
 */
#include "ui/screens/account/sign_out_dialogs.h"

#include "api/account_service.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ssh/editor/editor_sessions.h"
#include "ui/app/device_interface_reset.h"
#include "ui/app/editor_providers.h"
#include "ui/app/local_prefs.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/account_metrics.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/theme/vo.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_toasts.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace account_texts;

namespace {

// The sign-out question with its one choice: also erase this device's data.
class SignOutDialog : public QWidget {
 public:
  explicit SignOutDialog(VoModalRoute& route) {
    setObjectName("sign-out-dialog");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(account::kDialogPadding, account::kDialogPadding, account::kDialogPadding,
                               account::kDialogPadding);
    column->setSpacing(account::kDialogGap);
    column->addWidget(wrappedText(signOutTitle, [](const Vo& vo) { return vo.type.heading(); }));
    column->addWidget(wrappedText(signOutBody, [](const Vo& vo) { return vo.type.body(); }));
    wipe_ = followText(new VoCheckbox(
                           false, [this](bool on) { choose(on); }, QString()),
                       alsoErase, &VoCheckbox::setLabel);
    wipe_->setObjectName("sign-out-wipe");
    column->addWidget(wipe_);
    note_ = wrappedText(eraseNote, [](const Vo& vo) { return vo.type.smallMuted(); });
    note_->setObjectName("sign-out-wipe-note");
    note_->hide();
    column->addWidget(note_);
    auto* buttons = new VoFlowLayout(nullptr, account::kDialogButtonGap, Qt::AlignRight);
    VoModalRoute* r = &route;
    auto* cancelButton = followText(new VoButton(
                                        QString(), [r] { r->dismiss(); }, VoButtonVariant::ghost),
                                    cancel, &VoButton::setLabel);
    cancelButton->setObjectName("sign-out-cancel");
    confirm_ = followText(new VoButton(QString(), [this, r] { r->pop(wipe_->value()); }), signOut, &VoButton::setLabel);
    confirm_->setObjectName("sign-out-confirm");
    buttons->addWidget(cancelButton);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);
  }

 private:
  // Runs on each change of the box. The value stored here is the one the confirm button reads when
  // it pops the route, so the note, the button's danger look and the answer stay in step.
  void choose(bool on) {
    wipe_->setValue(on);
    note_->setVisible(on);
    confirm_->setVariant(on ? VoButtonVariant::danger : VoButtonVariant::primary);
  }

  VoCheckbox* wipe_;
  VoText* note_;
  VoButton* confirm_;
};

}  // namespace

QCoro::Task<bool> confirmSignOut(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = account::kSignOutDialogWidth;
  // Becomes null if the widget is destroyed while the dialog is open, where the raw `context`
  // would dangle.
  QPointer<QWidget> caller = context;
  ProviderContainer& state = ProviderScope::of(context);
  QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
      context, [](VoModalRoute& route) { return new SignOutDialog(route); }, options);
  const std::optional<bool> wipe = co_await std::move(asking);
  // Three answers are possible: no value when the user cancelled, false for a plain sign-out, true
  // for one with erasing. Only the missing value stops here, so the test is on presence, not on
  // `*wipe`.
  if (!wipe || !caller) co_return false;
  // This local shared_ptr keeps the service alive across the waits below.
  const std::shared_ptr<AccountService> account = state.read(accountProvider);
  QCoro::Task<void> resetting = resetDeviceInterface(state, *wipe);
  co_await std::move(resetting);
  QCoro::Task<void> leaving = account->signOut(*wipe);
  co_await std::move(leaving);
  // The caller is tested once more because two further waits have passed. Without it the sign-out
  // still counts as done and only the toast is dropped.
  if (*wipe && caller) VoToasts::show(caller->window(), AppLocalizations::of(caller).text(dataErased));
  co_return true;
}

// `retry` is taken by value so that it lives in the coroutine's frame until it is called after the
// last wait.
QCoro::Task<bool> offerWipeForOtherAccount(QWidget* context, std::function<QCoro::Task<void>()> retry) {
  QPointer<QWidget> caller = context;
  ProviderContainer& state = ProviderScope::of(context);
  QCoro::Task<bool> asking = confirmVo(context, VoConfirmTexts{wordsOf(cancel), wordsOf(eraseAndContinue),
                                                               wordsOf(otherAccountData), wordsOf(otherAccountBody)});
  const bool erase = co_await std::move(asking);
  if (!erase) co_return false;
  const std::shared_ptr<AccountService> account = state.read(accountProvider);
  QCoro::Task<void> resetting = resetDeviceInterface(state, true);
  co_await std::move(resetting);
  QCoro::Task<void> wiping = account->wipeDeviceData();
  co_await std::move(wiping);
  if (caller) VoToasts::show(caller->window(), AppLocalizations::of(caller).text(dataErased));
  // Runs even when the calling widget is gone. An exception from it leaves through this coroutine,
  // so true means that the retry finished without throwing.
  QCoro::Task<void> retrying = retry();
  co_await std::move(retrying);
  co_return true;
}

}  // namespace quorindal
