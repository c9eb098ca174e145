/*
 * Draws one fixed entry of the rail as an icon with a label and perhaps a subtitle, or as the icon
 * alone while collapsed. The setters store the new value, and those that change the picture ask
 * for a repaint; collapsing and setting a subtitle also make the layout read sizeHint() again. The
 * collapsed state and the hint meet in refreshTooltip(), so they can be set in either order.
 * Painting reads the tokens at each call, so no colour or text style is kept in the entry.
 */
#include "ui/shell/rail_fixed_entry.h"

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

// --- RailFixedEntry

RailFixedEntry::RailFixedEntry(QWidget* parent) : VoInteractive(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusRingRadius(VoRadius::control);
  // The height in sizeHint() depends on whether the tokens are for touch, so the layout has to ask
  // for it again when they change.
  voWatch(this, [this] { updateGeometry(); });
}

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

void RailFixedEntry::setHint(const QString& hint) {
  hint_ = hint;
  refreshTooltip();
}

void RailFixedEntry::setSubtitle(const std::optional<QString>& subtitle) {
  subtitle_ = subtitle;
  updateGeometry();
  update();
}

// An expanded entry gets an empty tooltip, which replaces the one set while it was collapsed.
void RailFixedEntry::refreshTooltip() { setTooltip(collapsed_ ? plainTooltip(hint_) : QString()); }

QSize RailFixedEntry::sizeHint() const {
  const Vo v = vo();
  const int base = touchOr(v, kRailEntryHeight, kRailEntryHeightTouch);
  // A width of 0 leaves the width to the layout and the Expanding policy; only the height counts.
  return {0, subtitle_ ? base + kRailSubtitleExtra : base};
}

void RailFixedEntry::paintContent(QPainter& painter, const VoInteractionState& state) {
  const Vo v = vo();
  const QRectF box(rect());
  // Selection is tested first, so hovering over the selected entry does not change its background.
  if (isSelected()) {
    voDrawBox(painter, box, VoRadius::control, v.colors.selection());
  } else if (state.hovered) {
    voDrawBox(painter, box, VoRadius::control, v.colors.hover());
  }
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
  // Centres both lines as one block: in a box 48 high with lines of 18 and 14, the label starts at
  // 8 and the subtitle at 26.
  const qreal top = (box.height() - labelHeight - subtitleHeight) / 2;
  voDrawLine(painter, QRectF(column.left(), top, column.width(), labelHeight), label_, labelStyle);
  voDrawLine(painter, QRectF(column.left(), top + labelHeight, column.width(), subtitleHeight), *subtitle_,
             subtitleStyle);
}

}  // namespace quorindal
