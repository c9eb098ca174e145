/*
 * Draws a remembered session in two forms: a row with two child buttons, and a narrow tile for the
 * collapsed rail. Each form keeps its own session record from construction on; the row's second
 * line arrives separately through setPlace. The row's buttons are child widgets placed on resize,
 * while its icon and texts are painted, and the painter reads the open button's position to know
 * where the text must stop. Strings that depend on the language are set inside followLanguage
 * callbacks.
 */
#include "ui/shell/rail_remembered_entry.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/rail_entry_style.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/theme/group_colors.h"
#include "ui/util/endpoint_format.h"
#include "ui/util/link_status_text.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/signal_line.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"
#include "ui/widgets/widget_texts.h"

#include <QHelpEvent>
#include <QToolTip>

namespace quorindal {

using namespace shell;
using namespace rail_style;

namespace {

const Text kOpenAgain{"rail.openAgain", "Open the session again", "Relancer la session"};
const Text kForget{"rail.forget", "Forget", "Oublier"};

}  // namespace

// --- RememberedSessionRow

RememberedSessionRow::RememberedSessionRow(RememberedSession session, bool phone, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)), phone_(phone) {
  setObjectName(QStringLiteral("remembered-") + session_.id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Phone rows fill their whole rectangle with square corners, so the focus ring is square too;
  // elsewhere it follows the rounded hover box drawn in paintContent.
  setFocusRingRadius(phone_ ? 0 : VoRadius::control);
  const int side = phone_ ? kPhoneRememberedButton : kRememberedButton;
  const int glyph = phone_ ? kPhoneRememberedButtonIcon : kRememberedButtonIcon;
  open_ = smallRailButton(this, shellIcon(ShellIcon::play), side, glyph);
  open_->setObjectName(QStringLiteral("remembered-open-") + session_.id);
  forget_ = smallRailButton(this, VoGlyph::close, side, glyph);
  forget_->setObjectName(QStringLiteral("remembered-forget-") + session_.id);
  // The callback uses open_ and forget_, so it is registered only once both buttons exist.
  followLanguage(this, [this](const AppLocalizations&) { refreshLabels(); });
}

// value_or tests presence, not content: a name that is set wins over the title even when it is an
// empty string.
QString RememberedSessionRow::displayName() const { return session_.name.value_or(session_.title); }

// The place is both part of the semantic label and painted text, so a change needs the labels
// rebuilt and a repaint.
void RememberedSessionRow::setPlace(const QString& place) {
  place_ = place;
  refreshLabels();
  update();
}

void RememberedSessionRow::refreshLabels() {
  const AppLocalizations& l10n = l10nOf(this);
  const QString again = l10n.text(kOpenAgain);
  setSemanticLabel(displayName() + QStringLiteral(", ") + place_);
  setTooltip(again);
  open_->setTip(again);
  forget_->setTip(l10n.text(kForget));
}

void RememberedSessionRow::setOnReopen(std::function<void()> onReopen) {
  // The callback is copied here and moved on the next line. Swapping the two would hand setOnTap a
  // moved-from function.
  setOnTap(onReopen);
  open_->setOnPressed(std::move(onReopen));
}

void RememberedSessionRow::setOnForget(std::function<void()> onForget) { forget_->setOnPressed(std::move(onForget)); }

// Width 0 leaves the width to the Expanding policy; with the Fixed vertical policy the height
// given here is binding.
QSize RememberedSessionRow::sizeHint() const { return {0, phone_ ? kPhoneRememberedRowHeight : kRememberedRowHeight}; }

void RememberedSessionRow::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  const int side = open_->side();
  const int right = phone_ ? kPhoneRowRight : kRememberedRight;
  const int top = (height() - side) / 2;
  // Forget sits at the right end and open touches its left side. With a width of 300, a right
  // margin of 8 and a side of 24, forget starts at 268 and open at 244.
  forget_->setGeometry(width() - right - side, top, side, side);
  open_->setGeometry(width() - right - 2 * side, top, side, side);
}

void RememberedSessionRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  // A default QColor is invalid, which the checks below read as no fill. Pressed is tested first,
  // so it wins while the pointer also hovers.
  QColor fill;
  if (state.pressed) {
    fill = v.colors.pressed();
  } else if (state.hovered) {
    fill = v.colors.hover();
  }
  if (phone_) {
    if (fill.isValid()) painter.fillRect(box, fill);
    // The separator is drawn after the fill, otherwise a hovered or pressed row would cover it.
    painter.fillRect(QRectF(0, box.height() - 1, box.width(), 1), v.colors.line);
  } else if (fill.isValid()) {
    voDrawBox(painter, box, VoRadius::control, fill);
  }
  const int icon = phone_ ? kPhoneRememberedIcon : kRememberedIcon;
  const qreal left = phone_ ? kPhoneRowLeft : kRememberedLeft;
  (session_.local ? shellIcon(ShellIcon::computer) : shellIcon(ShellIcon::history))
      .paint(painter, QRectF(left, box.center().y() - icon / 2.0, icon, icon), v.colors.inkMuted);
  const qreal textLeft = left + icon + kRailEntryPadding;
  // Relies on resizeEvent having placed the open button; text running past this edge would lie
  // under the buttons.
  const qreal textRight = open_->geometry().left();
  VoTextStyle name = phone_ ? v.type.bodyStrong() : v.type.ui(v.type.sizeBase());
  name.lineHeight = 1.2;
  const VoTextStyle placeStyle = mutedSmall(v);
  const qreal nameHeight = voLineHeight(name);
  const qreal placeHeight = voLineHeight(placeStyle);
  // Centres both lines and their gap as one block. For a height of 48, lines of 18 and 14 and a
  // gap of 2, the name starts at 7 and the place at 27.
  const qreal top = (box.height() - nameHeight - kSmallGap - placeHeight) / 2;
  voDrawLine(painter, QRectF(textLeft, top, textRight - textLeft, nameHeight), displayName(), name);
  voDrawLine(painter, QRectF(textLeft, top + nameHeight + kSmallGap, textRight - textLeft, placeHeight), place_,
             placeStyle);
}

// --- PreviousTile

PreviousTile::PreviousTile(RememberedSession session, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)) {
  setObjectName(QStringLiteral("remembered-tile-") + session_.id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  setSemanticLabel(displayName());
  followLanguage(this, [this](const AppLocalizations& l10n) {
    // The tile paints initials only, so the tooltip has to carry the full name along with the
    // action.
    setTooltip(plainTooltip(displayName() + QStringLiteral(" · ") + l10n.text(kOpenAgain)));
  });
}

QString PreviousTile::displayName() const { return session_.name.value_or(session_.title); }

QSize PreviousTile::sizeHint() const { return {0, kTileHeight}; }

void PreviousTile::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  // The half-pixel inset lets a one-pixel border fall on whole pixels instead of straddling the
  // widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  voDrawBox(painter, box, VoRadius::control, state.hovered ? v.colors.hover() : QColor(), v.colors.line);
  voDrawLine(painter, QRectF(rect()), initials(displayName()), v.type.mono(v.type.sizeSm(), v.colors.inkMuted),
             Qt::AlignHCenter);
}

}  // namespace quorindal
