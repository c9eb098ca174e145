/*
 * Draws the kept sessions of the rail, either as rows with buttons to resume and terminate, or as
 * one tile with their number. A row takes its content from the KeptSession given at construction
 * and does not change it afterwards; the owner adds the actions through setOnResume() and
 * setOnTerminate(). Whether the session has a host decides the rest: without one there is no
 * resume button, no tap and no hover background, and the second line says that the host was
 * removed. resizeEvent() places the buttons, and paintContent() fits the texts to the left of
 * them.
 */
#include "ui/shell/rail_kept_entry.h"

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

const Text kRailResume{"rail.resume", "Resume", "Reprendre"};
const Text kRailTerminate{"rail.terminate", "Terminate", "Terminer"};
const Text kKeptOn{"rail.keptOn", "{device} · kept {when}", "{device} · conservée {when}"};
const CountedText kKeptCount{"rail.keptCount",
                             {.one = "{count} kept session", .other = "{count} kept sessions"},
                             {.one = "{count} session conservée", .other = "{count} sessions conservées"}};

}  // namespace

// --- KeptSessionRow

KeptSessionRow::KeptSessionRow(KeptSession session, bool phone, QWidget* parent)
    : VoInteractive(parent), kept_(std::move(session)), phone_(phone) {
  // The constructor argument has already been moved from, so the id must come from kept_. The
  // record is used without a check here and in the other methods, so it must not be null.
  const QString id = kept_.record->id();
  setObjectName(QStringLiteral("kept-") + id);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(phone_ ? 0 : VoRadius::control);
  const int side = phone_ ? kPhoneRememberedButton : kRememberedButton;
  const int glyph = phone_ ? kPhoneRememberedButtonIcon : kRememberedButtonIcon;
  // Without a host resume_ stays null for the life of the row, so code that touches it has to test
  // it or the host first.
  if (kept_.host) {
    resume_ = smallRailButton(this, shellIcon(ShellIcon::download), side, glyph);
    resume_->setObjectName(QStringLiteral("kept-resume-") + id);
  }
  terminate_ = smallRailButton(this, shellIcon(ShellIcon::stop), side, glyph);
  terminate_->setObjectName(QStringLiteral("kept-terminate-") + id);
  // The buttons are created without a text, so their tips come from here and follow the language
  // together with the semantic label.
  followLanguage(this, [this](const AppLocalizations& l10n) {
    if (resume_) resume_->setTip(l10n.text(kRailResume));
    terminate_->setTip(l10n.text(kRailTerminate));
    setSemanticLabel(kept_.record->title() + QStringLiteral(", ") + secondLine());
  });
}

QString KeptSessionRow::secondLine() const {
  // Computed at each call, so a repaint shows the current relative time and language.
  const AppLocalizations& l10n = l10nOf(this);
  if (!kept_.host) return hostRemovedText(l10n);
  return l10n.text(kKeptOn,
                   {{"device", kept_.record->deviceName()}, {"when", relativeTime(l10n, kept_.record->detachedAt())}});
}

void KeptSessionRow::setOnResume(std::function<void()> onResume) {
  if (!kept_.host) return;
  // The tap takes a copy and the button then takes the original; in the other order the tap would
  // receive a function already moved from.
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
  // Terminate sits at the right margin and resume directly to its left: in a row 300 wide with a
  // margin of 8 and buttons of 28, they start at 264 and 236.
  terminate_->setGeometry(width() - right - side, top, side, side);
  if (resume_) resume_->setGeometry(width() - right - 2 * side, top, side, side);
}

void KeptSessionRow::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  // Only a row that reacts to a tap lights up under the pointer.
  if (state.hovered && hasTap()) voDrawBox(painter, box, phone_ ? 0 : VoRadius::control, v.colors.hover());
  const int icon = phone_ ? kPhoneRememberedIcon : kRememberedIcon;
  const qreal left = phone_ ? kPhoneRowLeft : kRememberedLeft;
  shellIcon(ShellIcon::pauseCircle)
      .paint(painter, QRectF(left, box.center().y() - icon / 2.0, icon, icon), v.colors.inkMuted);
  const qreal textLeft = left + icon + kRailEntryPadding;
  // The texts end at the leftmost button that exists, so a row without resume gives them that
  // button's width as well. This relies on the geometry set in resizeEvent().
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
  // Setting the same count again rebuilds the semantic label and the tooltip in the new language.
  followLanguage(this, [this](const AppLocalizations&) { setCount(count_); });
}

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
  // The inset of half a pixel puts a border one pixel wide on whole pixels instead of blurring it
  // over two.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  voDrawBox(painter, box, VoRadius::control, state.hovered ? v.colors.hover() : QColor(), v.colors.line);
  VoTextStyle number = v.type.mono(v.type.sizeSm(), v.colors.inkMuted, 600);
  number.lineHeight = 1.1;
  const qreal numberHeight = voLineHeight(number);
  // Icon and number are centred as one block, with the number directly below the icon.
  const qreal top = (box.height() - kKeptTileIcon - numberHeight) / 2;
  shellIcon(ShellIcon::pauseCircle)
      .paint(painter, QRectF(box.center().x() - kKeptTileIcon / 2.0, top, kKeptTileIcon, kKeptTileIcon),
             v.colors.inkMuted);
  voDrawLine(painter, QRectF(0, top + kKeptTileIcon, box.width(), numberHeight), QString::number(count_), number,
             Qt::AlignHCenter);
}

}  // namespace quorindal
