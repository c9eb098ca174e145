/*
 * Shows one live terminal session as a rail entry or, when collapsed, as a tile. The signal line
 * and close button are child widgets, and the rest is painted from the session's current values,
 * so most session signals need little more than a repaint. place() positions the children and
 * paintContent reads their geometry and visibility back, so place() has to run when the size,
 * hover state or group colour changes. The collapsed flag is fixed at construction; a collapsed
 * entry has no close button, and code that uses the button must first rule that case out.
 */
#include "ui/shell/rail_session_entry.h"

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

const Text kRailAlsoOpenOn{"rail.alsoOpenOn", "also open on {devices}", "aussi ouvert sur {devices}"};

}  // namespace

// --- RailSessionEntry

RailSessionEntry::RailSessionEntry(TerminalSessionPtr session, bool collapsed, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)), collapsed_(collapsed) {
  setObjectName(QStringLiteral("rail-session-") + session_->id());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // Created before the handlers below are registered, since place() and the link handler use it
  // without a null check.
  signal_ = new SignalLine(session_->state(), 2, this);
  if (!collapsed_) {
    close_ = smallRailButton(this, VoGlyph::close, kCloseButton, kSessionSmallIcon);
    close_->setObjectName(QStringLiteral("rail-session-close-") + session_->id());
    // The button holds this lambda rather than the callback itself, so setOnClose can set or
    // replace onClose_ at any later time. Until then a press does nothing.
    close_->setOnPressed([this] {
      if (onClose_) onClose_();
    });
  }
  // Passing this as the context object makes Qt drop the connection when the entry is destroyed,
  // which matters because the session is shared and can outlive it. Only the signal line needs the
  // state pushed to it; the status and path texts are read from the link while painting.
  connect(session_.get(), &TerminalSession::linkChanged, this, [this] {
    signal_->setState(session_->state());
    update();
  });
  // A new name changes the semantic label and the tooltip as well as the painted title, so this
  // goes through refresh() rather than a bare repaint.
  connect(session_.get(), &TerminalSession::customNameChanged, this, &RailSessionEntry::refresh);
  connect(session_.get(), &TerminalSession::alsoOpenOnChanged, this, [this] { update(); });
  // Hovering decides whether the close button is visible, so each change of interaction state runs
  // the placement again.
  connect(this, &VoInteractive::interactionStateChanged, this, &RailSessionEntry::place);
  voWatch(this, [this] {
    // sizeHint() depends on whether the touch layout is in use, so the parent layout must be told
    // to ask for the height again.
    updateGeometry();
    place();
  });
  followLanguage(this, [this](const AppLocalizations& l10n) {
    if (close_) close_->setTip(l10n.text(widget_texts::close));
    update();
  });
  refresh();
}

// The split icon is painted, not a child widget, so a repaint is enough and place() is not needed.
void RailSessionEntry::setSplitPartner(bool partner) {
  splitPartner_ = partner;
  update();
}

void RailSessionEntry::setGroupColor(std::optional<GroupColor> color) {
  groupColor_ = color;
  // In a collapsed tile the dot adds to the height of the centred block, which moves the signal
  // line; a repaint alone would leave that child where it was.
  place();
  update();
}

void RailSessionEntry::setOnOpen(std::function<void()> onOpen) { setOnTap(std::move(onOpen)); }

void RailSessionEntry::setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

bool RailSessionEntry::mirrored() const { return !session_->alsoOpenOn().isEmpty(); }

QString RailSessionEntry::title() const { return session_->title(); }

QString RailSessionEntry::detailText() const {
  // paintContent makes the same choice between path and endpoint but draws each in its own style,
  // so a change here belongs there too.
  return linkPathText(l10nOf(this), session_->link()).value_or(session_->endpoint());
}

QString RailSessionEntry::statusText() const { return linkStatusText(l10nOf(this), session_->link()); }

void RailSessionEntry::refresh() {
  setSemanticLabel(title());
  // The expanded entry already shows its title and endpoint, so only the tile gets a general
  // tooltip; the empty string clears it.
  setTooltip(collapsed_ ? plainTooltip(title() + QStringLiteral(" (") + session_->endpoint() + QLatin1Char(')'))
                        : QString());
  update();
}

QColor RailSessionEntry::backgroundColor() const {
  const VoColors c = vo().colors;
  const QColor base = mirrored() ? c.remote() : QColor(Qt::transparent);
  QColor overlay;
  // Selection wins over hover. When neither applies the overlay stays invalid and the base colour
  // is returned alone.
  if (isSelected()) {
    overlay = c.selection();
  } else if (interactionState().hovered) {
    overlay = c.hover();
  }
  if (!overlay.isValid()) return base;
  // On a mirrored session the overlay is blended over the remote tint, so the tint still shows
  // through while the entry is selected or hovered.
  return mirrored() ? voCompositeOver(overlay, base) : overlay;
}

QColor RailSessionEntry::borderColor() const { return mirrored() ? vo().colors.remoteLine() : QColor(); }

QSize RailSessionEntry::sizeHint() const {
  const Vo v = vo();
  return {0, collapsed_ ? kTileHeight : touchOr(v, kSessionEntryHeight, kSessionEntryHeightTouch)};
}

void RailSessionEntry::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  place();
}

// The signal line and the close button are children; everything else is painted.
void RailSessionEntry::place() {
  const Vo v = vo();
  if (collapsed_) {
    const qreal text = voLineHeight(initialsStyle(v, v.colors.ink, 600));
    const qreal dot = groupColor_ ? kTileDotGap + kGroupDotCollapsed : 0;
    const qreal block = text + dot + kTileGap + signal_->sizeHint().height();
    const int top = int((height() - block) / 2 + text + dot + kTileGap);
    signal_->setGeometry(kTileSignalInset, top, width() - 2 * kTileSignalInset, signal_->sizeHint().height());
    return;
  }
  const int lineHeight = signal_->sizeHint().height();
  signal_->setGeometry(kSessionInsetLeft, height() - kSessionInsetBottom - lineHeight,
                       width() - kSessionInsetLeft - kSessionInsetRight, lineHeight);
  // Touch input has no hover to reveal the button, so there it is shown permanently.
  const bool showClose = v.touch() || interactionState().hovered;
  close_->setVisible(showClose);
  close_->setGeometry(width() - kSessionInsetRight - kCloseButton, kSessionInsetTop, kCloseButton, kCloseButton);
}

// Used for both painting and the tooltip hit test, so the two cannot disagree. Space is taken from
// the right: close button if visible, then split icon and gap. With a width of 240, an inset of 8,
// a button of 20, icons of 14 and a gap of 4, the icon starts at 180.
QRectF RailSessionEntry::mirroredIconRect() const {
  if (collapsed_ || !mirrored()) return {};
  qreal right = width() - kSessionInsetRight;
  if (close_->isVisible()) right -= kCloseButton;
  if (splitPartner_) right -= kSessionSmallIcon + kGap;
  return {right - kSessionSmallIcon, kSessionInsetTop + (kSessionTitleRow - kSessionSmallIcon) / 2.0,
          qreal(kSessionSmallIcon), qreal(kSessionSmallIcon)};
}

bool RailSessionEntry::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // A null rectangle contains no point, so collapsed or unmirrored entries fall through to the
    // base class and its ordinary tooltip.
    if (mirroredIconRect().contains(help->pos())) {
      const QString names = session_->alsoOpenOn().join(QStringLiteral(", "));
      QToolTip::showText(help->globalPos(), plainTooltip(l10nOf(this).text(kRailAlsoOpenOn, {{"devices", names}})),
                         this);
      return true;
    }
  }
  return VoInteractive::event(event);
}

void RailSessionEntry::paintContent(QPainter& painter, const VoInteractionState&) {
  const Vo v = vo();
  const QRectF box(rect());
  voDrawBox(painter, box.adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, backgroundColor(), borderColor());
  const bool local = dynamic_cast<const LocalTerminalSession*>(session_.get()) != nullptr;
  const QColor strong = isSelected() ? v.colors.ink : v.colors.inkMuted;

  if (collapsed_) {
    const VoTextStyle style = initialsStyle(v, strong, 600);
    const qreal text = voLineHeight(style);
    const qreal dot = groupColor_ ? kTileDotGap + kGroupDotCollapsed : 0;
    // Top of the block that place() also centres; the room below the text and dot is left for the
    // signal line child.
    const qreal top = (box.height() - (text + dot + kTileGap + signal_->sizeHint().height())) / 2;
    if (local) {
      shellIcon(ShellIcon::computer)
          .paint(painter,
                 QRectF(box.center().x() - kTileIcon / 2.0, top + (text - kTileIcon) / 2, kTileIcon, kTileIcon),
                 strong);
    } else {
      voDrawLine(painter, QRectF(0, top, box.width(), text), initials(title()), style, Qt::AlignHCenter);
    }
    if (groupColor_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(groupColorOf(*groupColor_, v.colors));
      painter.drawEllipse(QRectF(box.center().x() - kGroupDotCollapsed / 2.0, top + text + kTileDotGap,
                                 kGroupDotCollapsed, kGroupDotCollapsed));
    }
    return;
  }

  // Row 1: local icon, title, mirrored and split icons (the close button is a child at the end).
  qreal left = kSessionInsetLeft;
  // Shrinks as each item at the right end claims its space, and the title gets what remains. The
  // order of the steps must match mirroredIconRect(), or the title would run into the devices
  // icon.
  qreal right = width() - kSessionInsetRight;
  const QRectF row1(left, kSessionInsetTop, right - left, kSessionTitleRow);
  if (local) {
    shellIcon(ShellIcon::computer)
        .paint(painter, QRectF(left, row1.center().y() - kSessionIcon / 2.0, kSessionIcon, kSessionIcon), strong);
    left += kSessionIcon + kGap;
  }
  if (close_->isVisible()) right -= kCloseButton;
  if (splitPartner_) {
    shellIcon(ShellIcon::splitVertical)
        .paint(painter,
               QRectF(right - kSessionSmallIcon, row1.center().y() - kSessionSmallIcon / 2.0, kSessionSmallIcon,
                      kSessionSmallIcon),
               v.colors.inkMuted);
    right -= kSessionSmallIcon + kGap;
  }
  if (mirrored()) {
    shellIcon(ShellIcon::devices).paint(painter, mirroredIconRect(), v.colors.inkMuted);
    right -= kSessionSmallIcon + kGap;
  }
  voDrawLine(painter, QRectF(left, row1.top(), right - left, row1.height()), title(), entryTitleStyle(v, isSelected()));

  // Row 2, between the title and the signal line: endpoint or path (3/5), status (2/5).
  const qreal lineTop = signal_->geometry().top();
  // Centres the row in the free space. If row 1 ends at 28, the signal line starts at 52 and the
  // row is 16 high, it starts at 32.
  const qreal row2Top = row1.bottom() + (lineTop - row1.bottom() - kSessionDetailRow) / 2;
  // The padding between the columns is taken off before the split, so both columns and the padding
  // fill the width exactly: 150 left over gives 90 and 60.
  const qreal width2 = width() - kSessionInsetLeft - kSessionInsetRight - kRailEntryPadding;
  const QRectF endpointRect(kSessionInsetLeft, row2Top, width2 * 3 / 5, kSessionDetailRow);
  const QRectF statusRect(endpointRect.right() + kRailEntryPadding, row2Top, width2 * 2 / 5, kSessionDetailRow);
  const std::optional<QString> path = linkPathText(l10nOf(this), session_->link());
  if (path) {
    voDrawLine(painter, endpointRect, *path, mutedSmall(v));
  } else {
    VoTextStyle mono = v.type.mono(11, v.colors.inkMuted);
    mono.lineHeight = 1.2;
    voDrawLine(painter, endpointRect, session_->endpoint(), mono);
  }
  voDrawLine(painter, statusRect, statusText(), mutedSmall(v), Qt::AlignRight);
}

}  // namespace quorindal
