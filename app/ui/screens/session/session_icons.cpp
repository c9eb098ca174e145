/*
 * Draws the session icons as painter paths in a 16-unit square and hands each path to
 * VoIcon::drawing.
 */
#include "ui/screens/session/session_icons.h"

#include <QPainterPath>

namespace quorindal {

VoIcon shieldCrossIcon() {
  QPainterPath p;
  // The outline runs clockwise from the top centre and mirrors around x = 8, with its sides at 2.5
  // and 13.5.
  p.moveTo(8, 1.5), p.lineTo(13.5, 3.5), p.lineTo(13.5, 7.5);
  p.cubicTo(13.5, 11, 11, 13.3, 8, 14.5), p.cubicTo(5, 13.3, 2.5, 11, 2.5, 7.5);
  p.lineTo(2.5, 3.5), p.closeSubpath();
  p.moveTo(6, 6), p.lineTo(10, 10), p.moveTo(10, 6), p.lineTo(6, 10);
  return VoIcon::drawing(p);
}

VoIcon wifiOffIcon() {
  QPainterPath p;
  // Three arcs, each narrower and lower than the last, all centred on x = 8.
  p.moveTo(1.5, 6), p.cubicTo(5, 2.8, 11, 2.8, 14.5, 6);
  p.moveTo(3.8, 8.5), p.cubicTo(6.2, 6.5, 9.8, 6.5, 12.2, 8.5);
  p.moveTo(6, 11), p.cubicTo(7.2, 10, 8.8, 10, 10, 11);
  p.addEllipse(QPointF(8, 13.2), 0.6, 0.6);
  p.moveTo(2, 2), p.lineTo(14, 14);
  return VoIcon::drawing(p);
}

VoIcon hourglassIcon() {
  QPainterPath p;
  p.moveTo(4, 1.5), p.lineTo(12, 1.5), p.moveTo(4, 14.5), p.lineTo(12, 14.5);
  // Both sides pass through (8, 8), which makes the waist.
  p.moveTo(5, 1.5), p.lineTo(5, 4), p.lineTo(8, 8), p.lineTo(5, 12), p.lineTo(5, 14.5);
  p.moveTo(11, 1.5), p.lineTo(11, 4), p.lineTo(8, 8), p.lineTo(11, 12), p.lineTo(11, 14.5);
  return VoIcon::drawing(p);
}

}  // namespace quorindal
