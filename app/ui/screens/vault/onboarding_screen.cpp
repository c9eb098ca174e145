/*
 * Draws the onboarding as a stack of six pages under a step bar, and leaves every decision about
 * the next step to OnboardingController. Widgets call the controller, the controller changes its
 * state, and refresh() writes that state back into all pages, so no page keeps progress of its
 * own. The device's quick unlock info arrives separately in info_ and is passed along with the
 * calls that need it. The typed master password stays in its field until the finished signal,
 * because the account step reads it again.
 */
#include "ui/screens/vault/onboarding_screen.h"

#include "core/clock.h"
#include "engine/engine_services.h"
#include "l10n/follow_text.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/vault/onboarding_controller.h"
#include "ui/screens/vault/quick_unlock_choice.h"
#include "ui/screens/vault/quick_unlock_labels.h"
#include "ui/screens/vault/recovery_key_display.h"
#include "ui/screens/vault/vault_metrics.h"
#include "ui/screens/vault/vault_page_parts.h"
#include "ui/screens/vault/vault_texts.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_radius.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_checkbox.h"
#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_input_filter.h"
#include "ui/widgets/vo_interactive.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/vo_strength_meter.h"
#include "ui/widgets/vo_text.h"
#include "ui/widgets/vo_text_field.h"
#include "ui/widgets/vo_toasts.h"
#include "vault/vault_repository.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorindal {

using namespace vault_texts;

namespace {

// One quick-unlock mode to pick: a selection marker, the mode's title with its badge, and
// what the mode does.
class ModeOptionCard : public VoInteractive {
 public:
  // The texts start empty and are filled by showMode(). The nested layouts need no parent at
  // first: adding the outer column to the row hands their widgets to the card.
  explicit ModeOptionCard(QuickUnlockMode mode) : mode_(mode) {
    setFocusable(true);
    auto* row = new QHBoxLayout(this);
    // The selection marker is painted and not laid out, so the left margin has to keep the texts
    // clear of it; it covers x from 14 to 30.
    row->setContentsMargins(vault::kModeCardLeft, vault::kModeCardVertical, vault::kModeCardRight,
                            vault::kModeCardVertical);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    title_ = new VoText(QString(), [](const Vo& vo) { return vo.type.bodyStrong(); });
    titleRow->addWidget(title_);
    badge_ = new VoText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
    titleRow->addWidget(badge_);
    titleRow->addStretch();
    column->addLayout(titleRow);
    body_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.smallMuted(); });
    column->addWidget(body_);
    row->addLayout(column);
  }

  QuickUnlockMode mode() const { return mode_; }

  // Shown again in place: a new pick or another language keeps the card and its focus.
  void showMode(const QString& title, const QString& body, const std::optional<QString>& badge, bool selected,
                std::function<void()> onTap) {
    setSemanticLabel(title);
    title_->setText(title);
    badge_->setText(badge.value_or(QString()));
    badge_->setVisible(badge.has_value());
    body_->setText(body);
    // paintContent() reads this copy; setSelected() passes the same value on to the base class.
    selected_ = selected;
    setSelected(selected);
    setOnTap(std::move(onTap));
    update();
  }

 protected:
  void paintContent(QPainter& painter, const VoInteractionState& state) override {
    const Vo v = vo();
    // Pressed wins over hovered, and at rest the invalid QColor stands for no fill.
    const QColor fill = state.pressed ? v.colors.pressed() : state.hovered ? v.colors.hover() : QColor();
    // The half-pixel inset puts the outline on pixel centres and keeps it inside the card. A
    // selected card also gets a darker role and a 1.5 stroke in place of 1.
    voDrawBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, fill,
              selected_ ? v.colors.ink : v.colors.line, selected_ ? 1.5 : 1);
    // Centred vertically: in a card 60 high the 16-pixel marker runs from y 22 to 38.
    const QRectF marker(14, height() / 2.0 - 8, 16, 16);
    if (selected_) {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(v.colors.accent);
      // The disc goes first, since the check mark is drawn on top of it, inset by 3 on each side.
      painter.drawEllipse(marker);
      voDrawGlyph(painter, VoGlyph::check, marker.adjusted(3, 3, -3, -3), v.colors.onAccent);
    } else {
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(v.colors.lineStrong(), 1.5));
      // Without this the ring would be filled with whatever brush the painter still carries.
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(marker);
    }
  }

 private:
  QuickUnlockMode mode_;
  VoText* title_;
  VoText* badge_;
  VoText* body_;
  bool selected_ = false;
};

QWidget* heading(const Text& text) {
  return wrappedText(text, [](const Vo& vo) { return vo.type.heading(); });
}

}  // namespace

StepDotsBar::StepDotsBar(QWidget* parent) : QWidget(parent) {
  setObjectName("onboarding-dots");
  // Takes the width it is given, while the height stays at the 4 of sizeHint().
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepDotsBar::setDots(int position, int segments) {
  position_ = position;
  segments_ = segments;
  // A plain widget does not notice changed members, so the repaint has to be requested.
  update();
}

QSize StepDotsBar::sizeHint() const { return {200, 4}; }

void StepDotsBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Vo vo = Vo::of(this);
  const int gap = 4;
  // The gaps lie between segments only: 412 wide with 4 segments gives (412 - 12) / 4 = 100 each,
  // starting at 0, 104, 208 and 312. Zero segments skip the division, and the loop then draws
  // nothing.
  const double width = segments_ > 0 ? (this->width() - gap * (segments_ - 1)) / double(segments_) : 0;
  for (int i = 0; i < segments_; ++i) {
    // Segments up to and including the current one are inked, so position 2 of 4 fills three.
    painter.fillRect(QRectF(i * (width + gap), 0, width, height()), i <= position_ ? vo.colors.ink : vo.colors.line);
  }
}

VaultOnboardingScreen::VaultOnboardingScreen(QWidget* parent) : QWidget(parent) {
  setObjectName("vault-onboarding");
  ProviderContainer& state = ProviderScope::of(parent);
  // These are kept as members because the controller and the key display are built on what they
  // point to, and the controller stores references to the vault and the gate.
  clock_ = state.read(clockProvider);
  vault_ = state.read(vaultProvider);
  gate_ = state.read(onboardingActiveProvider);
  // The account's steps follow when the user chose to create one, in a build that has accounts.
  AccountService* account = state.read(engineProvider)->account;
  const bool withAccount = state.read(welcomeChoiceProvider)->value() == WelcomeChoice::createAccount;
  // A null account removes the account steps: afterSecurity() then finishes, and the step bar has
  // two segments fewer. The empty Draw selects the controller's own random choice.
  controller_ = new OnboardingController(*vault_, *gate_, {}, this, withAccount ? account : nullptr);

  auto* page = new CentredColumn(vault::kOnboardingWidth, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(page);
  QVBoxLayout* column = page->column();
  column->addWidget(productHeader(parent));
  dots_ = new StepDotsBar;
  column->addWidget(dots_);
  column->addSpacing(8);
  // The steps share the height of the tallest: each ends in a stretch, so a shorter one keeps its
  // own and leaves the rest below.
  steps_ = new QStackedWidget;
  // The order of the pages must match the order of OnboardingStep, because refresh() uses the
  // step's number as the page index. A step added to one needs its page at the same place in the
  // other.
  steps_->addWidget(buildPassword());
  steps_->addWidget(buildRecovery());
  steps_->addWidget(buildConfirm());
  steps_->addWidget(buildQuickUnlock());
  steps_->addWidget(buildAccount());
  steps_->addWidget(buildCode());
  column->addWidget(steps_);
  column->addStretch();

  // refresh() touches widgets from every page, so the subscriptions come after all the build
  // functions have run.
  follow(this, controller_->state(), [this](const OnboardingState&) { refresh(); });
  follow(this, quickUnlockInfoProvider, [this](const std::optional<QuickUnlockInfo>& info) {
    // Stored before refresh(), which reads info_ for the step bar and for the quick unlock cards.
    info_ = info;
    refresh();
  });
  connect(controller_, &OnboardingController::finished, this, [this](const ScreenMessage& toast) {
    // The passwords had to last until now: registerAccount() takes the text of password_, long
    // after its page was left. Every way out, with or without an account, goes through this
    // signal.
    password_->setText(QString());
    confirmation_->setText(QString());
    VoToasts::show(this, messageText(this, toast));
  });
  connect(controller_, &OnboardingController::notice, this,
          [this](const ScreenMessage& toast) { VoToasts::show(this, messageText(this, toast)); });
  // Texts that depend on the state (the step's button, the group asked for, errors, the cards)
  // say it again in another language.
  followLanguage(this, [this](const AppLocalizations&) { refresh(); });
}

QWidget* VaultOnboardingScreen::buildPassword() {
  auto* step = new QWidget;
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(heading(createVaultTitle));
  column->addWidget(wrappedText(encryptedHere, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  VoTextField::Options options;
  options.label = QString();  // followed below
  options.obscure = true;
  options.autofocus = true;
  // The meter is created a few lines below; the handler reads meter_ only when it fires, so the
  // text must not change before then.
  options.onChanged = [this](const QString& text) { meter_->setPassword(text); };
  password_ = followText(new VoTextField(options), masterPassword, &VoTextField::setLabel);
  password_->setObjectName("onboarding-password");
  column->addWidget(password_);
  meter_ = new VoStrengthMeter;
  column->addWidget(meter_);
  VoTextField::Options confirm;
  confirm.label = QString();  // followed below
  confirm.obscure = true;
  // Submitting here does the same as the button. A repeated submit while the vault is being made
  // is turned away by the busy check in create().
  confirm.onSubmitted = [this](const QString&) { controller_->create(password_->text(), confirmation_->text()); };
  confirmation_ = followText(new VoTextField(confirm), confirmMasterPassword, &VoTextField::setLabel);
  confirmation_->setObjectName("onboarding-confirm");
  column->addWidget(confirmation_);
  column->addWidget(framedNote(lostDataWarning, false));
  // The label is left empty and not followed, because it depends on busy; refresh() sets it, also
  // after a language change.
  create_ = new VoButton(QString(), [this] { controller_->create(password_->text(), confirmation_->text()); });
  create_->setObjectName("onboarding-create");
  create_->setExpand(true);
  column->addWidget(create_);
  column->addStretch();
  return step;
}

QWidget* VaultOnboardingScreen::buildRecovery() {
  auto* step = new QWidget;
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(heading(recoveryKey));
  column->addWidget(wrappedText(keyShownOnce, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  // Empty until the vault exists; refresh() puts the key display here once the state carries a
  // key.
  keyHolder_ = new QVBoxLayout;
  column->addLayout(keyHolder_);
  column->addWidget(framedNote(lostDataWarning, true));
  // The tick goes to the controller and comes back through refresh(), so the box shows what the
  // state holds.
  writtenDown_ = new VoCheckbox(
      false, [this](bool on) { controller_->setKeyWrittenDown(on); }, QString());
  followText(writtenDown_, keyWrittenDown, &VoCheckbox::setLabel);
  writtenDown_->setObjectName("onboarding-written-down");
  column->addWidget(writtenDown_);
  // It starts without a handler; refresh() gives it one only while the box is ticked.
  continue_ = followText(new VoButton(QString(), {}), continueLabel, &VoButton::setLabel);
  continue_->setObjectName("onboarding-continue");
  continue_->setExpand(true);
  column->addWidget(continue_);
  column->addStretch();
  return step;
}

QWidget* VaultOnboardingScreen::buildConfirm() {
  auto* step = new QWidget;
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(heading(confirmKeyTitle));
  // The sentence names the number of the group, so refresh() composes it from the state.
  typeGroup_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.bodyMuted(); });
  column->addWidget(typeGroup_);
  VoTextField::Options options;
  options.mono = true;
  // info_ is read at the moment of submitting, so the choice of the next step uses the latest
  // offer of the device.
  options.onSubmitted = [this](const QString& text) { controller_->checkGroup(text, info_); };
  group_ = new VoTextField(options);
  group_->setObjectName("onboarding-group");
  column->addWidget(group_);
  auto* backButton = new VoButton(
      QString(), [this] { controller_->backToRecovery(); }, VoButtonVariant::ghost);
  followText(backButton, back, &VoButton::setLabel);
  backButton->setObjectName("onboarding-back");
  auto* doneButton = new VoButton(QString(), [this] { controller_->checkGroup(group_->text(), info_); });
  followText(doneButton, done, &VoButton::setLabel);
  doneButton->setObjectName("onboarding-done");
  auto* row = new QHBoxLayout;
  row->addWidget(backButton);
  row->addStretch();
  row->addWidget(doneButton);
  column->addLayout(row);
  column->addStretch();
  return step;
}

QWidget* VaultOnboardingScreen::buildQuickUnlock() {
  auto* step = new QWidget;
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(heading(quickUnlockTitle));
  column->addWidget(wrappedText(quickUnlockIntro, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  auto* optionsHolder = new QWidget;
  // Only ModeOptionCards may be added to this layout: refreshQuickUnlock() casts each item's
  // widget to that type without a check.
  options_ = new QVBoxLayout(optionsHolder);
  options_->setContentsMargins(0, 0, 0, 0);
  options_->setSpacing(8);
  column->addWidget(optionsHolder);
  quickError_ = errorText();
  quickError_->setObjectName("onboarding-quick-error");
  column->addWidget(quickError_);
  // Label and handler both depend on the picked mode, so refreshQuickUnlock() sets them.
  enable_ = new VoButton(QString(), {});
  enable_->setObjectName("onboarding-enable-quick");
  enable_->setExpand(true);
  column->addWidget(enable_);
  later_ = followText(new VoLinkButton(QString(), [this] { controller_->later(); }), later, &VoLinkButton::setLabel);
  later_->setObjectName("onboarding-later");
  later_->setMuted(true);
  column->addWidget(later_, 0, Qt::AlignLeft);
  column->addStretch();
  return step;
}

QWidget* VaultOnboardingScreen::buildAccount() {
  auto* step = new QWidget;
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(heading(createYourAccount));
  column->addWidget(wrappedText(accountReusesPassword, [](const Vo& vo) { return vo.type.bodyMuted(); }));
  VoTextField::Options options;
  options.label = QString();  // followed below
  // The account is registered with the password typed on the first page, so that field must not be
  // emptied while this step can still be reached or retried.
  options.onSubmitted = [this](const QString& text) { controller_->registerAccount(text, password_->text()); };
  email_ = followText(new VoTextField(options), account_texts::email, &VoTextField::setLabel);
  email_->setObjectName("onboarding-email");
  column->addWidget(email_);
  column->addWidget(wrappedText(account_texts::serverNote, [](const Vo& vo) { return vo.type.small(); }));
  register_ =
      followText(new VoButton(QString(), [this] { controller_->registerAccount(email_->text(), password_->text()); }),
                 account_texts::createAccount, &VoButton::setLabel);
  register_->setObjectName("onboarding-register");
  register_->setExpand(true);
  column->addWidget(register_);
  skipAccount_ = followText(new VoLinkButton(QString(), [this] { controller_->withoutAccount(); }),
                            continueWithoutAccount, &VoLinkButton::setLabel);
  skipAccount_->setObjectName("onboarding-skip-account");
  skipAccount_->setMuted(true);
  column->addWidget(skipAccount_, 0, Qt::AlignLeft);
  column->addStretch();
  return step;
}

QWidget* VaultOnboardingScreen::buildCode() {
  auto* step = new QWidget;
  auto* column = new QVBoxLayout(step);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  // This heading contains the address, which the state holds only after a successful registration;
  // refresh() fills it in.
  codeSentTo_ = wrappedText(QString(), [](const Vo& vo) { return vo.type.heading(); });
  codeSentTo_->setObjectName("onboarding-code-sent-to");
  column->addWidget(codeSentTo_);
  VoTextField::Options options;
  options.label = QString();  // followed below
  options.mono = true;
  // Limits typing to digits; verify() trims the text as well before it is sent.
  options.inputFormatters = digitsOnly();
  options.onSubmitted = [this](const QString& text) { controller_->verify(text); };
  code_ = followText(new VoTextField(options), account_texts::emailCode, &VoTextField::setLabel);
  code_->setObjectName("onboarding-code");
  column->addWidget(code_);
  // The returned task is not awaited: resendCode() catches its failures itself and reports
  // nothing.
  resend_ = followText(new VoButton(
                           QString(), [this] { controller_->resendCode(); }, VoButtonVariant::ghost),
                       account_texts::resendCode, &VoButton::setLabel);
  resend_->setObjectName("onboarding-resend");
  verify_ = followText(new VoButton(QString(), [this] { controller_->verify(code_->text()); }), account_texts::verify,
                       &VoButton::setLabel);
  verify_->setObjectName("onboarding-verify");
  auto* row = new QHBoxLayout;
  row->addWidget(resend_);
  row->addStretch();
  row->addWidget(verify_);
  column->addLayout(row);
  skipCode_ = followText(new VoLinkButton(QString(), [this] { controller_->withoutAccount(); }), continueWithoutAccount,
                         &VoLinkButton::setLabel);
  skipCode_->setObjectName("onboarding-skip-code");
  skipCode_->setMuted(true);
  column->addWidget(skipCode_, 0, Qt::AlignLeft);
  column->addStretch();
  return step;
}

void VaultOnboardingScreen::refresh() {
  const OnboardingState& s = controller_->current();
  // info_ matters here as well: when the device's offer changes, the number of segments may change
  // with it.
  const StepDots dots = onboardingDots(s.step, info_, controller_->withAccount());
  dots_->setDots(dots.position, dots.segments);
  steps_->setCurrentIndex(int(s.step));
  // The state has a single error for all steps. Each page below shows it only while its own step
  // is current, so a wrong group never appears under the password.
  auto error = [this, &s] { return s.error ? std::optional<QString>(messageText(this, *s.error)) : std::nullopt; };

  // Step 1
  confirmation_->setError(s.step == OnboardingStep::password ? error() : std::nullopt);
  create_->setLabel(say(this, s.busy ? creatingVault : createVault));
  // busy is shared by all steps, so this button also turns busy during later work, when its page
  // is hidden. The buttons for registering and verifying are tied to their own step instead.
  create_->setBusy(s.busy);
  password_->setEnabled(!s.busy);
  confirmation_->setEnabled(!s.busy);

  // Step 2: the key is shown from memory only, and built once.
  if (!s.recoveryKey.isEmpty() && !keyDisplay_) {
    keyDisplay_ = new RecoveryKeyDisplay(s.recoveryKey, *clock_, this);
    keyHolder_->addWidget(keyDisplay_);
  }
  writtenDown_->setValue(s.keyWrittenDown);
  // An empty function takes the action away until the key is marked as written down.
  // continueToConfirm() checks the same flag again.
  continue_->setOnPressed(s.keyWrittenDown ? std::function<void()>([this] { controller_->continueToConfirm(); })
                                           : std::function<void()>());

  // Step 3
  typeGroup_->setText(say(this, typeGroup, {{"number", QString::number(s.groupNumber)}}));
  group_->setError(s.step == OnboardingStep::confirm ? error() : std::nullopt);
  // Any refresh during this step brings the focus back to the field, for example after a wrong
  // group was submitted with the button.
  if (s.step == OnboardingStep::confirm && !group_->editor()->hasFocus()) group_->editor()->setFocus();

  // Step 4
  if (s.step == OnboardingStep::quickUnlock) refreshQuickUnlock();

  // Steps 5 and 6
  const bool account = s.step == OnboardingStep::account;
  const bool code = s.step == OnboardingStep::code;
  email_->setEnabled(!s.busy);
  email_->setError(account ? error() : std::nullopt);
  register_->setBusy(account && s.busy);
  // While a request runs the link does nothing; withoutAccount() would refuse the call anyway.
  skipAccount_->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->withoutAccount(); });
  codeSentTo_->setText(say(this, account_texts::codeSentTo, {{"email", s.email}}));
  code_->setEnabled(!s.busy);
  code_->setError(code ? error() : std::nullopt);
  // Blocked while a code is being verified. A resend does not itself raise busy, so the button
  // stays active during one.
  resend_->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->resendCode(); });
  verify_->setBusy(code && s.busy);
  skipCode_->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->withoutAccount(); });
  // Each step's first field takes the focus when the step opens.
  if (int(s.step) != shownStep_) {
    shownStep_ = int(s.step);
    if (account) email_->editor()->setFocus();
    if (code) code_->editor()->setFocus();
  }
}

void VaultOnboardingScreen::refreshQuickUnlock() {
  const OnboardingState& s = controller_->current();
  // Until the device's info has arrived it counts as none, and the labels are chosen for that
  // kind.
  const QuickUnlockKind kind = info_ ? info_->kind() : QuickUnlockKind::none;
  // This is the recommended mode until the user picks, so one card can carry both the badge and
  // the selection.
  const QuickUnlockMode picked = controller_->pickedMode(info_);
  const QuickUnlockMode recommended = recommendedQuickUnlockMode(info_);
  // The cards stay while the device offers the same modes; only a new offer makes them again.
  const QList<QuickUnlockMode> modes = quickUnlockOptions(info_);
  QList<ModeOptionCard*> cards;
  // The layout itself is the record of the cards on show; no separate list has to be kept in step
  // with it.
  for (int i = 0; i < options_->count(); ++i) cards << static_cast<ModeOptionCard*>(options_->itemAt(i)->widget());
  QList<QuickUnlockMode> shownModes;
  for (ModeOptionCard* card : cards) shownModes << card->mode();
  // The comparison includes the order, so the same modes in another order also rebuild the cards.
  if (shownModes != modes) {
    for (ModeOptionCard* card : cards) {
      // Taken out of the layout at once, so that the next pass does not count it as shown.
      options_->removeWidget(card);
      // Deletion waits for the event loop, because this refresh may have been started from a
      // handler of the card itself.
      card->deleteLater();
    }
    cards.clear();
    for (QuickUnlockMode mode : modes) {
      auto* card = new ModeOptionCard(mode);
      card->setObjectName(mode == QuickUnlockMode::automatic ? "onboarding-mode-automatic"
                                                             : "onboarding-mode-authenticator");
      options_->addWidget(card);
      cards << card;
    }
  }
  for (ModeOptionCard* card : cards) {
    const QuickUnlockMode mode = card->mode();
    // Every card is written again on each pass, kept or new: selection, badge and language may all
    // have changed since the last one.
    card->showMode(quickUnlockModeLabel(this, mode, kind), quickUnlockModeBody(this, mode),
                   mode == recommended ? std::optional<QString>(say(this, vault_texts::recommended)) : std::nullopt,
                   mode == picked, [this, mode] { controller_->pickMode(mode); });
  }
  // No step check is needed here, since refresh() calls this function only on the quick unlock
  // step.
  showError(quickError_, s.error ? messageText(this, *s.error) : QString());
  enable_->setLabel(enableModeLabel(this, picked, kind));
  enable_->setBusy(s.busy);
  // The mode is captured by value, so the button enables the one its label names. A new pick
  // changes the state, and the refresh that follows replaces both.
  enable_->setOnPressed([this, picked] { controller_->enableQuickUnlock(picked); });
  // Skipping is not possible while a mode is being enabled, since its outcome decides whether this
  // step is left.
  later_->setOnPressed(s.busy ? std::function<void()>() : [this] { controller_->later(); });
}

}  // namespace quorindal
