/*
 * Draws the sessions that are open on the user's other devices, as rows with one button or as
 * tiles with initials in the collapsed rail. otherDeviceActionOf() chooses what a row's button
 * does, and the constructor fixes that choice together with its icon, so a row does not follow
 * later changes of the session. The owner supplies the callbacks through setOnResume() and
 * setOnRemove(), and the button looks them up when it is pressed. Rows and tiles mark a stale
 * session with faded colours, and both rebuild their texts when the language changes.
 */
#include "ui/shell/rail_other_device_entry.h"

#include "core/clock.h"
#include "l10n/localization_scope.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/shell/handoff_actions.h"
#include "ui/shell/kept_session_actions.h"
#include "ui/shell/rail_entry_style.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_metrics.h"
#include "ui/shell/shell_texts.h"
#include "ui/util/endpoint_format.h"
#include "ui/util/size_time_format.h"
#include "ui/widgets/vo_icon_button.h"
#include "ui/widgets/vo_paint.h"

namespace quorindal {

using namespace shell;
using namespace rail_style;

namespace {

constexpr int kRowHeight = 60;
constexpr int kPhoneRowHeight = 72;
constexpr int kTouchRowHeight = 66;
constexpr int kDevicesIcon = 11;
constexpr qreal kStaleOpacity = 0.55;

// The time of the state's clock once the row is placed under the root, the wall clock before.
Timestamp nowFor(const QWidget* widget) {
  const ProviderScope* scope = ProviderScope::nearest(widget);
  // Without a scope or container the wall clock has to do, so details() also works for a row that
  // has no place in the window yet.
  if (!scope || !scope->container()) return Timestamp::now();
  return Timestamp::fromDateTime(scope->container()->read(clockProvider)->now());
}

QColor faded(QColor color) {
  // Scales the alpha the colour already has instead of replacing it: an opaque colour ends at
  // 0.55, one at 0.6 ends at 0.33.
  color.setAlphaF(color.alphaF() * kStaleOpacity);
  return color;
}

}  // namespace

OtherDeviceAction otherDeviceActionOf(const OtherDeviceSession& session) {
  // Staleness is tested first, so a stale session without persistence offers removal and not the
  // disabled button.
  if (session.stale) return OtherDeviceAction::remove;
  if (session.record->persistence() == SessionPersistence::none) return OtherDeviceAction::notResumable;
  return OtherDeviceAction::resume;
}

// --- OtherDeviceRow

OtherDeviceRow::OtherDeviceRow(OtherDeviceSession session, bool phone, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)), phone_(phone) {
  // The record is read from session_ because the argument has been moved from; it must not be
  // null, here or in the other methods.
  const QString id = session_.record->id();
  setObjectName(QStringLiteral("live-") + id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(phone_ ? 0 : VoRadius::control);
  const int side = phone_ ? kPhoneRememberedButton : kRememberedButton;
  const int glyph = phone_ ? kPhoneRememberedButtonIcon : kRememberedButtonIcon;
  const OtherDeviceAction action = otherDeviceActionOf(session_);
  const VoIcon icon = action == OtherDeviceAction::remove         ? VoIcon(VoGlyph::close)
                      : action == OtherDeviceAction::notResumable ? VoIcon(VoGlyph::eyeOff)
                                                                  : shellIcon(ShellIcon::download);
  action_ = smallRailButton(this, icon, side, glyph);
  action_->setObjectName((action == OtherDeviceAction::notResumable ? QStringLiteral("live-not-resumable-")
                                                                    : QStringLiteral("live-action-")) +
                         id);
  // Removing needs only the record, while resuming also needs the host. For a session that is not
  // resumable the button stays disabled and only shows its icon and tip.
  action_->setEnabled(action == OtherDeviceAction::remove ||
                      (action == OtherDeviceAction::resume && session_.host != nullptr));
  // The callbacks are read at the press and not copied here, so they can be set after
  // construction; an empty one makes the press do nothing.
  action_->setOnPressed([this, action] {
    if (action == OtherDeviceAction::remove && onRemove_) onRemove_();
    if (action == OtherDeviceAction::resume && onResume_) onResume_();
  });
  // With a mouse the button starts hidden and appears while the pointer is over the row; phones
  // and touch screens have no hover, so it stays visible there.
  action_->setVisible(buttonAlwaysShown());
  followLanguage(this, [this, action](const AppLocalizations& l10n) {
    action_->setTip(l10n.text(action == OtherDeviceAction::remove         ? shell_texts::removeRecord
                              : action == OtherDeviceAction::notResumable ? shell_texts::withoutMultiplexer
                                                                          : shell_texts::resumeHere));
    setSemanticLabel(resumeFromText(l10n, *session_.record));
    update();
  });
}

bool OtherDeviceRow::buttonAlwaysShown() const { return phone_ || vo().touch(); }

void OtherDeviceRow::setOnResume(std::function<void()> onResume) {
  onResume_ = std::move(onResume);
  // Stale or not, a session whose host is here and that a multiplexer keeps opens on a tap.
  if (session_.resumable()) setOnTap(onResume_);
}

void OtherDeviceRow::setOnRemove(std::function<void()> onRemove) { onRemove_ = std::move(onRemove); }

QString OtherDeviceRow::secondLine() const {
  return session_.resumable() ? session_.endpoint : hostRemovedText(l10nOf(this));
}

QString OtherDeviceRow::details() const {
  const AppLocalizations& l10n = l10nOf(this);
  const LiveSessionItem& record = *session_.record;
  // Device and time always come first; the other parts follow only when they apply. Several links
  // make one part: "a" and "b" are joined to "a, b" before the dots are added.
  QStringList parts{record.deviceName(), relativeTime(l10n, record.lastSeenAt(), nowFor(this))};
  if (session_.stale) parts << l10n.text(shell_texts::staleSession);
  if (record.persistence() == SessionPersistence::none) parts << l10n.text(shell_texts::notResumable);
  if (!record.links().isEmpty()) {
    parts << l10n.text(shell_texts::sessionLinks, {{"aliases", record.links().join(QStringLiteral(", "))}});
  }
  return parts.join(QStringLiteral(" · "));
}

QSize OtherDeviceRow::sizeHint() const {
  return {0, phone_ ? kPhoneRowHeight : vo().touch() ? kTouchRowHeight : kRowHeight};
}

void OtherDeviceRow::resizeEvent(QResizeEvent* event) {
  VoInteractive::resizeEvent(event);
  const int side = action_->side();
  const int right = phone_ ? kPhoneRowRight : kRememberedRight;
  // The button is placed near the top, beside the title, and also while it is hidden, since
  // painting reads its position.
  action_->setGeometry(width() - right - side, kRailEntryPadding / 2, side, side);
}

void OtherDeviceRow::enterEvent(QEnterEvent* event) {
  VoInteractive::enterEvent(event);
  action_->setVisible(true);
}

void OtherDeviceRow::leaveEvent(QEvent* event) {
  VoInteractive::leaveEvent(event);
  // Evaluated again at each leave, so a change of the touch setting takes effect here.
  action_->setVisible(buttonAlwaysShown());
}

void OtherDeviceRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = v.colors.remote();
  // The hover colour is laid over the remote colour instead of replacing it, so the row keeps its
  // tint under the pointer.
  if (state.hovered && hasTap()) fill = voCompositeOver(v.colors.hover(), fill);
  voDrawBox(painter, box, phone_ ? 0 : VoRadius::control, fill, phone_ ? QColor() : v.colors.remoteLine());
  // In a stale row the title loses its stronger colour too and looks as muted as the lines below
  // it.
  const QColor ink = session_.stale ? faded(v.colors.inkMuted) : v.colors.ink;
  const QColor muted = session_.stale ? faded(v.colors.inkMuted) : v.colors.inkMuted;
  const qreal left = phone_ ? kPhoneRowLeft : kRememberedLeft;
  const qreal right = width() - (phone_ ? kPhoneRowRight : kRememberedRight);
  VoTextStyle title = phone_ ? v.type.bodyStrong() : v.type.ui(v.type.sizeBase());
  title.color = ink;
  title.lineHeight = 1.2;
  VoTextStyle endpoint = v.type.mono(v.type.sizeSm(), muted);
  endpoint.lineHeight = 1.2;
  VoTextStyle detail = mutedSmall(v);
  detail.color = muted;
  const qreal titleHeight = voLineHeight(title);
  const qreal endpointHeight = voLineHeight(endpoint);
  const qreal detailHeight = voLineHeight(detail);
  // Centres the three lines and two gaps as one block: in a box 59 high with lines of 18, 15 and
  // 14 and gaps of 2, the first line starts at 4.
  qreal top = (box.height() - titleHeight - endpointHeight - detailHeight - 2 * kSmallGap) / 2;
  // The title ends at the button even while that is hidden, so it does not shift or shorten when
  // the pointer enters. The lines below run on to the right margin.
  voDrawLine(painter, QRectF(left, top, action_->geometry().left() - left, titleHeight), session_.record->title(),
             title);
  top += titleHeight + kSmallGap;
  voDrawLine(painter, QRectF(left, top, right - left, endpointHeight), secondLine(), endpoint);
  top += endpointHeight + kSmallGap;
  shellIcon(ShellIcon::devices)
      .paint(painter, QRectF(left, top + (detailHeight - kDevicesIcon) / 2, kDevicesIcon, kDevicesIcon), muted);
  const qreal detailLeft = left + kDevicesIcon + 4;
  voDrawLine(painter, QRectF(detailLeft, top, right - detailLeft, detailHeight), details(), detail);
}

// --- OtherDeviceTile

OtherDeviceTile::OtherDeviceTile(OtherDeviceSession session, QWidget* parent)
    : VoInteractive(parent), session_(std::move(session)) {
  setObjectName(QStringLiteral("live-tile-") + session_.record->id());
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // The tile has room for initials only, so the full text goes into the tooltip and the semantic
  // label.
  followLanguage(this, [this](const AppLocalizations& l10n) {
    const QString text = resumeFromText(l10n, *session_.record);
    setSemanticLabel(text);
    setTooltip(plainTooltip(text));
  });
}

QSize OtherDeviceTile::sizeHint() const { return {0, kTileHeight}; }

void OtherDeviceTile::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = v.colors.remote();
  if (state.hovered) fill = voCompositeOver(v.colors.hover(), fill);
  voDrawBox(painter, box, VoRadius::control, fill, v.colors.remoteLine());
  // Only the initials and the icon fade for a stale session; the background and border stay as
  // they are.
  const QColor color = session_.stale ? faded(v.colors.inkMuted) : v.colors.inkMuted;
  const VoTextStyle letters = initialsStyle(v, color, 600);
  const qreal lettersHeight = voLineHeight(letters);
  // Initials, gap and icon are centred as one block, and the icon below is placed from the same
  // top.
  const qreal top = (box.height() - lettersHeight - kTileDotGap - kDevicesIcon) / 2;
  voDrawLine(painter, QRectF(0, top, box.width(), lettersHeight), initials(session_.record->title()), letters,
             Qt::AlignHCenter);
  shellIcon(ShellIcon::devices)
      .paint(
          painter,
          QRectF(box.center().x() - kDevicesIcon / 2.0, top + lettersHeight + kTileDotGap, kDevicesIcon, kDevicesIcon),
          color);
}

}  // namespace quorindal
