/*
 * Decides when a terminal shows the reconnect strip, works out what it says, and draws it. The
 * decision and the content are free functions of the link status, so they need no widget. In the
 * widget, setStatus hands the status to a LinkCountdown, which calls showStatus with a status and
 * the current time; showStatus builds the content and spreads it over the icon and the labels. A
 * language change goes through the countdown too, so the texts are composed in one place only.
 */
#include "ui/screens/session/reconnect_banner.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ui/screens/session/session_icons.h"
#include "ui/screens/session/session_metrics.h"
#include "ui/screens/session/session_texts.h"
#include "ui/shell/shell_icons.h"
#include "ui/theme/vo.h"
#include "ui/util/link_countdown.h"
#include "ui/util/link_status_text.h"
#include "ui/widgets/vo_icon_view.h"
#include "ui/widgets/vo_link_button.h"
#include "ui/widgets/vo_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {
namespace {

// The pause case breaks out to the final return, which also gives any value outside the enum an
// icon.
VoIcon bannerIconOf(ReconnectBannerIcon icon) {
  switch (icon) {
    case ReconnectBannerIcon::wifiOff:
      return wifiOffIcon();
    case ReconnectBannerIcon::hourglass:
      return hourglassIcon();
    case ReconnectBannerIcon::pause:
      break;
  }
  return shellIcon(ShellIcon::pauseCircle);
}

}  // namespace

// A first connection, with attempt still 0, shows no banner; connecting with attempt 1 or more
// does, as a failure came before it.
bool showsReconnectBanner(const LinkStatus& status) {
  return status.state == LinkState::reconnecting || status.state == LinkState::offline ||
         (status.state == LinkState::connecting && status.attempt > 0);
}

// The stage can only hide a banner that the status alone would show. Reconnecting at the handshake
// stage gives false, while reconnecting at openingShell still gives true.
bool showsReconnectBanner(const LinkStatus& status, ConnectStage stage) {
  // Not openingShell: a shell that failed to attach leaves that stage behind through the backoff.
  const bool hostAnswers = stage == ConnectStage::handshake || stage == ConnectStage::authenticating;
  return showsReconnectBanner(status) && !hostAnswers;
}

ReconnectBannerContent reconnectBannerContent(const AppLocalizations& l10n, const LinkStatus& status,
                                              const QString& address, bool compact, Timestamp now) {
  ReconnectBannerContent content;
  const bool offline = status.state == LinkState::offline;
  // Offline is tested first, so it wins over waiting: an offline status with waiting set still
  // gets the wifiOff icon.
  content.icon = offline          ? ReconnectBannerIcon::wifiOff
                 : status.waiting ? ReconnectBannerIcon::hourglass
                                  : ReconnectBannerIcon::pause;
  content.status = offline ? l10n.text(session_texts::noNetwork) : linkStatusDetailText(l10n, status, now);
  // Paused input stays unset on compact layouts and while offline; the widget then hides that line
  // instead of leaving a gap.
  if (!compact && !offline) {
    content.pausedInput = l10n.text(session_texts::inputPaused);
  }
  content.hint = linkHintText(l10n, status, address);
  return content;
}

// The countdown's callback writes to the icon and the labels, which are created after it, so no
// status may reach the countdown until they exist. That is why the first setStatus here sits in
// the language handler at the end.
ReconnectBanner::ReconnectBanner(Clock& clock, std::function<void()> onRetry, bool compact, QWidget* parent)
    : QWidget(parent), compact_(compact) {
  setObjectName(QStringLiteral("reconnect-banner"));
  countdown_ = new LinkCountdown(
      clock, [this](const LinkStatus& status, Timestamp now) { showStatus(status, now); }, this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(session_ui::kBannerSide, session_ui::kReconnectBannerTop, session_ui::kBannerSide,
                          session_ui::kReconnectBannerBottom);
  row->setSpacing(0);
  icon_ = new VoIconView(shellIcon(ShellIcon::pauseCircle), 16, [](const Vo& vo) { return vo.colors.warning; });
  auto* iconBox = new QVBoxLayout;
  // One pixel above and the stretch below keep the icon beside the first line of text when the
  // column grows taller.
  iconBox->setContentsMargins(0, 1, 0, 0);
  iconBox->addWidget(icon_);
  iconBox->addStretch(1);
  row->addLayout(iconBox);
  row->addSpacing(8);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  status_ = voWrapping(new VoText({}, [](const Vo& vo) { return vo.type.smallStrong(); }), 2);
  status_->setObjectName(QStringLiteral("reconnect-banner-status"));
  paused_ = voWrapping(new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); }), 2);
  paused_->setObjectName(QStringLiteral("reconnect-banner-paused"));
  hint_ = voWrapping(new VoText({}, [](const Vo& vo) { return vo.type.smallMuted(); }), 2);
  hint_->setObjectName(QStringLiteral("reconnect-banner-hint"));
  column->addWidget(status_);
  column->addWidget(paused_);
  column->addWidget(hint_);
  // The stretch factor of 1 gives the text column the width left over by the icon and the Retry
  // button.
  row->addLayout(column, 1);
  row->addSpacing(12);
  retry_ = new VoLinkButton({}, std::move(onRetry));
  retry_->setObjectName(QStringLiteral("reconnect-banner-retry"));
  row->addWidget(retry_, 0, Qt::AlignTop);
  followLanguage(this, [this](const AppLocalizations& l10n) {
    const QString retry = l10n.text(session_texts::retry);
    retry_->setLabel(retry);
    retry_->setSemanticLabel(retry);
    // The status texts are composed for one language at a time, so the countdown is given its own
    // status again to have them rebuilt.
    countdown_->setStatus(countdown_->status());
  });
}

// The address is stored first because showStatus reads it for the hint; the other way round, a new
// status could be shown with the previous host's address.
void ReconnectBanner::setStatus(const LinkStatus& status, const QString& address) {
  address_ = address;
  countdown_->setStatus(status);
}

bool ReconnectBanner::isCountingDown() const { return countdown_->isTicking(); }

// Keeps the content for content() and shows it. An unset optional both clears and hides its label,
// so no old text stays behind.
void ReconnectBanner::showStatus(const LinkStatus& status, Timestamp now) {
  content_ = reconnectBannerContent(AppLocalizations::inEffect(this), status, address_, compact_, now);
  icon_->setIcon(bannerIconOf(content_.icon));
  status_->setText(content_.status);
  paused_->setText(content_.pausedInput.value_or(QString()));
  paused_->setVisible(content_.pausedInput.has_value());
  hint_->setText(content_.hint.value_or(QString()));
  hint_->setVisible(content_.hint.has_value());
}

void ReconnectBanner::paintEvent(QPaintEvent*) {
  const Vo vo = Vo::of(this);
  QPainter painter(this);
  painter.fillRect(rect(), vo.colors.surface);
  // A one pixel rule along the bottom edge, painted over the fill, sets the strip off from what
  // lies below.
  painter.fillRect(QRect(0, height() - 1, width(), 1), vo.colors.line);
}

}  // namespace quorindal
