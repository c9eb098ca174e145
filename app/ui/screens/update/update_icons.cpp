/*
 * Builds each icon as a path of strokes and hands it to VoIcon::drawing.
 */
#include "ui/screens/update/update_icons.h"

#include <QPainterPath>

namespace quorindal {

VoIcon systemUpdateIcon() {
  QPainterPath p;
  p.moveTo(8, 2), p.lineTo(8, 10), p.moveTo(4.5, 6.5), p.lineTo(8, 10), p.lineTo(11.5, 6.5);
  p.moveTo(2.5, 9.5), p.lineTo(2.5, 13.5), p.lineTo(13.5, 13.5), p.lineTo(13.5, 9.5);
  return VoIcon::drawing(p);
}

VoIcon lockIcon() {
  QPainterPath p;
  p.addRoundedRect(QRectF(3, 7, 10, 7), 1.5, 1.5);
  // The arc starts at (5.5, 5), peaks at y = 2.5 and ends at (10.5, 5).
  p.moveTo(5.5, 7), p.lineTo(5.5, 5), p.arcTo(QRectF(5.5, 2.5, 5, 5), 180, -180), p.lineTo(10.5, 7);
  return VoIcon::drawing(p);
}

}  // namespace quorindal
