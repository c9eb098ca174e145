/*
 * Draws each icon as a path with coordinates from 1.5 to 14.5 and wraps it in a VoIcon; every
 * moveTo starts a separate stroke.
 */
#include "ui/screens/parc/keychain/keychain_icons.h"

#include <QPainterPath>

namespace quorindal {

VoIcon keyIcon() {
  QPainterPath p;
  p.addEllipse(QPointF(5, 8), 3.5, 3.5);
  p.moveTo(8.5, 8), p.lineTo(14.5, 8);
  p.moveTo(12, 8), p.lineTo(12, 11);
  p.moveTo(14.5, 8), p.lineTo(14.5, 10.5);
  return VoIcon::drawing(p);
}

VoIcon fileOpenIcon() {
  QPainterPath p;
  p.moveTo(1.5, 13.5), p.lineTo(1.5, 3), p.lineTo(6, 3), p.lineTo(7.5, 4.5), p.lineTo(12.5, 4.5);
  p.lineTo(12.5, 7);
  p.moveTo(1.5, 13.5), p.lineTo(4, 7), p.lineTo(14.5, 7), p.lineTo(12, 13.5), p.closeSubpath();
  return VoIcon::drawing(p);
}

VoIcon blockedIcon() {
  QPainterPath p;
  p.addEllipse(QPointF(8, 8), 6.5, 6.5);
  // Both ends lie on the circle: 4.6 from the centre each way gives 4.6 × √2, about 6.5.
  p.moveTo(3.4, 3.4), p.lineTo(12.6, 12.6);
  return VoIcon::drawing(p);
}

}  // namespace quorindal
