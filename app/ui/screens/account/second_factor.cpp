/*
 * Offers to turn on two-factor authentication from a banner and from an inline note, and carries
 * it out. Both buttons run enableSecondFactor(), which opens the enrolment dialog, invalidates
 * totpEnabledProvider and, where needed, registers remote access anew. The banner follows that
 * provider, so it is the fresh value, not the button, that hides it after a successful enrolment.
 * A process-wide dismissal flag is the second input to its visibility.
 */
#include "ui/screens/account/second_factor.h"

#include "core/remote_access_actions.h"
#include "l10n/follow_text.h"
#include "ui/app/account_providers.h"
#include "ui/app/provider_binding.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/app/remote_access_providers.h"
#include "ui/screens/account/account_icons.h"
#include "ui/screens/account/account_metrics.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/totp_dialogs.h"
#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_button.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorindal {

using namespace account_texts;

namespace {

// One flag for the whole process, never stored: "Later" on one banner hides them all until the
// next start.
Notifier<bool>& dismissal() {
  // Created on first use. Being a notifier, it lets a single set() reach all banners that are
  // connected to it.
  static Notifier<bool> dismissedInThisRun(false);
  return dismissedInThisRun;
}

}  // namespace

// Returns whether the dialog ended with the second factor on. `context` may be destroyed while the
// dialog is open, so it is not used after the wait; the container is kept as a guarded pointer
// instead.
QCoro::Task<bool> enableSecondFactor(QWidget* context) {
  ProviderContainer* container = &ProviderScope::of(context);
  // Becomes null if the container is destroyed during the wait, which skips the steps that need
  // it.
  QPointer<ProviderContainer> containerAlive(container);
  QCoro::Task<bool> asking = showTotpEnrolDialog(context);
  const bool enabled = co_await std::move(asking);
  // Whatever happened, every reader asks the server again.
  if (containerAlive) containerAlive->invalidate(totpEnabledProvider);
  // The relay refused to register this computer without two-factor authentication: register
  // it again now that the account has it.
  if (enabled && containerAlive) {
    // Owning the actions here keeps them alive across both waits below, even if the container goes
    // away in between.
    std::shared_ptr<RemoteAccessActions> remote;
    bool on = false;
    try {
      remote = containerAlive->read(remoteAccessProvider);
      on = containerAlive->read(remoteAccessEnabledProvider)->value();
    } catch (const std::exception&) {  // no engine services here: nothing to register
    }
    // Only a computer with remote access switched on is registered again; a setting that was off
    // stays off. The first call is awaited so that switching off has finished before switching on
    // begins.
    if (remote && on) {
      QCoro::Task<void> off = remote->setEnabled(false);
      co_await std::move(off);
      QCoro::Task<void> again = remote->setEnabled(true);
      co_await std::move(again);
    }
  }
  co_return enabled;
}

// The buttons start in the top row beside the text. The bottom row holds just a stretch until
// place() moves them there, and that stretch is what pushes them to the right.
SecondFactorBanner::SecondFactorBanner(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("totp-banner"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(account::kBannerLeft, account::kBannerVertical, account::kBannerRight,
                             account::kBannerVertical);
  column->setSpacing(0);  // the narrow layout's gap, see place()
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  top->addWidget(new VoIconView(accountIcon(AccountIcon::shield), account::kLineIcon,
                                [](const Vo& vo) { return vo.colors.inkMuted; }),
                 0, Qt::AlignVCenter);
  top->addSpacing(account::kBannerIconGap);
  auto* text = followText(voWrapping(new VoText({}, [](const Vo& vo) { return vo.type.smallStrong(); }), 3), totpBanner,
                          &VoText::setText);
  text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  top->addWidget(text, 1, Qt::AlignVCenter);
  column->addLayout(top);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(0);
  bottom->addStretch();
  column->addLayout(bottom);
  topRow_ = top;
  bottomRow_ = bottom;

  // One container for both buttons, so place() has a single widget to move between the rows.
  buttons_ = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons_);
  buttonRow->setContentsMargins(account::kBannerTextGap, 0, 0, 0);
  buttonRow->setSpacing(account::kBannerButtonGap);
  later_ = followText(new VoButton(
                          {}, [] { dismissal().set(true); }, VoButtonVariant::ghost),
                      totpBannerLater, &VoButton::setLabel);
  later_->setObjectName(QStringLiteral("totp-banner-later"));
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without being
  // awaited.
  enable_ = followText(new VoButton(
                           {}, [this] { enableSecondFactor(this); }, VoButtonVariant::secondary),
                       totpBannerTurnOn, &VoButton::setLabel);
  enable_->setObjectName(QStringLiteral("totp-banner-enable"));
  buttonRow->addWidget(later_);
  buttonRow->addWidget(enable_);
  top->addWidget(buttons_, 0, Qt::AlignVCenter);
  // Touch devices get the full-size buttons, others the small ones. Applied once now and then
  // handed to voWatch for later changes.
  const auto size = [this] {
    const bool touch = Vo::of(this).touch();
    later_->setSmall(!touch);
    enable_->setSmall(!touch);
  };
  size();
  voWatch(this, size);
  // The dismissal signal says nothing about the account, so the last known enabled_ is evaluated
  // again.
  connect(&dismissal(), &NotifierSignals::changed, this, [this] { showState(enabled_); });

  // Not hidden here: a hidden widget never gets the show that attaches it to the state when it is
  // made before the window's scope; the first value hides it before it is painted.
  follow(this, totpEnabledProvider, [this](const std::optional<bool>& enabled) { showState(enabled); });
}

bool SecondFactorBanner::dismissed() { return dismissal().value(); }

// Banners whose account is known to lack a second factor come back at once through the same
// signal.
void SecondFactorBanner::resetDismissal() { dismissal().set(false); }

// The value has three states: true and unknown both hide the banner, and false shows it unless
// dismissed. Comparing the optional with false matters here, since !enabled_ would be true for
// unknown and would not be for a known false.
void SecondFactorBanner::showState(const std::optional<bool>& enabled) {
  enabled_ = enabled;
  // Only an account known to lack a second factor is asked; unknown says nothing.
  setVisible(enabled_ == false && !dismissal().value());
}

void SecondFactorBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void SecondFactorBanner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  place();
}

// Wide: one row. Narrow: the buttons under the text, at the right.
void SecondFactorBanner::place() {
  // A width exactly at the limit still counts as wide.
  const bool wide = width() >= account::kBannerOneRowWidth;
  // Lets both event handlers call this freely: unless the width crosses the limit, the layouts are
  // left alone.
  if (wide == wide_) return;
  wide_ = wide;
  // Removing a widget from a layout that does not hold it has no effect, so both rows are cleared
  // without asking which one has it. The widget itself keeps its parent and is not deleted.
  topRow_->removeWidget(buttons_);
  bottomRow_->removeWidget(buttons_);
  if (wide) {
    static_cast<QHBoxLayout*>(topRow_)->addWidget(buttons_, 0, Qt::AlignVCenter);
  } else {
    static_cast<QHBoxLayout*>(bottomRow_)->addWidget(buttons_);
  }
  // In the wide form the bottom row is empty, and a gap above it would only add height.
  static_cast<QBoxLayout*>(layout())->setSpacing(wide ? 0 : account::kBannerRowGap);
}

void SecondFactorBanner::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  // A one-pixel line along the bottom edge, drawn over the background: at a height of 40 it lies
  // on row 39.
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
}

// Shows the given message above a button that starts the enrolment. The note does not watch the
// account's state, so whoever placed it has to remove it once it no longer applies.
SecondFactorRequiredNote::SecondFactorRequiredNote(QString message, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("totp-required-note"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(account::kNoteButtonGap);
  message_ = voWrapping(new VoText(std::move(message), [](const Vo& vo) { return vo.type.smallMuted(); }));
  column->addWidget(message_);
  auto* enable = followText(new VoButton(
                                {}, [this] { enableSecondFactor(this); }, VoButtonVariant::secondary),
                            totpRequiredTurnOn, &VoButton::setLabel);
  enable->setObjectName(QStringLiteral("totp-required-enable"));
  enable->setIcon(accountIcon(AccountIcon::shield));
  enable->setSmall(true);
  column->addWidget(enable, 0, Qt::AlignLeft);
}

// Replaces the wording in place; the button below is untouched.
void SecondFactorRequiredNote::setMessage(const QString& message) { message_->setText(message); }

}  // namespace quorindal
