/*
 * Draws the rail's entries: fixed destinations, running sessions, remembered sessions and kept
 * ones, some with a compact tile form. Each widget paints its own ground, icon and texts, while
 * small buttons and the signal line are children positioned by hand on resize. Painting then reads
 * the children's geometry to know where text must end, so placement comes before painting. Setters
 * store a value and ask for a repaint, and also for a new layout or placement where the value
 * changes a size or a position. Translated texts are renewed through followLanguage().
 */
#include "ui/shell/rail_entries.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/shell/kept_session_actions.h"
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

namespace {

// The names in braces are filled by key, so `devices` has to match the key passed in
// RailSessionEntry::event(), in both languages. The same holds for `device` and `when` in kKeptOn
// and KeptSessionRow::secondLine().
const Text kRailAlsoOpenOn{"rail.alsoOpenOn", "also open on {devices}", "aussi ouvert sur {devices}"};
const Text kOpenAgain{"rail.openAgain", "Open the session again", "Relancer la session"};
const Text kForget{"rail.forget", "Forget", "Oublier"};
const Text kRailResume{"rail.resume", "Resume", "Reprendre"};
const Text kRailTerminate{"rail.terminate", "Terminate", "Terminer"};
const Text kKeptOn{"rail.keptOn", "{device} · kept {when}", "{device} · conservée {when}"};
const CountedText kKeptCount{"rail.keptCount",
                             {.one = "{count} kept session", .other = "{count} kept sessions"},
                             {.one = "{count} session conservée", .other = "{count} sessions conservées"}};

// Rows may be labelled before they are placed under the root: the platform's language until then.
const AppLocalizations& l10nOf(const QWidget* widget) { return AppLocalizations::inEffect(widget); }

// UI text of the base size (larger on touch screens), strong when selected, line height 1.2.
VoTextStyle entryTitleStyle(const Vo& vo, bool selected) {
  VoTextStyle style = selected ? vo.type.bodyStrong() : vo.type.ui(vo.type.sizeBase());
  style.lineHeight = 1.2;
  return style;
}

VoTextStyle mutedSmall(const Vo& vo, double lineHeight = 1.2) {
  VoTextStyle style = vo.type.caption();
  style.lineHeight = lineHeight;
  return style;
}

VoTextStyle initialsStyle(const Vo& vo, const QColor& color, int weight) {
  return vo.type.mono(vo.type.sizeSm(), color, weight);
}

// A small icon button drawn `side` square with a `glyph`-sized icon.
VoIconButton* smallRailButton(QWidget* parent, const VoIcon& icon, int side, int glyph) {
  // Made without texts or a handler: callers set the tip when the language is known and the action
  // with setOnPressed(). The Qt parent owns the button, so the rows never delete it.
  auto* button = new VoIconButton(icon, QString(), {}, parent);
  button->setSide(side);
  button->setIconSize(glyph);
  return button;
}

}  // namespace

// Qt guesses whether a tooltip is rich text. Wrapping and escaping settle that: a title such as
// `a&b` shows as typed, line breaks stay and long lines do not wrap. Empty text is returned as it
// is, because the wrapped form would no longer be empty and Qt would show a tooltip for it.
QString plainTooltip(const QString& text) {
  if (text.isEmpty()) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// --- RailFixedEntry

RailFixedEntry::RailFixedEntry(QWidget* parent) : VoInteractive(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // The height from sizeHint() differs on touch screens, so the layout has to ask for it again.
  voWatch(this, [this] { updateGeometry(); });
}

// The flag is set before refreshTooltip(), which reads it to decide whether the hint is shown.
void RailFixedEntry::setCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  refreshTooltip();
  updateGeometry();
  update();
}

void RailFixedEntry::setIcon(const VoIcon& icon) {
  icon_ = icon;
  update();
}

void RailFixedEntry::setLabel(const QString& label) {
  label_ = label;
  setSemanticLabel(label);
  update();
}

// The hint is kept even while the entry is expanded and has no tooltip; setCollapsed(true) brings
// it out later.
void RailFixedEntry::setHint(const QString& hint) {
  hint_ = hint;
  refreshTooltip();
}

// Having a subtitle makes the entry taller, hence the new layout. An empty string still counts as
// a subtitle and reserves the second line; only nullopt removes it.
void RailFixedEntry::setSubtitle(const std::optional<QString>& subtitle) {
  subtitle_ = subtitle;
  updateGeometry();
  update();
}

void RailFixedEntry::refreshTooltip() { setTooltip(collapsed_ ? plainTooltip(hint_) : QString()); }

// The collapsed state plays no part: a collapsed entry with a subtitle keeps the extra height
// although only its icon is painted.
QSize RailFixedEntry::sizeHint() const {
  const Vo v = vo();
  const int base = touchOr(v, kRailEntryHeight, kRailEntryHeightTouch);
  return {0, subtitle_ ? base + kRailSubtitleExtra : base};
}

void RailFixedEntry::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  if (isSelected()) {
    voDrawBox(painter, box, VoRadius::control, v.colors.selection());
  } else if (state.hovered) {
    voDrawBox(painter, box, VoRadius::control, v.colors.hover());
  }
  // Selection sets the strength of the icon as well as the ground; hovering changes the ground
  // alone.
  const QColor iconColor = isSelected() ? v.colors.ink : v.colors.inkMuted;
  if (collapsed_) {
    icon_.paint(painter,
                QRectF(box.center().x() - kRailIcon / 2.0, box.center().y() - kRailIcon / 2.0, kRailIcon, kRailIcon),
                iconColor);
    return;
  }
  const qreal left = kRailEntryPadding;
  icon_.paint(painter, QRectF(left, box.center().y() - kRailIcon / 2.0, kRailIcon, kRailIcon), iconColor);
  const qreal textLeft = left + kRailIcon + kRailIconGap;
  const QRectF column(textLeft, 0, box.width() - textLeft - kRailEntryPadding, box.height());
  const VoTextStyle labelStyle = entryTitleStyle(v, isSelected());
  if (!subtitle_) {
    voDrawLine(painter, column, label_, labelStyle);
    return;
  }
  const VoTextStyle subtitleStyle = mutedSmall(v);
  const qreal labelHeight = voLineHeight(labelStyle);
  const qreal subtitleHeight = voLineHeight(subtitleStyle);
  // Label and subtitle are centred as one block. In a height of 48 with lines of 18 and 14, the
  // label starts at 8 and the subtitle at 26.
  const qreal top = (box.height() - labelHeight - subtitleHeight) / 2;
  voDrawLine(painter, QRectF(column.left(), top, column.width(), labelHeight), label_, labelStyle);
  voDrawLine(painter, QRectF(column.left(), top + labelHeight, column.width(), subtitleHeight), *subtitle_,
             subtitleStyle);
}

// --- RailSessionEntry

RailSessionEntry::RailSessionEntry(TerminalSessionPtr session, bool collapsed, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)), collapsed_(collapsed) {
  setObjectName(QStringLiteral("rail-session-") + session_->id());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // Comes before the connections and the first placement, since place() and the link handler use
  // it without a null check.
  signal_ = new SignalLine(session_->state(), 2, this);
  // close_ stays null in the collapsed form, so code that uses it must first test either the
  // pointer or collapsed_.
  if (!collapsed_) {
    close_ = smallRailButton(this, VoGlyph::close, kCloseButton, kSessionSmallIcon);
    close_->setObjectName(QStringLiteral("rail-session-close-") + session_->id());
    close_->setOnPressed([this] {
      if (onClose_) onClose_();
    });
  }
  // The signal line holds a state of its own and has to be told; the status and path texts are
  // read from the link at the next paint.
  connect(session_.get(), &TerminalSession::linkChanged, this, [this] {
    signal_->setState(session_->state());
    update();
  });
  // The name is also in the spoken label and the tooltip, so a repaint alone would leave those
  // stale. The list of other devices appears only in painting and in the tooltip built on demand,
  // so there a repaint is enough.
  connect(session_.get(), &TerminalSession::customNameChanged, this, &RailSessionEntry::refresh);
  connect(session_.get(), &TerminalSession::alsoOpenOnChanged, this, [this] { update(); });
  connect(this, &VoInteractive::interactionStateChanged, this, &RailSessionEntry::place);
  voWatch(this, [this] {
    updateGeometry();
    place();
  });
  // The spoken label and the tooltip are built from the title and the endpoint, not from
  // translated text, so only the close tip and the painted texts follow the language.
  followLanguage(this, [this](const AppLocalizations& l10n) {
    if (close_) close_->setTip(l10n.text(widget_texts::close));
    update();
  });
  // Sets the spoken label and the tooltip for the first time; later calls come when the custom
  // name changes.
  refresh();
}

void RailSessionEntry::setSplitPartner(bool partner) {
  splitPartner_ = partner;
  update();
}

// In a tile the dot takes up height and moves the signal line, so the child is placed again. The
// split icon above is painted only and needs no placement.
void RailSessionEntry::setGroupColor(std::optional<GroupColor> color) {
  groupColor_ = color;
  place();
  update();
}

void RailSessionEntry::setOnOpen(std::function<void()> onOpen) { setOnTap(std::move(onOpen)); }

void RailSessionEntry::setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

// True while at least one other device has the session open. It decides the ground, the border,
// the devices icon and its tooltip.
bool RailSessionEntry::mirrored() const { return !session_->alsoOpenOn().isEmpty(); }

QString RailSessionEntry::title() const { return session_->title(); }

QString RailSessionEntry::detailText() const {
  return linkPathText(l10nOf(this), session_->link()).value_or(session_->endpoint());
}

QString RailSessionEntry::statusText() const { return linkStatusText(l10nOf(this), session_->link()); }

void RailSessionEntry::refresh() {
  setSemanticLabel(title());
  setTooltip(collapsed_ ? plainTooltip(title() + QStringLiteral(" (") + session_->endpoint() + QLatin1Char(')'))
                        : QString());
  update();
}

// Selection wins over hover. On a mirrored session the overlay is blended over the remote colour,
// so both remain visible; otherwise the overlay is returned alone. A plain entry that is neither
// selected nor hovered is transparent.
QColor RailSessionEntry::backgroundColor() const {
  const VoColors c = vo().colors;
  const QColor base = mirrored() ? c.remote() : QColor(Qt::transparent);
  QColor overlay;
  if (isSelected()) {
    overlay = c.selection();
  } else if (interactionState().hovered) {
    overlay = c.hover();
  }
  if (!overlay.isValid()) return base;
  return mirrored() ? voCompositeOver(overlay, base) : overlay;
}

// An invalid colour stands for no border.
QColor RailSessionEntry::borderColor() const { return mirrored() ? vo().colors.remoteLine() : QColor(); }

QSize RailSessionEntry::sizeHint() const {
  const Vo v = vo();
  return {0, collapsed_ ? kTileHeight : touchOr(v, kSessionEntryHeight, kSessionEntryHeightTouch)};
}

void RailSessionEntry::resizeEvent(QResizeEvent* event) {
  // The children are in no Qt layout, so each resize has to position them again.
  VoInteractive::resizeEvent(event);
  place();
}

// The signal line and the close button are children; everything else is painted.
void RailSessionEntry::place() {
  const Vo v = vo();
  if (collapsed_) {
    // Initials, optional dot, gap and signal line form one centred block, which paintContent()
    // computes again with the same style weight; a change in one must be made in the other. With a
    // height of 56, text of 16, a dot with its gap of 8, a gap of 4 and a line of 2, the block is
    // 30 and the line sits at 13 + 28 = 41. Without the dot it sits at 17 + 20 = 37.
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
  // Touch screens have no hover, so there the button stays visible. The tile has returned above,
  // which is why close_ needs no check.
  const bool showClose = v.touch() || interactionState().hovered;
  close_->setVisible(showClose);
  close_->setGeometry(width() - kSessionInsetRight - kCloseButton, kSessionInsetTop, kCloseButton, kCloseButton);
}

// Counts inwards from the right edge, past the close button and the split icon where they show, in
// the order paintContent() uses. With a width of 240, an inset of 8, a button of 20, an icon of 14
// and a gap of 4, the edge goes 232, 212, 194 and the icon spans 180 to 194. The result is empty
// when no icon is painted.
QRectF RailSessionEntry::mirroredIconRect() const {
  if (collapsed_ || !mirrored()) return {};
  qreal right = width() - kSessionInsetRight;
  if (close_->isVisible()) right -= kCloseButton;
  if (splitPartner_) right -= kSessionSmallIcon + kGap;
  return {right - kSessionSmallIcon, kSessionInsetTop + (kSessionTitleRow - kSessionSmallIcon) / 2.0,
          qreal(kSessionSmallIcon), qreal(kSessionSmallIcon)};
}

bool RailSessionEntry::event(QEvent* event) {
  // The devices icon is painted, not a widget, so the pointer is tested against its rectangle. An
  // empty rectangle contains no point, and the event then goes on to the base class. Returning
  // true keeps the base from handling the tooltip a second time.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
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
  // The half pixel inset puts a one pixel outline on whole pixels instead of across two.
  voDrawBox(painter, box.adjusted(0.5, 0.5, -0.5, -0.5), VoRadius::control, backgroundColor(), borderColor());
  // The cast gives null for a session of another type. A local one shows a computer icon: instead
  // of the initials in a tile, before the title in the full entry.
  const bool local = dynamic_cast<const LocalTerminalSession*>(session_.get()) != nullptr;
  const QColor strong = isSelected() ? v.colors.ink : v.colors.inkMuted;

  if (collapsed_) {
    const VoTextStyle style = initialsStyle(v, strong, 600);
    const qreal text = voLineHeight(style);
    const qreal dot = groupColor_ ? kTileDotGap + kGroupDotCollapsed : 0;
    const qreal top = (box.height() - (text + dot + kTileGap + signal_->sizeHint().height())) / 2;
    if (local) {
      // The icon is centred within the height of the initials it replaces, so the dot and the
      // signal line stay where place() expects them.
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
  qreal right = width() - kSessionInsetRight;
  const QRectF row1(left, kSessionInsetTop, right - left, kSessionTitleRow);
  if (local) {
    shellIcon(ShellIcon::computer)
        .paint(painter, QRectF(left, row1.center().y() - kSessionIcon / 2.0, kSessionIcon, kSessionIcon), strong);
    left += kSessionIcon + kGap;
  }
  // From here `right` moves inwards with each icon and the title gets what is left.
  // mirroredIconRect() starts from the widget's width and not from `right`, so the two must take
  // off the same amounts in the same order.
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
  const qreal row2Top = row1.bottom() + (lineTop - row1.bottom() - kSessionDetailRow) / 2;
  // The padding is the gap between the two texts: an inner width of 258 with a padding of 8 gives
  // 150 to the endpoint and 100 to the status.
  const qreal width2 = width() - kSessionInsetLeft - kSessionInsetRight - kRailEntryPadding;
  const QRectF endpointRect(kSessionInsetLeft, row2Top, width2 * 3 / 5, kSessionDetailRow);
  const QRectF statusRect(endpointRect.right() + kRailEntryPadding, row2Top, width2 * 2 / 5, kSessionDetailRow);
  // The same choice as detailText(), made here because the font depends on it: a path from the
  // link is set in the caption style, the endpoint in monospace.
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

// --- RememberedSessionRow

RememberedSessionRow::RememberedSessionRow(RememberedSession session, bool phone, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)), phone_(phone) {
  setObjectName(QStringLiteral("remembered-") + session_.id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Phone rows are filled to their edges with square corners, so the focus ring has none either.
  setFocusRingRadius(phone_ ? 0 : VoRadius::control);
  const int side = phone_ ? kPhoneRememberedButton : kRememberedButton;
  const int glyph = phone_ ? kPhoneRememberedButtonIcon : kRememberedButtonIcon;
  open_ = smallRailButton(this, shellIcon(ShellIcon::play), side, glyph);
  open_->setObjectName(QStringLiteral("remembered-open-") + session_.id);
  forget_ = smallRailButton(this, VoGlyph::close, side, glyph);
  forget_->setObjectName(QStringLiteral("remembered-forget-") + session_.id);
  // Registered after both buttons are made, because refreshLabels() uses them without a check.
  followLanguage(this, [this](const AppLocalizations&) { refreshLabels(); });
}

// The session's own name, if it has one, replaces the title; the spoken label and the painting
// both go through here.
QString RememberedSessionRow::displayName() const { return session_.name.value_or(session_.title); }

// The place is part of the spoken label as well as the second line, so both are renewed.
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

// The row and its play button do the same thing. The tap takes a copy first and the button the
// original; in the other order the tap would be given a moved-from function.
void RememberedSessionRow::setOnReopen(std::function<void()> onReopen) {
  setOnTap(onReopen);
  open_->setOnPressed(std::move(onReopen));
}

void RememberedSessionRow::setOnForget(std::function<void()> onForget) { forget_->setOnPressed(std::move(onForget)); }

QSize RememberedSessionRow::sizeHint() const { return {0, phone_ ? kPhoneRememberedRowHeight : kRememberedRowHeight}; }

void RememberedSessionRow::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  // Both buttons have the same side, so one measure serves. Forget is at the right end and open
  // directly before it: with a width of 300, a margin of 8 and a side of 28, they start at 264 and
  // 236.
  const int side = open_->side();
  const int right = phone_ ? kPhoneRowRight : kRememberedRight;
  const int top = (height() - side) / 2;
  forget_->setGeometry(width() - right - side, top, side, side);
  open_->setGeometry(width() - right - 2 * side, top, side, side);
}

void RememberedSessionRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  QColor fill;
  // Pressed is tested first, as a pressed row is normally hovered too and would otherwise show
  // only the hover colour.
  if (state.pressed) {
    fill = v.colors.pressed();
  } else if (state.hovered) {
    fill = v.colors.hover();
  }
  if (phone_) {
    if (fill.isValid()) painter.fillRect(box, fill);
    // The dividing line is drawn after the fill, which would cover it, and takes the lowest pixel
    // row.
    painter.fillRect(QRectF(0, box.height() - 1, box.width(), 1), v.colors.line);
  } else if (fill.isValid()) {
    voDrawBox(painter, box, VoRadius::control, fill);
  }
  const int icon = phone_ ? kPhoneRememberedIcon : kRememberedIcon;
  const qreal left = phone_ ? kPhoneRowLeft : kRememberedLeft;
  (session_.local ? shellIcon(ShellIcon::computer) : shellIcon(ShellIcon::history))
      .paint(painter, QRectF(left, box.center().y() - icon / 2.0, icon, icon), v.colors.inkMuted);
  const qreal textLeft = left + icon + kRailEntryPadding;
  // Text ends where the open button begins, so this relies on resizeEvent() having placed it.
  const qreal textRight = open_->geometry().left();
  VoTextStyle name = phone_ ? v.type.bodyStrong() : v.type.ui(v.type.sizeBase());
  name.lineHeight = 1.2;
  const VoTextStyle placeStyle = mutedSmall(v);
  const qreal nameHeight = voLineHeight(name);
  const qreal placeHeight = voLineHeight(placeStyle);
  // Centres name, gap and place together: in a height of 48 with 17, 2 and 13, the name starts at
  // 8 and the place at 27.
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
  // The name does not depend on the language, so it is set once; the tooltip below contains a
  // translated phrase and is rebuilt.
  setSemanticLabel(displayName());
  followLanguage(this, [this](const AppLocalizations& l10n) {
    setTooltip(plainTooltip(displayName() + QStringLiteral(" · ") + l10n.text(kOpenAgain)));
  });
}

QString PreviousTile::displayName() const { return session_.name.value_or(session_.title); }

QSize PreviousTile::sizeHint() const { return {0, kTileHeight}; }

void PreviousTile::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  voDrawBox(painter, box, VoRadius::control, state.hovered ? v.colors.hover() : QColor(), v.colors.line);
  voDrawLine(painter, QRectF(rect()), initials(displayName()), v.type.mono(v.type.sizeSm(), v.colors.inkMuted),
             Qt::AlignHCenter);
}

// --- KeptSessionRow

KeptSessionRow::KeptSessionRow(KeptSession session, bool phone, QWidget* parent)
    : VoInteractive(parent), kept_(std::move(session)), phone_(phone) {
  // Read from kept_, since the parameter has been moved from by now. The record is used without a
  // check here and below, so it must not be null.
  const QString id = kept_.record->id();
  setObjectName(QStringLiteral("kept-") + id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(phone_ ? 0 : VoRadius::control);
  const int side = phone_ ? kPhoneRememberedButton : kRememberedButton;
  const int glyph = phone_ ? kPhoneRememberedButtonIcon : kRememberedButtonIcon;
  // Without a host there is nothing to resume on, so the button is not made and resume_ stays
  // null. Terminate is offered in both cases.
  if (kept_.host) {
    resume_ = smallRailButton(this, shellIcon(ShellIcon::download), side, glyph);
    resume_->setObjectName(QStringLiteral("kept-resume-") + id);
  }
  terminate_ = smallRailButton(this, shellIcon(ShellIcon::stop), side, glyph);
  terminate_->setObjectName(QStringLiteral("kept-terminate-") + id);
  followLanguage(this, [this](const AppLocalizations& l10n) {
    if (resume_) resume_->setTip(l10n.text(kRailResume));
    terminate_->setTip(l10n.text(kRailTerminate));
    setSemanticLabel(kept_.record->title() + QStringLiteral(", ") + secondLine());
  });
}

// Built anew at each call, so the age is the one at the time of the paint. A removed host replaces
// both device and age.
QString KeptSessionRow::secondLine() const {
  const AppLocalizations& l10n = l10nOf(this);
  if (!kept_.host) return hostRemovedText(l10n);
  return l10n.text(kKeptOn,
                   {{"device", kept_.record->deviceName()}, {"when", relativeTime(l10n, kept_.record->detachedAt())}});
}

// Without a host the handler is dropped: the row gets no tap and there is no button to give it to.
// Otherwise the tap takes its copy before the button takes the original.
void KeptSessionRow::setOnResume(std::function<void()> onResume) {
  if (!kept_.host) return;
  setOnTap(onResume);
  resume_->setOnPressed(std::move(onResume));
}

void KeptSessionRow::setOnTerminate(std::function<void()> onTerminate) {
  terminate_->setOnPressed(std::move(onTerminate));
}

QSize KeptSessionRow::sizeHint() const { return {0, phone_ ? kPhoneRememberedRowHeight : kRememberedRowHeight}; }

void KeptSessionRow::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  const int side = terminate_->side();
  const int right = phone_ ? kPhoneRowRight : kRememberedRight;
  const int top = (height() - side) / 2;
  terminate_->setGeometry(width() - right - side, top, side, side);
  // Without this button its space is not left blank, as the text then runs up to the terminate
  // button.
  if (resume_) resume_->setGeometry(width() - right - 2 * side, top, side, side);
}

void KeptSessionRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  // Only a row that can be tapped reacts to hovering, so one whose host is gone stays flat.
  if (state.hovered && hasTap()) voDrawBox(painter, box, phone_ ? 0 : VoRadius::control, v.colors.hover());
  const int icon = phone_ ? kPhoneRememberedIcon : kRememberedIcon;
  const qreal left = phone_ ? kPhoneRowLeft : kRememberedLeft;
  shellIcon(ShellIcon::pauseCircle)
      .paint(painter, QRectF(left, box.center().y() - icon / 2.0, icon, icon), v.colors.inkMuted);
  const qreal textLeft = left + icon + kRailEntryPadding;
  const qreal textRight = (resume_ ? resume_ : terminate_)->geometry().left();
  VoTextStyle name = phone_ ? v.type.bodyStrong() : v.type.ui(v.type.sizeBase());
  name.lineHeight = 1.2;
  const VoTextStyle second = mutedSmall(v);
  const qreal nameHeight = voLineHeight(name);
  const qreal secondHeight = voLineHeight(second);
  const qreal top = (box.height() - nameHeight - kSmallGap - secondHeight) / 2;
  voDrawLine(painter, QRectF(textLeft, top, textRight - textLeft, nameHeight), kept_.record->title(), name);
  voDrawLine(painter, QRectF(textLeft, top + nameHeight + kSmallGap, textRight - textLeft, secondHeight), secondLine(),
             second);
}

// --- KeptTile

QString keptCountText(const QWidget* view, int count) { return l10nOf(view).count(kKeptCount, count); }

KeptTile::KeptTile(QWidget* parent) : VoInteractive(parent) {
  setObjectName(QStringLiteral("rail-kept-tile"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // Passing the stored count back through setCount() rebuilds the spoken label and the tooltip in
  // the new language.
  followLanguage(this, [this](const AppLocalizations&) { setCount(count_); });
}

// The spoken label and the tooltip carry the full phrase, while the tile itself paints just the
// number.
void KeptTile::setCount(int count) {
  count_ = count;
  const QString text = keptCountText(this, count);
  setSemanticLabel(text);
  setTooltip(plainTooltip(text));
  update();
}

QSize KeptTile::sizeHint() const { return {0, kTileHeight}; }

void KeptTile::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  voDrawBox(painter, box, VoRadius::control, state.hovered ? v.colors.hover() : QColor(), v.colors.line);
  VoTextStyle number = v.type.mono(v.type.sizeSm(), v.colors.inkMuted, 600);
  number.lineHeight = 1.1;
  const qreal numberHeight = voLineHeight(number);
  // Icon and number are stacked with no gap and centred together: in a height of 44 with 18 and
  // 14, the icon starts at 6 and the number at 24.
  const qreal top = (box.height() - kKeptTileIcon - numberHeight) / 2;
  shellIcon(ShellIcon::pauseCircle)
      .paint(painter, QRectF(box.center().x() - kKeptTileIcon / 2.0, top, kKeptTileIcon, kKeptTileIcon),
             v.colors.inkMuted);
  voDrawLine(painter, QRectF(0, top + kKeptTileIcon, box.width(), numberHeight), QString::number(count_), number,
             Qt::AlignHCenter);
}

}  // namespace quorindal
