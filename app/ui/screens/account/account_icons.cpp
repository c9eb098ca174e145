/*
 * Draws the account section's icons in code as painter paths. Two helpers build the outlines that
 * several icons share, a shield and a split circle; the switch adds the strokes that tell one icon
 * from another, and the finished path becomes a VoIcon.
 */
#include "ui/screens/account/account_icons.h"

#include <QPainterPath>

namespace quorindal {

namespace {

QPainterPath shieldPath() {
  QPainterPath p;
  p.moveTo(8, 1.5);
  p.lineTo(13.5, 3.5);
  p.lineTo(13.5, 8);
  p.cubicTo(13.5, 11, 11, 13.3, 8, 14.5);
  p.cubicTo(5, 13.3, 2.5, 11, 2.5, 8);
  p.lineTo(2.5, 3.5);
  p.closeSubpath();
  return p;
}

// Qt counts angles counter-clockwise from three o'clock, so the arcs cover 30 to 180 and 210 to
// 360 degrees and leave two 30-degree gaps. With centre (8, 8) and radius 5.5, 30 degrees falls at
// about (12.8, 5.3), the corner of the first arrowhead; 210 degrees gives (3.2, 10.7) for the
// second. Move the arrowheads whenever the circle or its angles change.
QPainterPath circle(bool arrows) {
  QPainterPath p;
  p.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 30);
  p.arcTo(QRectF(2.5, 2.5, 11, 11), 30, 150);
  if (arrows) p.moveTo(12.8, 2.5), p.lineTo(12.8, 5.3), p.lineTo(10, 5.3);
  p.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 210);
  p.arcTo(QRectF(2.5, 2.5, 11, 11), 210, 150);
  if (arrows) p.moveTo(3.2, 13.5), p.lineTo(3.2, 10.7), p.lineTo(6, 10.7);
  return p;
}

}  // namespace

VoIcon accountIcon(AccountIcon icon) {
  QPainterPath p;
  switch (icon) {
    case AccountIcon::sync:
      p = circle(true);
      break;
    case AccountIcon::syncDone:
      p = circle(false);
      p.moveTo(5.8, 8), p.lineTo(7.4, 9.6), p.lineTo(10.3, 6.5);
      break;
    case AccountIcon::syncOff:
      p = circle(false);
      p.moveTo(2, 2), p.lineTo(14, 14);
      break;
    case AccountIcon::syncPlain:
      p = circle(false);
      break;
    case AccountIcon::shield:
      p = shieldPath();
      break;
    case AccountIcon::shieldCheck:
      p = shieldPath();
      p.moveTo(5.5, 8), p.lineTo(7.3, 9.8), p.lineTo(10.5, 6.3);
      break;
    case AccountIcon::laptop:
      p.addRoundedRect(QRectF(3, 3.5, 10, 7), 1, 1);
      p.moveTo(1.5, 12.5), p.lineTo(14.5, 12.5);
      break;
    case AccountIcon::phone:
      p.addRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
      p.moveTo(7, 12.5), p.lineTo(9, 12.5);
      break;
    case AccountIcon::tablet:
      p.addRoundedRect(QRectF(2.5, 2, 11, 12), 1.5, 1.5);
      p.moveTo(7, 12), p.lineTo(9, 12);
      break;
    case AccountIcon::lock:
      p.addRoundedRect(QRectF(3, 7, 10, 7.5), 1, 1);
      p.moveTo(5, 7), p.lineTo(5, 5);
      // The negative sweep runs clockwise, over the top from (5, 5) to (11, 5); a positive one
      // would bend the shackle down into the body.
      p.arcTo(QRectF(5, 2, 6, 6), 180, -180);
      p.lineTo(11, 7);
      break;
    case AccountIcon::person:
      p.addEllipse(QRectF(5.5, 2, 5, 5));
      p.moveTo(2.5, 14.5);
      p.cubicTo(2.5, 11, 5, 9.5, 8, 9.5);
      p.cubicTo(11, 9.5, 13.5, 11, 13.5, 14.5);
      break;
  }
  return VoIcon::drawing(p);
}

}  // namespace quorindal
