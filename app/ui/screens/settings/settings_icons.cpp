/*
 * Builds each icon as a path of strokes and hands it to VoIcon::drawing().
 */
#include "ui/screens/settings/settings_icons.h"

#include <QPainterPath>

namespace quorindal {

VoIcon editIcon() {
  QPainterPath p;
  p.moveTo(3, 13), p.lineTo(3.5, 10.5), p.lineTo(10.5, 3.5), p.lineTo(12.5, 5.5), p.lineTo(5.5, 12.5);
  p.closeSubpath();
  // A new subpath after the closed outline, so this stroke stays a separate open line.
  p.moveTo(9, 5), p.lineTo(11, 7);
  return VoIcon::drawing(p);
}

VoIcon keyboardIcon() {
  QPainterPath p;
  p.addRoundedRect(QRectF(1.5, 4, 13, 8.5), 1.5, 1.5);
  // Each key is a line only 0.01 long, so its visible size comes from the pen.
  for (qreal x : {4.0, 6.7, 9.3, 12.0}) p.moveTo(x, 6.8), p.lineTo(x + 0.01, 6.8);
  p.moveTo(5, 10), p.lineTo(11, 10);
  return VoIcon::drawing(p);
}

VoIcon folderIcon() {
  QPainterPath p;
  p.moveTo(1.5, 4), p.lineTo(6, 4), p.lineTo(7.5, 5.5), p.lineTo(14.5, 5.5), p.lineTo(14.5, 13), p.lineTo(1.5, 13);
  p.closeSubpath();
  return VoIcon::drawing(p);
}

}  // namespace quorindal
