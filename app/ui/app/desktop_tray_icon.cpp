#include "ui/app/desktop_tray_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorindal {

namespace {

// A monochrome mark: trays and panels tint it themselves where they can, and a mid grey stays
// readable on light and dark panels where they cannot.
QPixmap drawMark(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const double unit = size / 18.0;
  QPen pen(QColor(0x80, 0x80, 0x80));
  pen.setWidthF(1.6 * unit);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.drawRoundedRect(QRectF(1.5 * unit, 2.5 * unit, 15 * unit, 13 * unit), 2.5 * unit, 2.5 * unit);
  QPainterPath prompt;
  prompt.moveTo(5 * unit, 6.5 * unit);
  prompt.lineTo(8 * unit, 9 * unit);
  prompt.lineTo(5 * unit, 11.5 * unit);
  painter.drawPath(prompt);
  painter.drawLine(QPointF(9.5 * unit, 11.5 * unit), QPointF(13 * unit, 11.5 * unit));
  return pixmap;
}

}  // namespace

QIcon desktopTrayIcon() {
  QIcon icon;
  for (const int size : {18, 22, 24, 32, 36, 48, 64}) icon.addPixmap(drawMark(size));
  return icon;
}

}  // namespace quorindal
