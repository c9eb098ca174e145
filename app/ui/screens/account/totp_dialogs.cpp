/*
 * Builds the dialogs that turn two-factor authentication on and off, and the coroutines that show
 * them and turn a missing answer into false. Each dialog owns a controller: fields and buttons
 * call it, it changes its state, and `refresh` writes that state back into the widgets. The
 * enrolment dialog creates its three steps up front and shows one at a time. It can be left early
 * until the recovery codes appear; from then on Done is the way out.
 */
#include "ui/screens/account/totp_dialogs.h"

#include "api/totp_actions.h"
#include "l10n/app_localizations.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/account_metrics.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/totp_controllers.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_radius.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_clipboard.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_flow_layout.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_modal_route.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_qr_code.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

namespace {

// The code in a thin frame of the line colour with the controls' corners.
class QrFrame : public QWidget {
 public:
  // The margins equal the border's width, so the code does not cover the line that paintEvent
  // draws. The fixed size policy keeps the layout from stretching the frame away from the code.
  explicit QrFrame(QWidget* code) {
    setObjectName("totp-enrol-qr-frame");
    auto* layout = new QVBoxLayout(this);
    const int border = account::kQrFrameBorder;
    layout->setContentsMargins(border, border, border, border);
    layout->addWidget(code);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    voDrawBox(painter, QRectF(rect()), VoRadius::control, QColor(), Vo::of(this).colors.line, account::kQrFrameBorder);
  }
};

}  // namespace

using namespace account_texts;

namespace {

// The label starts empty because followText supplies it through setLabel. `options` is a copy, so
// clearing the label here does not reach the caller.
VoTextField* dialogField(const Text& label, const char* name, VoTextField::Options options) {
  options.label = QString();
  auto* made = followText(new VoTextField(options), label, &VoTextField::setLabel);
  made->setObjectName(name);
  return made;
}

VoTextField::Options passwordOptions(std::function<void(const QString&)> submit) {
  VoTextField::Options options;
  options.obscure = true;
  options.pasteable = true;
  options.autofocus = true;
  options.onSubmitted = std::move(submit);
  return options;
}

// `focus` is a parameter because in the disable dialog the password field comes first and already
// asks for the focus.
VoTextField::Options codeOptions(std::function<void(const QString&)> submit, bool focus) {
  VoTextField::Options options;
  options.mono = true;
  options.pasteable = true;
  options.autofocus = focus;
  options.inputFormatters = digitsOnly();
  options.onSubmitted = std::move(submit);
  return options;
}

VoButton* dialogButton(const Text& label, const char* name, std::function<void()> onPressed, VoButtonVariant variant) {
  auto* made = followText(new VoButton(QString(), std::move(onPressed), variant), label, &VoButton::setLabel);
  made->setObjectName(name);
  return made;
}

// No margins, since the dialog's outer column already adds the padding around every step.
QVBoxLayout* stepColumn(QWidget* step) {
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(account::kDialogGap);
  return column;
}

// No failure gives no words, which is how a refresh clears a field's earlier error. The words are
// looked up on each call, so a refresh after a change of language rewords an error still showing.
std::optional<QString> errorWords(const QWidget* widget, const std::optional<AccountFailure>& failure) {
  if (!failure) return std::nullopt;
  return totpMessage(AppLocalizations::inEffect(widget), *failure);
}

}  // namespace

TotpEnrolDialog::TotpEnrolDialog(QWidget* context, VoModalRoute& route, QWidget* parent)
    : QWidget(parent), context_(context), route_(route) {
  setObjectName("totp-enrol-dialog");
  // The controller made from these actions is a child of the dialog. Destroying the dialog during
  // a request therefore ends the controller's lifetime, and the waiting coroutine stops at its
  // guard.
  const std::shared_ptr<TotpActions> totp = ProviderScope::of(context).read(totpActionsProvider);
  // The actions live as long as the engine's bundle, which outlives every dialog.
  controller_ = new TotpEnrolController(totp.get(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(account::kDialogPadding, account::kDialogPadding, account::kDialogPadding,
                             account::kDialogPadding);
  column->setSpacing(account::kDialogGap);
  title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.heading(); });
  column->addWidget(title_);
  VoModalRoute* r = &route;

  passwordStep_ = new QWidget;
  passwordStep_->setObjectName("totp-enrol-password-step");
  QVBoxLayout* password = stepColumn(passwordStep_);
  password->addWidget(wrappedText(enrolPasswordText, [](const Vo& vo) { return vo.type.body(); }));
  // Enter and the Continue button reach the same method, whose busy check absorbs a double
  // submission. The returned task is not awaited here: the outcome arrives through the
  // controller's state.
  password_ = dialogField(masterPassword, "totp-enrol-password",
                          passwordOptions([this](const QString& text) { controller_->submitPassword(text); }));
  password->addWidget(password_);
  passwordCancel_ = dialogButton(
      cancel, "totp-enrol-cancel", [r] { r->pop(false); }, VoButtonVariant::ghost);
  continue_ = dialogButton(
      continueLabel, "totp-enrol-continue", [this] { controller_->submitPassword(password_->text()); },
      VoButtonVariant::primary);
  password->addLayout(rightAlignedRow({passwordCancel_, continue_}));
  column->addWidget(passwordStep_);

  scanStep_ = new QWidget;
  scanStep_->setObjectName("totp-enrol-scan-step");
  scanStep_->hide();
  QVBoxLayout* scan = stepColumn(scanStep_);
  scan->addWidget(wrappedText(scanText, [](const Vo& vo) { return vo.type.body(); }));
  auto* codeAndSecret = new QHBoxLayout;
  codeAndSecret->setSpacing(account::kQrGap);
  qr_ = new VoQrCode(QString(), account::kQrSide);
  qr_->setObjectName("totp-enrol-qr");
  // The inner radius is the frame's radius less its border, so the corners of the code run
  // parallel to those of the frame.
  qr_->setClipRadius(VoRadius::control - account::kQrFrameBorder);
  followLanguage(qr_, [this](const AppLocalizations& t) { qr_->setAccessibleName(t.text(otpauthLink)); });
  codeAndSecret->addWidget(new QrFrame(qr_), 0, Qt::AlignTop);
  auto* secretColumn = new QVBoxLayout;
  secretColumn->setSpacing(account::kSecretGap);
  secretColumn->addWidget(followedText(secretLabel, [](const Vo& vo) { return vo.type.smallMuted(); }));
  secret_ = new VoText(QString(), [](const Vo& vo) { return vo.type.mono(); });
  secret_->setObjectName("totp-enrol-secret");
  voWrapping(secret_);
  secretColumn->addWidget(secret_);
  auto* copies = new VoFlowLayout(nullptr, account::kCopyButtonGap);
  // Copies the secret from the state, not the label's text, which has blanks between its groups.
  auto* copySecret = dialogButton(
      copy, "totp-enrol-copy-secret", [this] { copyForAWhile(controller_->current().secret); },
      VoButtonVariant::secondary);
  copySecret->setIcon(VoGlyph::copy);
  copySecret->setSmall(true);
  auto* copyLink = dialogButton(
      otpauthLink, "totp-enrol-copy-link", [this] { copyForAWhile(controller_->current().otpauthUrl); },
      VoButtonVariant::secondary);
  copyLink->setSmall(true);
  otpauthButton_ = copyLink;
  copies->addWidget(copySecret);
  copies->addWidget(copyLink);
  secretColumn->addLayout(copies);
  secretColumn->addStretch();
  codeAndSecret->addLayout(secretColumn, 1);
  scan->addLayout(codeAndSecret);
  code_ = dialogField(sixDigitCode, "totp-enrol-code",
                      codeOptions([this](const QString& text) { controller_->submitCode(text); }, true));
  scan->addWidget(code_);
  scanCancel_ = dialogButton(
      cancel, "totp-enrol-scan-cancel", [r] { r->pop(false); }, VoButtonVariant::ghost);
  verify_ = dialogButton(
      verify, "totp-enrol-verify", [this] { controller_->submitCode(code_->text()); }, VoButtonVariant::primary);
  scan->addLayout(rightAlignedRow({scanCancel_, verify_}));
  column->addWidget(scanStep_);

  codesStep_ = new QWidget;
  codesStep_->setObjectName("totp-enrol-codes-step");
  codesStep_->hide();
  QVBoxLayout* codes = stepColumn(codesStep_);
  codes->addWidget(wrappedText(codesText, [](const Vo& vo) { return vo.type.body(); }));
  codes_ = new QWidget;
  codes_->setObjectName("totp-enrol-codes");
  // Installed empty, with `codes_` as its owner; refresh fills it once the recovery codes are
  // known.
  new VoFlowLayout(codes_, account::kRecoveryCodeGap);
  codes->addWidget(codes_);
  // One code to a line, without the numbers that the cells on screen carry.
  auto* copyAllButton = dialogButton(
      copyAll, "totp-enrol-copy-all", [this] { copyForAWhile(controller_->current().codes.join(QLatin1Char('\n'))); },
      VoButtonVariant::secondary);
  copyAllButton->setIcon(VoGlyph::copy);
  copyAllButton->setSmall(true);
  auto* copyRow = new QHBoxLayout;
  copyRow->addWidget(copyAllButton);
  copyRow->addStretch();
  codes->addLayout(copyRow);
  saved_ = followText(new VoCheckbox(
                          false, [this](bool on) { controller_->setCodesSaved(on); }, QString()),
                      codesSaved, &VoCheckbox::setLabel);
  saved_->setObjectName("totp-enrol-saved");
  codes->addWidget(saved_);
  done_ = dialogButton(
      done, "totp-enrol-done", [r] { r->pop(true); }, VoButtonVariant::primary);
  codes->addLayout(rightAlignedRow({done_}));
  column->addWidget(codesStep_);

  // Changes of state and of language both end in refresh, which therefore has to bear being run
  // repeatedly for the same step.
  follow(this, controller_->state(), [this](const TotpEnrolState&) { refresh(); });
  retellInEachLanguage(this, [this] { refresh(); });
  // The route itself never closes on Escape or a click outside: this dialog does, until the
  // recovery codes show.
  route.installEventFilter(this);
}

// Returning true consumes the event, false lets it go its usual way. At the codes step nothing
// closes the dialog from here: the server has already accepted the code, and leaving would take
// the recovery codes off the screen before the user has kept them.
bool TotpEnrolDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &route_ || controller_->current().step == TotpEnrolStep::codes) return false;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    route_.pop(false);
    return true;
  }
  // The page's geometry is in its parent's coordinates and the click's position in the route's, so
  // the comparison holds while the page is a direct child of the route. Without a page the click
  // is ignored.
  if (event->type() == QEvent::MouseButtonPress && route_.page() &&
      !route_.page()->geometry().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
    route_.pop(false);
    return true;
  }
  return false;
}

void TotpEnrolDialog::refresh() {
  const TotpEnrolState& s = controller_->current();
  const AppLocalizations& t = AppLocalizations::inEffect(this);
  title_->setText(t.text(s.step == TotpEnrolStep::codes ? codesTitle : enrolTitle));
  // Must be read before the visibility changes below, or the move from password to scan could no
  // longer be noticed. isVisibleTo answers relative to this dialog, so it also works while the
  // dialog itself is not yet on screen.
  const bool wasPassword = passwordStep_->isVisibleTo(this);
  passwordStep_->setVisible(s.step == TotpEnrolStep::password);
  scanStep_->setVisible(s.step == TotpEnrolStep::scan);
  codesStep_->setVisible(s.step == TotpEnrolStep::codes);
  // The state has one error for all steps; it goes to the field of the step now showing.
  const std::optional<QString> error = errorWords(this, s.error);
  if (s.step == TotpEnrolStep::password) {
    password_->setError(error);
    password_->setEnabled(!s.busy);
    passwordCancel_->setEnabled(!s.busy);
    continue_->setBusy(s.busy);
  } else if (s.step == TotpEnrolStep::scan) {
    // True only in the refresh that enters the scan step. The master password is then cleared from
    // its field and the focus moves to the code; later refreshes, for busy or an error, leave the
    // typed code and the focus alone.
    if (wasPassword) {
      password_->setText(QString());
      code_->editor()->setFocus();
    }
    qr_->setData(s.otpauthUrl);
    secret_->setText(groupedSecret(s.secret));
    otpauthButton_->setToolTip(s.otpauthUrl);
    code_->setError(error);
    code_->setEnabled(!s.busy);
    scanCancel_->setEnabled(!s.busy);
    verify_->setBusy(s.busy);
  } else {
    auto* flow = static_cast<VoFlowLayout*>(codes_->layout());
    // The cells are built once. With ten codes the first pass finds 0 against 10 and adds them;
    // the next, for instance after ticking the box, finds 10 against 10 and adds none. The cast
    // above relies on the constructor having installed a VoFlowLayout.
    if (flow->count() != s.codes.size()) {
      for (int i = 0; i < s.codes.size(); ++i) {
        auto* cell = new VoText(numberedCode(i, s.codes[i]), [](const Vo& vo) { return vo.type.mono(); });
        cell->setObjectName(QStringLiteral("totp-code-%1").arg(i + 1));
        cell->setFixedWidth(account::kRecoveryCodeWidth);
        flow->addWidget(cell);
      }
    }
    saved_->setValue(s.codesSaved);
    // Until the box is ticked the button holds an empty function in place of its handler, so
    // pressing Done cannot close the dialog.
    done_->setOnPressed(s.codesSaved ? std::function<void()>([this] { route_.pop(true); }) : std::function<void()>());
  }
  // Another step or an error line changes the height the dialog needs, so the route is asked to
  // lay out again after each refresh.
  route_.relayout();
}

// The secret, the link and the recovery codes are all copied through here, so each gets the timed
// clearing and the toast that tells of it.
void TotpEnrolDialog::copyForAWhile(const QString& text) {
  voCopyText(text);
  voClearClipboardLater(*ProviderScope::of(context_).read(clockProvider), text);
  VoToasts::show(window(), AppLocalizations::inEffect(this).text(copiedCleared));
}

TotpDisableDialog::TotpDisableDialog(QWidget* context, VoModalRoute& route, QWidget* parent) : QWidget(parent) {
  setObjectName("totp-disable-dialog");
  const std::shared_ptr<TotpActions> totp = ProviderScope::of(context).read(totpActionsProvider);
  controller_ = new TotpDisableController(totp.get(), this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(account::kDialogPadding, account::kDialogPadding, account::kDialogPadding,
                             account::kDialogPadding);
  column->setSpacing(account::kDialogGap);
  column->addWidget(wrappedText(disableTitle, [](const Vo& vo) { return vo.type.heading(); }));
  column->addWidget(wrappedText(disableText, [](const Vo& vo) { return vo.type.body(); }));
  // Reads both fields when it runs, not when it is made, so it may be defined before they exist.
  // The code field's Enter and the confirm button share it.
  const auto run = [this] { controller_->disable(code_->text(), password_->text()); };
  // No submit handler here: the code is still to be typed below, and Enter in that field sends
  // both.
  password_ = dialogField(masterPassword, "totp-disable-password", passwordOptions({}));
  column->addWidget(password_);
  code_ = dialogField(sixDigitCode, "totp-disable-code", codeOptions([run](const QString&) { run(); }, false));
  column->addWidget(code_);
  VoModalRoute* r = &route;
  cancel_ = dialogButton(
      cancel, "totp-disable-cancel", [r] { r->pop(false); }, VoButtonVariant::ghost);
  disable_ = dialogButton(disable, "totp-disable-confirm", run, VoButtonVariant::danger);
  column->addLayout(rightAlignedRow({cancel_, disable_}));
  // Success arrives as a signal, not as state. With `this` as the context object, the connection
  // ends with the dialog.
  connect(controller_, &TotpDisableController::disabled, this, [r] { r->pop(true); });
  follow(this, controller_->state(), [this](const TotpDisableState&) { refresh(); });
  retellInEachLanguage(this, [this] { refresh(); });
}

// Both errors are written each time, so one left from the last attempt disappears when a new
// request resets it. After a success the fields stay disabled, since `busy` is not cleared before
// the route closes.
void TotpDisableDialog::refresh() {
  const TotpDisableState& s = controller_->current();
  password_->setError(errorWords(this, s.passwordError));
  code_->setError(errorWords(this, s.codeError));
  password_->setEnabled(!s.busy);
  code_->setEnabled(!s.busy);
  cancel_->setEnabled(!s.busy);
  disable_->setBusy(s.busy);
}

QCoro::Task<bool> showTotpEnrolDialog(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = account::kTotpEnrolDialogWidth;
  options.dismissible = false;  // the dialog says when (eventFilter)
  QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
      context, [context](VoModalRoute& route) { return new TotpEnrolDialog(context, route); }, options);
  const std::optional<bool> answer = co_await std::move(asking);
  // Only Done pops true, so a dialog closed in any other way, or without an answer, counts as not
  // enrolled.
  co_return answer.value_or(false);
}

QCoro::Task<bool> showTotpDisableDialog(QWidget* context) {
  VoDialogOptions options;
  options.maxWidth = account::kTotpDisableDialogWidth;
  // `dismissible` keeps its default and this dialog installs no event filter, so closing it other
  // than by its buttons is left to the route. A close without an answer becomes false below.
  QCoro::Task<std::optional<bool>> asking = showVoDialog<bool>(
      context, [context](VoModalRoute& route) { return new TotpDisableDialog(context, route); }, options);
  const std::optional<bool> answer = co_await std::move(asking);
  co_return answer.value_or(false);
}

}  // namespace quorindal
