/*
 * Builds the account section of the settings and keeps it in step with the account. The
 * constructor makes three views once, a sign-in form, an email code view and a signed-in view, and
 * the account status decides which is visible. User actions go mostly to the controller; its
 * state, the providers and the language come back through refresh(), which sets texts, errors,
 * busy marks and handlers again from current values. The signed-in part has its own refresh, also
 * run as the minute changes, and its device rows are reused by id so that a press in progress
 * survives a new list.
 */
#include "ui/screens/account/account_section.h"

#include "api/recovery_actions.h"
#include "api/totp_actions.h"
#include "core/timestamp.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/account_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/wall_minute.h"
#include "ui/dev/demo_sign_in.h"
#include "ui/screens/account/account_icons.h"
#include "ui/screens/account/account_metrics.h"
#include "ui/screens/account/account_section_controller.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/google_sign_in_block.h"
#include "ui/screens/account/sign_out_dialogs.h"
#include "ui/screens/account/synced_ago_label.h"
#include "ui/screens/account/totp_dialogs.h"
#include "ui/screens/vault/recovery_screen.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/theme/vo.h"
#include "ui/util/country_flag.h"
#include "ui/util/enum_labels.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_segmented.h"
#include "ui/widgets/vo_switch.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace account_texts;

namespace {

VoTextField* field(const Text& label, const char* name, VoTextField::Options options) {
  options.label = QString();  // the label in the language in effect, once placed
  auto* made = followText(new VoTextField(options), label, &VoTextField::setLabel);
  made->setObjectName(name);
  return made;
}

// Shared by the second factor's code and the emailed code, so both take digits only and submit
// from the keyboard. Autofocus is set for both, though they sit in different views.
VoTextField::Options codeOptions(std::function<void(const QString&)> submit) {
  VoTextField::Options options;
  options.mono = true;
  options.autofocus = true;
  options.inputFormatters = digitsOnly();
  options.onSubmitted = std::move(submit);
  return options;
}

VoButton* button(const Text& label, const char* name, std::function<void()> onPressed, VoButtonVariant variant) {
  auto* made = followText(new VoButton(QString(), std::move(onPressed), variant), label, &VoButton::setLabel);
  made->setObjectName(name);
  return made;
}

QWidget* sectionTitle(const Text& text) {
  return followedText(text, [](const Vo& vo) { return vo.type.bodyStrong(); });
}

QHBoxLayout* row(int spacing = account::kRowGap) {
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  return line;
}

// The lines of a device: its name with "This device", and where and when it was last seen.
QString deviceDetails(const AppLocalizations& t, const AccountDevice& device) {
  QString details;
  const std::optional<QString> flag = countryFlag(device.lastCountry);
  if (flag) details += *flag + QLatin1Char(' ');
  if (device.lastCountry) details += *device.lastCountry;
  if (device.lastCountry && device.lastIp) details += QStringLiteral("  ·  ");
  if (device.lastIp) details += *device.lastIp;
  // The separator before the "seen" text is added only when something precedes it. A country and
  // an IP give "flag country · IP · seen", a country alone gives "flag country · seen", and a
  // device with neither shows just the "seen" text. A country without a flag is still named.
  if (device.lastCountry || device.lastIp) details += QStringLiteral("  ·  ");
  const std::optional<Timestamp> seenAt =
      device.lastSeenAt ? std::optional<Timestamp>(Timestamp::fromDateTime(*device.lastSeenAt)) : std::nullopt;
  return details + t.text(seen, {{"time", relativeTime(t, seenAt)}});
}

// A missing platform becomes a null string, matches neither name and gets the laptop, as does
// every platform other than these two.
VoIcon deviceIcon(const AccountDevice& device) {
  const QString platform = device.platform.value_or(QString());
  if (platform == QLatin1String("ios")) return accountIcon(AccountIcon::tablet);
  if (platform == QLatin1String("android")) return accountIcon(AccountIcon::phone);
  return accountIcon(AccountIcon::laptop);
}

}  // namespace

// The order matters. The controller and offersRecovery_ must exist before the views are built,
// because buildSignedIn() asks the controller for hasTotp() and buildForm() decides on the
// recovery link. The views must exist before anything is followed, because refresh() writes to
// widgets of all three. The providers are read from context, since this widget is still under
// construction.
AccountSection::AccountSection(QWidget* context, QWidget* parent) : QWidget(parent) {
  setObjectName("account-section");
  ProviderContainer& state = ProviderScope::of(context);
  account_ = state.read(accountProvider);
  now_ = state.read(wallMinuteProvider)->value();
  const std::shared_ptr<TotpActions> totp = state.read(totpActionsProvider);
  offersRecovery_ = state.read(recoveryActionsProvider) != nullptr;
  controller_ = new AccountSectionController(*account_, totp.get(), this);
  controller_->setDemoEntry(demo::demoSignIn(state));
  controller_->setWipeOffer(
      [this](std::function<QCoro::Task<void>()> retry) { return offerWipeForOtherAccount(this, std::move(retry)); });
  // The flag is the present state of the second factor, not the wanted one: when it is on, the
  // dialog that turns it off is shown, and otherwise the enrolment.
  controller_->setTotpDialog([this](bool enabled) -> QCoro::Task<bool> {
    QCoro::Task<bool> asking = enabled ? showTotpDisableDialog(this) : showTotpEnrolDialog(this);
    co_return co_await std::move(asking);
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(account::kSectionGap);
  auto* heading = row();
  heading->addWidget(sectionTitle(title));
  heading->addWidget(followWords(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }),
                                 wordsOf(optionalBadge), &VoText::setText));
  heading->addStretch();
  column->addLayout(heading);
  column->addWidget(wrappedText(intro, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  column->addWidget(wrappedText(serverNote, [](const Vo& vo) { return vo.type.small(); }));

  form_ = buildForm(context);
  awaiting_ = buildAwaiting();
  signedIn_ = buildSignedIn();
  column->addWidget(form_);
  column->addWidget(awaiting_);
  column->addWidget(signedIn_);

  follow(this, accountStatusProvider, [this](AccountStatus) { refresh(); });
  follow(this, syncStatusProvider, [this](SyncStatus) { refresh(); });
  follow(this, syncErrorCodeProvider, [this](const std::optional<QString>&) { refresh(); });
  // The minute is stored in every status, so that a later refresh() starts from a fresh time, but
  // widgets are touched only when signed in, where the relative times are shown.
  follow(this, wallMinuteProvider, [this](const Timestamp& now) {
    now_ = now;
    if (account_->status().value() == AccountStatus::signedIn) refreshSignedIn();
  });
  follow(this, controller_->state(), [this](const AccountSectionState&) { refresh(); });
  // The typed secrets are dropped from the fields once they have served, so they don't reappear
  // when the form is shown again after signing out. The email address stays.
  connect(controller_, &AccountSectionController::signedIn, this, [this] {
    password_->setText(QString());
    code_->setText(QString());
  });
  connect(controller_, &AccountSectionController::verified, this, [this] { password_->setText(QString()); });
  // Fills in the known address only when the field is empty, so text the user has already typed is
  // never replaced.
  const auto prepare = [this] {
    if (email_->text().isEmpty() && account_->email()) email_->setText(*account_->email());
  };
  connect(controller_, &AccountSectionController::prepareSignInAgain, this, prepare);
  // The signal reports only what happens after the connection. A section opened when the session
  // has already expired needs the address filled in here.
  if (account_->status().value() == AccountStatus::sessionExpired) prepare();
  connect(controller_, &AccountSectionController::totpToggled, this, [this](bool enabled) {
    // Makes the cached second-factor state be read again by whoever else uses this provider; the
    // section itself shows the controller's own value.
    ProviderScope::of(this).invalidate(totpEnabledProvider);
    VoToasts::show(window(), AppLocalizations::inEffect(this).text(enabled ? totpNowEnabled : totpNowDisabled));
  });
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

QWidget* AccountSection::buildForm(QWidget* context) {
  auto* form = new QWidget;
  form->setObjectName("account-form");
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, account::kBlockTop, 0, 0);
  column->setSpacing(account::kBlockGap);

  expiredBox_ = new QWidget;
  expiredBox_->setObjectName("account-session-expired");
  auto* expiredLine = new QHBoxLayout(expiredBox_);
  expiredLine->setContentsMargins(0, 0, 0, 0);
  expiredLine->addWidget(
      new VoIconView(accountIcon(AccountIcon::lock), account::kLineIcon, [](const Vo& vo) { return vo.colors.ink; }), 0,
      Qt::AlignTop);
  expiredLine->addWidget(framedNote(sessionExpired, false), 1);
  column->addWidget(expiredBox_);

  // The values are true for creating an account and false for signing in. The labels set below
  // must keep the same order, or each segment would switch to the opposite mode.
  mode_ = new VoSegmented<bool>({true, false}, true, {QString(), QString()},
                                [this](const bool& create) { controller_->setCreateMode(create); });
  mode_->setObjectName("account-mode");
  mode_->setFixedWidth(account::kModeWidth);
  followLanguage(mode_, [this](const AppLocalizations& t) {
    mode_->setLabels({t.text(createAccount), t.text(signIn)});
  });
  column->addWidget(mode_);
  derivationNote_ = wrappedText(derivationNote, [](const Vo& vo) { return vo.type.smallMuted(); });
  column->addWidget(derivationNote_);

  email_ = field(email, "account-email", {});
  column->addWidget(email_);
  VoTextField::Options passwordOptions;
  passwordOptions.obscure = true;
  passwordOptions.onSubmitted = [this](const QString&) { submit(); };
  password_ = field(masterPassword, "account-password", passwordOptions);
  column->addWidget(password_);
  code_ = field(sixDigitCode, "account-code", codeOptions([this](const QString&) { submit(); }));
  // Stays hidden until refresh() finds that the controller asks for a code while signing in.
  code_->hide();
  column->addWidget(code_);

  auto* actions = row(account::kFormActionsGap);
  // Its label follows the mode, in refresh().
  submit_ = new VoButton(QString(), [this] { submit(); });
  submit_->setObjectName("account-submit");
  actions->addWidget(submit_);
  // Without recovery actions the link is never made, so refresh() tests lost_ before using it.
  if (offersRecovery_) {
    lost_ = followText(new VoLinkButton(QString(), [this] { openRecovery(); }), lostPassword, &VoLinkButton::setLabel);
    lost_->setObjectName("account-lost-password");
    lost_->setMuted(true);
    actions->addWidget(lost_);
  }
  actions->addStretch();
  column->addLayout(actions);
  // Google may create the account with the master password already typed here.
  google_ = new GoogleSignInBlock(
      context, [this] { return password_->text(); },
      [this](bool on) {
        // While Google sign-in runs, refresh() takes the action from the submit button and the
        // recovery link and disables the three fields, so the two ways of signing in can't run
        // over each other.
        googleBusy_ = on;
        refresh();
      });
  column->addWidget(google_);
  return form;
}

// The keyboard and the Verify button both end in the controller's verify(). The keyboard path uses
// the text handed to the callback, the button reads the field when pressed. Leaving this view is
// not done here: the controller's work changes the account status, and refresh() then switches
// views.
QWidget* AccountSection::buildAwaiting() {
  auto* view = new QWidget;
  view->setObjectName("account-awaiting");
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, account::kBlockTop, 0, 0);
  column->setSpacing(account::kBlockGap);
  codeSentTo_ = new VoText(QString(), [](const Vo& vo) { return vo.type.body(); });
  codeSentTo_->setObjectName("account-code-sent-to");
  column->addWidget(codeSentTo_);
  emailCode_ =
      field(emailCode, "account-email-code", codeOptions([this](const QString& code) { controller_->verify(code); }));
  column->addWidget(emailCode_);
  auto* actions = row();
  verify_ = button(
      verify, "account-verify", [this] { controller_->verify(emailCode_->text()); }, VoButtonVariant::primary);
  actions->addWidget(verify_);
  actions->addWidget(button(
      resendCode, "account-resend", [this] { controller_->resend(); }, VoButtonVariant::ghost));
  actions->addStretch();
  actions->addWidget(button(
      cancel, "account-verify-cancel", [this] { controller_->cancelVerification(); }, VoButtonVariant::ghost));
  column->addLayout(actions);
  return view;
}

// Lays out the view with many texts and handlers still empty; refreshSignedIn() supplies them, so
// a new widget that shows changing state needs a line there too. The order of the calls here is
// the order on screen.
QWidget* AccountSection::buildSignedIn() {
  auto* view = new QWidget;
  view->setObjectName("account-signed-in");
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, account::kBlockTop, 0, 0);
  column->setSpacing(account::kBlockGap);
  // Read once while building, so the button sizes don't follow a later change between touch and
  // pointer use.
  const bool small = !Vo::of(this).touch();

  auto* who = row();
  signedInAs_ = new VoText(QString(), [](const Vo& vo) { return vo.type.body(); });
  signedInAs_->setObjectName("account-signed-in-as");
  who->addWidget(signedInAs_, 1);
  auto* signOutButton = button(
      signOut, "account-sign-out", [this] { confirmSignOut(this); }, VoButtonVariant::secondary);
  signOutButton->setSmall(small);
  who->addWidget(signOutButton);
  column->addLayout(who);

  auto* sync = row();
  syncIcon_ = new VoIconView(VoGlyph::check, account::kLineIcon, [](const Vo& vo) { return vo.colors.inkMuted; });
  sync->addWidget(syncIcon_);
  syncState_ = new VoText(QString(), [](const Vo& vo) { return vo.type.body(); });
  syncState_->setObjectName("account-sync-state");
  sync->addWidget(syncState_, 1);
  syncNow_ = button(
      syncNow, "account-sync-now", [this] { controller_->syncNow(); }, VoButtonVariant::secondary);
  syncNow_->setIcon(accountIcon(AccountIcon::sync));
  syncNow_->setSmall(small);
  sync->addWidget(syncNow_);
  column->addLayout(sync);

  // The whole block is left out when the controller has no second-factor support.
  // refreshSignedIn() tests totpBlock_ before touching the icon, state text, button or note made
  // here.
  if (controller_->hasTotp()) {
    column->addWidget(hairline());
    totpBlock_ = new QWidget;
    totpBlock_->setObjectName("account-totp");
    auto* totp = new QVBoxLayout(totpBlock_);
    totp->setContentsMargins(0, 0, 0, 0);
    totp->setSpacing(account::kTotpGap);
    totp->addWidget(sectionTitle(totpTitle));
    totp->addWidget(wrappedText(totpNote, [](const Vo& vo) { return vo.type.smallMuted(); }));
    auto* stateRow = row();
    totpIcon_ = new VoIconView(accountIcon(AccountIcon::shield), account::kLineIcon,
                               [](const Vo& vo) { return vo.colors.ink; });
    stateRow->addWidget(totpIcon_);
    totpState_ = new VoText(QString(), [](const Vo& vo) { return vo.type.body(); });
    totpState_->setObjectName("account-totp-state");
    stateRow->addWidget(totpState_, 1);
    // Made bare because its label, look and action all depend on state: it turns the factor on,
    // turns it off or retries a failed load.
    totpButton_ = new VoButton;
    totpButton_->setObjectName("account-totp-toggle");
    totpButton_->setSmall(small);
    stateRow->addWidget(totpButton_);
    totp->addLayout(stateRow);
    totpOfflineNote_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
    totp->addWidget(totpOfflineNote_);
    column->addWidget(totpBlock_);
  }

  column->addWidget(hairline());
  column->addWidget(sectionTitle(notifications));
  column->addWidget(wrappedText(securityAlerts, [](const Vo& vo) { return vo.type.smallMuted(); }));
  productUpdates_ = new VoSwitch(false, {}, QString(), QString());
  productUpdates_->setObjectName("account-product-updates");
  followLanguage(productUpdates_, [this](const AppLocalizations& t) {
    productUpdates_->setTexts(t.text(productNews), t.text(productNewsNote));
  });
  column->addWidget(productUpdates_);

  column->addWidget(hairline());
  column->addWidget(sectionTitle(devices));
  // Starts empty and is filled by refreshDevices(), which casts this widget's layout to
  // QVBoxLayout, so the layout type must stay the same in both places.
  devices_ = new QWidget;
  devices_->setObjectName("account-devices");
  auto* deviceColumn = new QVBoxLayout(devices_);
  deviceColumn->setContentsMargins(0, 0, 0, 0);
  deviceColumn->setSpacing(account::kDevicesGap);
  column->addWidget(devices_);

  column->addSpacing(account::kDangerAbove);
  auto* danger = new QWidget;
  auto* dangerColumn = new QVBoxLayout(danger);
  dangerColumn->setContentsMargins(0, 0, 0, 0);
  dangerColumn->setSpacing(account::kDangerGap);
  dangerColumn->addWidget(framedNote(deleteNote, true));
  delete_ = button(
      account_texts::deleteAccount, "account-delete", [this] { confirmDeletion(); }, VoButtonVariant::danger);
  delete_->setSmall(small);
  auto* deleteRow = row();
  deleteRow->addWidget(delete_);
  deleteRow->addStretch();
  dangerColumn->addLayout(deleteRow);
  column->addWidget(danger);
  signedInError_ = errorText();
  signedInError_->setObjectName("account-error");
  column->addWidget(signedInError_);
  return view;
}

// Derives everything from the current status and controller state and remembers nothing about what
// changed. It can therefore be called from any notification, in any order and repeatedly, with the
// same result.
void AccountSection::refresh() {
  const AccountStatus status = account_->status().value();
  const AccountSectionState& s = controller_->current();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const bool expired = status == AccountStatus::sessionExpired;
  form_->setVisible(status == AccountStatus::signedOut || expired);
  awaiting_->setVisible(status == AccountStatus::awaitingEmailVerification);
  signedIn_->setVisible(status == AccountStatus::signedIn);

  // The forms.
  const bool create = s.createMode && !expired;
  const QString error = s.error ? accountMessage(t, *s.error) : QString();
  expiredBox_->setVisible(expired);
  mode_->setVisible(!expired);
  mode_->setValue(create);
  derivationNote_->setVisible(create);
  // The form has one error but two places for it. With the code field visible, the error goes
  // under the code and the password's is cleared; otherwise it goes under the password. In create
  // mode with needsCode still set, codeShown is false, so the error lands under the password and
  // not on a hidden field.
  const bool codeShown = !create && s.needsCode;
  code_->setVisible(codeShown);
  password_->setError(codeShown || error.isEmpty() ? std::nullopt : std::optional<QString>(error));
  code_->setError(codeShown && !error.isEmpty() ? std::optional<QString>(error) : std::nullopt);
  submit_->setLabel(t.text(create ? createAccount : signIn));
  submit_->setBusy(s.busy);
  const bool formBusy = s.busy || googleBusy_;
  // An empty function leaves the button without an action during Google sign-in. The controller's
  // own work is shown by setBusy() instead, so the handler stays in place then.
  submit_->setOnPressed(googleBusy_ ? std::function<void()>() : [this] { submit(); });
  for (VoTextField* input : {email_, password_, code_}) input->setEnabled(!googleBusy_);
  // The other half of the mutual lock: the Google block is held back while the controller is
  // working.
  google_->setHostEnabled(!s.busy);
  if (lost_) {
    lost_->setVisible(!create);
    lost_->setOnPressed(formBusy ? std::function<void()>() : [this] { openRecovery(); });
  }
  codeSentTo_->setText(t.text(codeSentTo, {{"email", account_->email().value_or(QString())}}));
  // The controller keeps a single error for all views, so the status decides whether it concerns
  // this field.
  emailCode_->setError(status == AccountStatus::awaitingEmailVerification && !error.isEmpty()
                           ? std::optional<QString>(error)
                           : std::nullopt);
  verify_->setBusy(s.busy);

  if (status == AccountStatus::signedIn) {
    // Runs on every refresh() in this status, not just when the view first appears, so the
    // controller's method must tolerate repeated calls.
    controller_->signedInViewShown();
    refreshSignedIn();
  }
}

// Passes on the address already typed so it need not be entered again. Surrounding spaces are cut,
// and a field with nothing but spaces counts as no address.
void AccountSection::openRecovery() {
  const QString email = email_->text().trimmed();
  showVaultRecovery(this, email.isEmpty() ? std::nullopt : std::optional<QString>(email), RecoveryMode::account);
}

// Called from refresh() and, when signed in, straight from the minute's change. That second path
// skips the status and form work, so nothing here may rely on refresh() having just run.
void AccountSection::refreshSignedIn() {
  const AccountSectionState& s = controller_->current();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  const SyncStatus sync = account_->syncStatus().value();
  signedInAs_->setText(t.text(signedInAs, {{"email", account_->email().value_or(QString())}}));
  QString syncText;
  switch (sync) {
    case SyncStatus::disabled:
      syncText = t.text(syncDisabled);
      break;
    case SyncStatus::idle:
      // This is the one state whose text ages, which is why now_ has to be kept current.
      syncText = syncedAgoLabel(t, account_->lastSyncedAt(), now_);
      break;
    case SyncStatus::syncing:
      syncText = t.text(syncing);
      break;
    case SyncStatus::offline:
      syncText = t.text(offline);
      break;
    case SyncStatus::error:
      syncText = syncErrorLabel(t, account_->syncErrorCode().value());
      break;
  }
  syncState_->setText(syncText);
  syncIcon_->setIcon(sync == SyncStatus::error ? VoIcon(VoGlyph::error) : VoIcon(VoGlyph::check));
  syncNow_->setOnPressed(sync == SyncStatus::syncing ? std::function<void()>() : [this] { controller_->syncNow(); });

  if (totpBlock_) {
    const bool isOffline = sync == SyncStatus::offline;
    totpIcon_->setIcon(accountIcon(s.totpEnabled.value_or(false) ? AccountIcon::shieldCheck : AccountIcon::shield));
    QString stateText;
    // An empty totpEnabled means the state is not known yet, which differs from false. Empty while
    // online with no failure shows the "syncing" text and no button; empty after a failed load
    // shows "unknown" with Retry; empty and offline without a failure shows "unknown" and no
    // button. A known value is tested first, so it wins over a failed load.
    if (s.totpEnabled) {
      stateText = t.text(*s.totpEnabled ? totpEnabled : totpDisabled);
    } else {
      stateText = t.text(isOffline || s.totpLoadFailed ? stateUnknown : syncing);
    }
    totpState_->setText(stateText);
    if (s.totpEnabled) {
      totpButton_->show();
      totpButton_->setLabel(t.text(*s.totpEnabled ? disable : enable));
      totpButton_->setVariant(*s.totpEnabled ? VoButtonVariant::secondary : VoButtonVariant::primary);
      // Offline, the button stays visible but has no action, and the note below gives the reason.
      totpButton_->setOnPressed(isOffline || s.busy ? std::function<void()>() : [this] { controller_->toggleTotp(); });
    } else if (s.totpLoadFailed) {
      totpButton_->show();
      totpButton_->setLabel(t.text(retry));
      totpButton_->setVariant(VoButtonVariant::secondary);
      totpButton_->setOnPressed(isOffline ? std::function<void()>() : [this] { controller_->loadTotp(); });
    } else {
      totpButton_->hide();
    }
    totpOfflineNote_->setText(t.text(networkUnavailable));
    totpOfflineNote_->setVisible(isOffline);
  }

  // Until the preference is loaded the switch shows off but has no handler, so that placeholder
  // can't be sent to the controller as the user's choice.
  productUpdates_->setValue(s.productUpdates.value_or(false));
  productUpdates_->setOnChanged(s.productUpdates ? [this](bool on) { controller_->setProductUpdates(on); }
                                                 : std::function<void(bool)>());
  delete_->setOnPressed(s.busy ? std::function<void()>() : [this] { confirmDeletion(); });
  showError(signedInError_, s.error ? accountMessage(t, *s.error) : QString());
  refreshDevices();
}

void AccountSection::refreshDevices() {
  const QList<AccountDevice>& list = controller_->current().devices;
  // Also reached on each minute's change, when the list is usually unchanged, so the layout is
  // left alone and only the texts are renewed.
  if (devicesShown_ && list == shownDevices_) {
    // The same devices, told again: their "seen" times age, and the language may have changed.
    for (const AccountDevice& device : list) {
      if (QWidget* row = deviceRows_.value(device.id)) tellDevice(row, device);
    }
    return;
  }
  // A device listed again keeps its row, its texts told anew: a Revoke held while the list
  // comes again is still there to be let go. Only becoming or ceasing to be this device (the
  // Revoke comes or goes) makes the row anew.
  QHash<QString, const AccountDevice*> before;
  // Holds pointers into shownDevices_, so that list must not be changed until the loop below is
  // done. This is why it is replaced at the very end.
  for (const AccountDevice& device : shownDevices_) before.insert(device.id, &device);
  QHash<QString, QWidget*> rows;
  QList<QWidget*> order;
  for (const AccountDevice& device : list) {
    if (rows.contains(device.id)) continue;  // listed twice: shown once
    // Taking a row out of deviceRows_ marks it as still wanted; what remains after the loop
    // belongs to devices no longer listed. With A and B shown and B and C arriving, B's row is
    // taken and retold, C's is made, and A's is left over to be deleted.
    QWidget* row = deviceRows_.take(device.id);
    const AccountDevice* was = before.value(device.id);
    if (row && (!was || was->current != device.current)) {
      delete row;
      row = nullptr;
    }
    if (row) {
      tellDevice(row, device);
    } else {
      row = deviceRow(device);
    }
    rows.insert(device.id, row);
    order << row;
  }
  qDeleteAll(deviceRows_);
  // Deleting the layout items does not delete the row widgets, which stay children of devices_.
  // Adding them again puts kept and new rows in the order of the list.
  auto* column = static_cast<QVBoxLayout*>(devices_->layout());
  while (QLayoutItem* item = column->takeAt(0)) delete item;
  for (QWidget* row : order) column->addWidget(row);
  deviceRows_ = std::move(rows);
  devicesShown_ = true;
  shownDevices_ = list;
}

// Finds the parts by the object names deviceRow() gives them, so the two must agree on prefix and
// id; a part that isn't found is skipped. The "This device" mark and the Revoke button need
// nothing here: their words follow the language, and a change of the current flag rebuilds the
// row.
void AccountSection::tellDevice(QWidget* row, const AccountDevice& device) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  if (auto* icon = row->findChild<VoIconView*>("device-icon-" + device.id)) icon->setIcon(deviceIcon(device));
  if (auto* name = row->findChild<VoText*>("device-name-" + device.id)) name->setText(device.name.value_or(QString()));
  if (auto* details = row->findChild<VoText*>("device-details-" + device.id)) {
    details->setText(deviceDetails(t, device));
  }
}

QWidget* AccountSection::deviceRow(const AccountDevice& device) {
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  auto* entry = new QWidget;
  entry->setObjectName("device-" + device.id);
  auto* line = new QHBoxLayout(entry);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(account::kDeviceGap);
  auto* icon =
      new VoIconView(deviceIcon(device), account::kDeviceIcon, [](const Vo& vo) { return vo.colors.inkMuted; });
  icon->setObjectName("device-icon-" + device.id);
  line->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(account::kDeviceLineGap);
  auto* nameLine = row(account::kDeviceNameGap);
  auto* name = new VoText(device.name.value_or(QString()), [](const Vo& vo) { return vo.type.body(); });
  name->setObjectName("device-name-" + device.id);
  nameLine->addWidget(name);
  if (device.current) {
    nameLine->addWidget(followWords(new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); }),
                                    wordsOf(thisDevice), &VoText::setText));
  }
  nameLine->addStretch();
  texts->addLayout(nameLine);
  auto* details = new VoText(deviceDetails(t, device), [](const Vo& vo) { return vo.type.smallMuted(); });
  details->setObjectName("device-details-" + device.id);
  texts->addWidget(details);
  line->addLayout(texts, 1);
  // The slot keeps its fixed width even when it is empty, so the texts of this device's row get
  // the same room as those of rows with a button.
  auto* slot = new QWidget;
  slot->setFixedWidth(account::kDeviceActionWidth);
  auto* slotLine = new QHBoxLayout(slot);
  slotLine->setContentsMargins(0, 0, 0, 0);
  if (!device.current) {
    // Copied because the reference points into a list that may be replaced long before the button
    // is pressed.
    const QString id = device.id;
    auto* revokeButton = followText(new VoButton(
                                        QString(), [this, id] { controller_->revoke(id); }, VoButtonVariant::danger),
                                    revoke, &VoButton::setLabel);
    revokeButton->setObjectName("device-revoke-" + device.id);
    revokeButton->setSmall(true);
    slotLine->addWidget(revokeButton, 0, Qt::AlignRight);
  }
  line->addWidget(slot);
  return entry;
}

// Tests googleBusy_ itself because the fields' keyboard submit calls it directly, without passing
// through the button's handler. The code is handed over even when its field is hidden; choosing
// what to use is left to the controller.
void AccountSection::submit() {
  if (googleBusy_) return;
  controller_->submit(email_->text(), password_->text(), code_->text());
}

// Starts a coroutine and returns at once. The lambda captures nothing and takes the section as a
// parameter, because parameters are kept in the coroutine's frame, while captures would die with
// the temporary lambda at the end of this statement.
void AccountSection::confirmDeletion() {
  // The dialog answers with the typed password, or none when cancelled.
  [](AccountSection* self) -> QCoro::Task<void> {
    // The section can be destroyed while the dialog is open or the deletion is running, so the
    // guard is asked after each wait before self is used again.
    const LifetimeGuard guard = self->life_.guard();
    VoDialogOptions options;
    options.maxWidth = account::kDeleteDialogWidth;
    // Shared between the field's callback and this coroutine, so the password can still be read
    // once the dialog and its field are gone.
    auto typed = std::make_shared<QString>();
    QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
        self,
        [typed](VoModalRoute& route) {
          auto* content = new QWidget;
          content->setObjectName("account-delete-dialog");
          auto* column = new QVBoxLayout(content);
          column->setContentsMargins(account::kDialogPadding, account::kDialogPadding, account::kDialogPadding,
                                     account::kDialogPadding);
          column->setSpacing(account::kDialogGap);
          column->addWidget(wrappedText(account_texts::deleteAccount, [](const Vo& vo) { return vo.type.heading(); }));
          column->addWidget(wrappedText(deleteNote, [](const Vo& vo) { return vo.type.body(); }));
          VoTextField::Options options;
          options.obscure = true;
          options.autofocus = true;
          options.onChanged = [typed](const QString& text) { *typed = text; };
          column->addWidget(field(deletePasswordLabel, "account-delete-password", options));
          VoModalRoute* r = &route;
          auto* no = button(
              cancel, "account-delete-cancel", [r] { r->pop(false); }, VoButtonVariant::ghost);
          auto* yes = button(
              account_texts::deleteAccount, "account-delete-confirm", [r] { r->pop(true); }, VoButtonVariant::danger);
          column->addLayout(rightAlignedRow({no, yes}));
          return content;
        },
        options);
    const std::optional<bool> confirmed = co_await std::move(asking);
    // Closing the dialog without an answer gives no value and counts as a cancel, just like the
    // explicit false.
    if (!confirmed.value_or(false) || guard.gone()) co_return;
    QCoro::Task<bool> deleting = self->controller_->deleteAccount(*typed);
    const bool deleted = co_await std::move(deleting);
    // The result is tested along with the guard, so a failed deletion shows no toast. The window
    // is looked up only now, when the section is known to exist still.
    if (deleted && !guard.gone()) VoToasts::show(self->window(), AppLocalizations::of(self).text(noAccount));
  }(this);
}

}  // namespace quorindal
