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

// The session marker grows on touch screens.
qreal markerIcon(const Vo& vo) { return vo.touch() ? 14 : 12; }
QSizeF markerPadding(const Vo& vo) { return vo.touch() ? QSizeF(8, 5) : QSizeF(5, 2); }

VoTextStyle countStyle(const Vo& vo, const QColor& color) { return vo.type.ui(kCountSize, color); }

}  // namespace

HostNameCell hostNameCell(const HostRow& row, HostNameMarks marks, const QRectF& cell, const Vo& vo) {
  HostNameCell layout;
  const qreal middle = cell.center().y();
  qreal left = cell.left();
  if (row.group && row.group->color()) {
    layout.dot = QRectF(left, middle - kDot / 2, kDot, kDot);
    left += kDot + 6;
  }
  // The marks sit at the right end, the last one rightmost.
  qreal right = cell.right();
  if (marks.kept > 0) {
    const qreal width = 12 + 3 + voTextWidth(QString::number(marks.kept), countStyle(vo, vo.colors.inkMuted));
    layout.keptCount = QRectF(right - width, middle - 6, width, 12);
    right = layout.keptCount->left() - kMarkGap;
  }
  if (marks.openHere > 0) {
    const QSizeF padding = markerPadding(vo);
    const qreal icon = markerIcon(vo);
    const qreal width =
        padding.width() * 2 + icon + 4 + voTextWidth(QString::number(marks.openHere), countStyle(vo, vo.colors.accent));
    const qreal height = icon + padding.height() * 2;
    layout.openMarker = QRectF(right - width, middle - height / 2, width, height);
    right = layout.openMarker->left() - kMarkGap;
  }
  layout.label = QRectF(left, cell.top(), std::max<qreal>(0, right - left), cell.height());
  return layout;
}

void paintHostNameCell(QPainter& painter, const HostNameCell& layout, const HostRow& row, HostNameMarks marks,
                       const Vo& vo) {
  painter.setRenderHint(QPainter::Antialiasing);
  if (layout.dot) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(groupColorOf(*row.group->color(), vo.colors));
    painter.drawEllipse(*layout.dot);
  }
  voDrawLine(painter, layout.label, row.host->label(), vo.type.ui(vo.type.sizeBase()));
  if (layout.openMarker) {
    const QRectF chip = *layout.openMarker;
    const QSizeF padding = markerPadding(vo);
    const qreal icon = markerIcon(vo);
    voDrawBox(painter, chip, 6, Qt::transparent, vo.colors.line);
    const QRectF iconRect(chip.left() + padding.width(), chip.center().y() - icon / 2, icon, icon);
    shellIcon(ShellIcon::terminal).paint(painter, iconRect, vo.colors.accent);
    voDrawLine(painter, QRectF(iconRect.right() + 4, chip.top(), chip.right() - iconRect.right() - 4, chip.height()),
               QString::number(marks.openHere), countStyle(vo, vo.colors.accent));
  }
  if (layout.keptCount) {
    const QRectF kept = *layout.keptCount;
    parcIcon(ParcIcon::pause).paint(painter, QRectF(kept.left(), kept.top(), 12, 12), vo.colors.inkMuted);
    voDrawLine(painter, QRectF(kept.left() + 15, kept.top() - 2, kept.width() - 15, kept.height() + 4),
               QString::number(marks.kept), countStyle(vo, vo.colors.inkMuted));
  }
}

}  // namespace quorindal
