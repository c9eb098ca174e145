/*
 * Lays out and paints the name cell of a host row in two steps. hostNameCell() works out a
 * rectangle for each mark that applies and gives the label what is left; paintHostNameCell() draws
 * just the marks that have a rectangle. Both use the same size helpers, so the two calls must get
 * the same row, marks, theme and offline text, or the text no longer fits its measured place.
 */
#include "ui/screens/parc/hosts/host_name_cell.h"

#include "ui/screens/parc/parc_icons.h"
#include "ui/shell/shell_icons.h"
#include "ui/theme/group_colors.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>

namespace quorindal {

namespace {

constexpr qreal kDot = 6;
constexpr qreal kMarkGap = 8;
constexpr qreal kCountSize = 11;
constexpr qreal kNewTerminal = 22;

// The session marker grows on touch screens.
qreal markerIcon(const Vo& vo) { return vo.touch() ? 14 : 12; }
// Width is the padding on each of the left and right sides, height that above and below. A chip is
// thus 12 + 2 * 2 = 16 high, or 14 + 2 * 5 = 24 on touch.
QSizeF markerPadding(const Vo& vo) { return vo.touch() ? QSizeF(8, 5) : QSizeF(5, 2); }

// Used for measuring as well as drawing; a font change here moves both together.
VoTextStyle countStyle(const Vo& vo, const QColor& color) { return vo.type.ui(kCountSize, color); }

}  // namespace

HostNameCell hostNameCell(const HostRow& row, HostNameMarks marks, const QRectF& cell, const Vo& vo,
                          const QString& offlineText) {
  HostNameCell layout;
  const qreal middle = cell.center().y();
  qreal left = cell.left();
  if (row.group && row.group->color()) {
    // With a cell starting at 0 the dot covers 0 to 6 and the label starts at 12; without a group
    // colour it starts at 0.
    layout.dot = QRectF(left, middle - kDot / 2, kDot, kDot);
    left += kDot + 6;
  }
  // The marks sit at the right end, the last one rightmost.
  qreal right = cell.right();
  if (marks.kept > 0) {
    // Icon 12, gap 3, then the number. If the number is 7 wide and the cell ends at 200, the mark
    // spans 178 to 200 and the next one ends at 170.
    const qreal width = 12 + 3 + voTextWidth(QString::number(marks.kept), countStyle(vo, vo.colors.inkMuted));
    layout.keptCount = QRectF(right - width, middle - 6, width, 12);
    right = layout.keptCount->left() - kMarkGap;
  }
  if (marks.newTerminal) {
    // The square is larger than the plus icon painted in its middle.
    layout.newTerminal = QRectF(right - kNewTerminal, middle - kNewTerminal / 2, kNewTerminal, kNewTerminal);
    right = layout.newTerminal->left() - kMarkGap;
  }
  if (marks.deviceOffline) {
    const qreal width = 12 + 3 + voTextWidth(offlineText, countStyle(vo, vo.colors.inkMuted));
    layout.offlineSign = QRectF(right - width, middle - 6, width, 12);
    right = layout.offlineSign->left() - kMarkGap;
  }
  // Places one chip against `right` and then moves `right` past it, so the order of the calls
  // decides the order on screen. Off touch, a count 7 wide gives 5 * 2 + 12 + 4 + 7 = 33.
  const auto chip = [&](int count, const QColor& color) {
    const QSizeF padding = markerPadding(vo);
    const qreal icon = markerIcon(vo);
    const qreal width = padding.width() * 2 + icon + 4 + voTextWidth(QString::number(count), countStyle(vo, color));
    const qreal height = icon + padding.height() * 2;
    const QRectF rect(right - width, middle - height / 2, width, height);
    right = rect.left() - kMarkGap;
    return rect;
  };
  // Placed before the open marker, so it ends up to the right of it.
  if (marks.remote > 0) layout.remoteMarker = chip(marks.remote, vo.colors.inkMuted);
  if (marks.openHere > 0) layout.openMarker = chip(marks.openHere, vo.colors.accent);
  // The width stops at 0 when the marks take up the whole cell.
  layout.label = QRectF(left, cell.top(), std::max<qreal>(0, right - left), cell.height());
  return layout;
}

void paintHostNameCell(QPainter& painter, const HostNameCell& layout, const HostRow& row, HostNameMarks marks,
                       const Vo& vo, const QString& offlineText) {
  // The hint, and below it the pen and brush, are set without a save() and restore() here; a
  // caller that needs its old painter state must keep it.
  painter.setRenderHint(QPainter::Antialiasing);
  if (layout.dot) {
    painter.setPen(Qt::NoPen);
    // The colour is read without a check, because the layout has a dot only when the row's group
    // has a colour.
    painter.setBrush(groupColorOf(*row.group->color(), vo.colors));
    painter.drawEllipse(*layout.dot);
  }
  voDrawLine(painter, layout.label, row.host->label(), vo.type.ui(vo.type.sizeBase()));
  const auto drawChip = [&](const QRectF& chip, ShellIcon glyph, int count, const QColor& color, const QColor& fill,
                            const QColor& border) {
    const QSizeF padding = markerPadding(vo);
    const qreal icon = markerIcon(vo);
    voDrawBox(painter, chip, 6, fill, border);
    const QRectF iconRect(chip.left() + padding.width(), chip.center().y() - icon / 2, icon, icon);
    shellIcon(glyph).paint(painter, iconRect, color);
    // The text box runs to the chip's edge, right padding included. In a chip 33 wide it starts at
    // 5 + 12 + 4 = 21 and has 12 for a count 7 wide.
    voDrawLine(painter, QRectF(iconRect.right() + 4, chip.top(), chip.right() - iconRect.right() - 4, chip.height()),
               QString::number(count), countStyle(vo, color));
  };
  if (layout.openMarker) {
    drawChip(*layout.openMarker, ShellIcon::terminal, marks.openHere, vo.colors.accent, Qt::transparent,
             vo.colors.line);
  }
  if (layout.remoteMarker) {
    drawChip(*layout.remoteMarker, ShellIcon::devices, marks.remote, vo.colors.ink, vo.colors.remote(),
             vo.colors.remoteLine());
  }
  if (layout.offlineSign) {
    const QRectF sign = *layout.offlineSign;
    parcIcon(ParcIcon::offline).paint(painter, QRectF(sign.left(), sign.top(), 12, 12), vo.colors.inkMuted);
    // The 15 is the icon's 12 plus the gap of 3 counted in hostNameCell(). The box reaches 2 above
    // and below the sign, giving the text 16 in height instead of 12.
    voDrawLine(painter, QRectF(sign.left() + 15, sign.top() - 2, sign.width() - 15, sign.height() + 4), offlineText,
               countStyle(vo, vo.colors.inkMuted));
  }
  if (layout.newTerminal) {
    const QRectF button = *layout.newTerminal;
    // The icon follows the touch size while its square stays at 22, leaving 5 around it, or 4 on
    // touch.
    const qreal icon = markerIcon(vo);
    shellIcon(ShellIcon::plusBox)
        .paint(painter, QRectF(button.center().x() - icon / 2, button.center().y() - icon / 2, icon, icon),
               vo.colors.inkMuted);
  }
  if (layout.keptCount) {
    const QRectF kept = *layout.keptCount;
    parcIcon(ParcIcon::pause).paint(painter, QRectF(kept.left(), kept.top(), 12, 12), vo.colors.inkMuted);
    // Same offsets as the offline sign; change them together with the width measured for this
    // mark.
    voDrawLine(painter, QRectF(kept.left() + 15, kept.top() - 2, kept.width() - 15, kept.height() + 4),
               QString::number(marks.kept), countStyle(vo, vo.colors.inkMuted));
  }
}

}  // namespace quorindal
