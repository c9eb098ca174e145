/*
 * Draws each icon as a painter path on a 16 by 16 grid, with y growing downwards, and wraps it in
 * a VoIcon. The switch only collects lines, arcs and shapes in one path; the shared return at the
 * end turns it into the icon. The drag handle is the exception and returns by itself. There is no
 * default case, so an enumerator without its own case would give an empty icon.
 */
#include "ui/screens/session/phone/phone_icons.h"

#include <QPainterPath>

namespace quorindal {
namespace {

// An open line from a over the tip to b; it serves as a plain chevron and as the head of the
// arrows.
void chevron(QPainterPath& p, QPointF a, QPointF tip, QPointF b) { p.moveTo(a), p.lineTo(tip), p.lineTo(b); }

// An outline, a row of four keys and a space bar; the alternate form has a second row of keys at y
// 8.3. A key is a stroke only 0.4 long, which reads as a dot.
void keyboard(QPainterPath& p, bool alternate) {
  p.addRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
  for (double x : {4.0, 6.5, 9.0, 11.5}) p.moveTo(x, 6.3), p.lineTo(x + 0.4, 6.3);
  if (alternate) {
    for (double x : {4.0, 6.5, 9.0, 11.5}) p.moveTo(x, 8.3), p.lineTo(x + 0.4, 8.3);
  }
  p.moveTo(5, 10.3), p.lineTo(11, 10.3);
}

// Stands on the baseline y 13. With x 1.5 and size 9 the feet are at 1.5 and 10.5, the apex is at
// (6, 4), and the crossbar lies at y 9.4 from 3.48 to 8.52, just inside the legs.
void letterA(QPainterPath& p, double x, double size) {
  p.moveTo(x, 13), p.lineTo(x + size / 2, 13 - size), p.lineTo(x + size, 13);
  p.moveTo(x + size * 0.22, 13 - size * 0.4), p.lineTo(x + size * 0.78, 13 - size * 0.4);
}

}  // namespace

VoIcon phoneIcon(PhoneIcon icon) {
  QPainterPath p;
  switch (icon) {
    case PhoneIcon::chevronLeft:
      chevron(p, {10, 3.5}, {5.5, 8}, {10, 12.5});
      break;
    case PhoneIcon::chevronUp:
      chevron(p, {3.5, 10}, {8, 5.5}, {12.5, 10});
      break;
    case PhoneIcon::chevronDown:
      chevron(p, {3.5, 6}, {8, 10.5}, {12.5, 6});
      break;
    case PhoneIcon::chevronRight:
      chevron(p, {6, 3.5}, {10.5, 8}, {6, 12.5});
      break;
    case PhoneIcon::returnArrow:
      p.moveTo(13, 3), p.lineTo(13, 9), p.lineTo(3.5, 9);
      chevron(p, {6.5, 6}, {3.5, 9}, {6.5, 12});
      break;
    case PhoneIcon::clipboard:
      p.addRoundedRect(QRectF(3, 3, 10, 11.5), 1.5, 1.5);
      p.addRoundedRect(QRectF(5.5, 1.5, 5, 3), 1, 1);
      break;
    case PhoneIcon::fileUpload:
    case PhoneIcon::uploadFile:
      // Two names for one drawing: a sheet whose top right corner is cut by a diagonal, then the
      // fold of that corner, then an upward arrow inside.
      p.moveTo(9.5, 1.5), p.lineTo(3.5, 1.5), p.lineTo(3.5, 14.5), p.lineTo(12.5, 14.5), p.lineTo(12.5, 4.5);
      p.lineTo(9.5, 1.5), p.lineTo(9.5, 4.5), p.lineTo(12.5, 4.5);
      p.moveTo(8, 12), p.lineTo(8, 7);
      chevron(p, {6, 9}, {8, 7}, {10, 9});
      break;
    case PhoneIcon::keyboard:
      keyboard(p, false);
      break;
    case PhoneIcon::keyboardAlt:
      keyboard(p, true);
      break;
    case PhoneIcon::shortLines:
      p.moveTo(2.5, 4.5), p.lineTo(13.5, 4.5), p.moveTo(2.5, 8), p.lineTo(10.5, 8), p.moveTo(2.5, 11.5);
      p.lineTo(8, 11.5);
      break;
    case PhoneIcon::sliders:
      p.moveTo(2, 4), p.lineTo(14, 4), p.moveTo(2, 8), p.lineTo(14, 8), p.moveTo(2, 12), p.lineTo(14, 12);
      // Each knob is centred on one of the three lines, at a different x.
      p.addEllipse(QPointF(10.5, 4), 1.5, 1.5);
      p.addEllipse(QPointF(5, 8), 1.5, 1.5);
      p.addEllipse(QPointF(9, 12), 1.5, 1.5);
      break;
    case PhoneIcon::dragHandle:
      for (double y : {4.5, 8.0, 11.5}) {
        p.addEllipse(QPointF(6, y), 0.7, 0.7);
        p.addEllipse(QPointF(10, y), 0.7, 0.7);
      }
      // The only icon that passes a second argument to VoIcon::drawing, so it cannot use the
      // return after the switch.
      return VoIcon::drawing(p, true);
    case PhoneIcon::history:
      // Qt measures angles from three o'clock and counts anticlockwise as positive. The arc
      // therefore starts at the left, exactly at the moveTo point, and runs 300 degrees clockwise;
      // another starting point would add a connecting line.
      p.moveTo(2.5, 8), p.arcTo(QRectF(2.5, 2.5, 11, 11), 180, -300);
      p.moveTo(1, 6.5), p.lineTo(2.5, 8.3), p.lineTo(4.3, 6.8);
      p.moveTo(8, 5), p.lineTo(8, 8), p.lineTo(10, 9.5);
      break;
    case PhoneIcon::sendArrow:
      p.moveTo(8, 13.5), p.lineTo(8, 2.5);
      chevron(p, {3.5, 7}, {8, 2.5}, {12.5, 7});
      break;
    case PhoneIcon::back:
      p.moveTo(13.5, 8), p.lineTo(2.5, 8);
      chevron(p, {7, 3.5}, {2.5, 8}, {7, 12.5});
      break;
    case PhoneIcon::refresh:
      // Starts at the right, at the moveTo point, and runs 300 degrees anticlockwise, leaving a
      // gap of 60 degrees at the lower right.
      p.moveTo(13, 8), p.arcTo(QRectF(3, 3, 10, 10), 0, 300);
      chevron(p, {10.5, 2}, {12.5, 4.5}, {10, 6});
      break;
    case PhoneIcon::textIncrease:
      letterA(p, 1.5, 9);
      p.moveTo(10.5, 5), p.lineTo(14.5, 5), p.moveTo(12.5, 3), p.lineTo(12.5, 7);
      break;
    case PhoneIcon::textDecrease:
      // The same letter and horizontal stroke as textIncrease; without the vertical stroke the
      // plus becomes a minus.
      letterA(p, 1.5, 9);
      p.moveTo(10.5, 5), p.lineTo(14.5, 5);
      break;
    case PhoneIcon::formatSize:
      p.moveTo(2, 3), p.lineTo(10, 3), p.moveTo(6, 3), p.lineTo(6, 13.5);
      p.moveTo(9, 8), p.lineTo(14, 8), p.moveTo(11.5, 8), p.lineTo(11.5, 13.5);
      break;
    case PhoneIcon::folder:
      p.moveTo(1.5, 12.5), p.lineTo(1.5, 3), p.lineTo(6, 3), p.lineTo(7.5, 4.5), p.lineTo(14.5, 4.5);
      p.lineTo(14.5, 12.5), p.closeSubpath();
      p.moveTo(1.5, 6.5), p.lineTo(14.5, 6.5);
      break;
    case PhoneIcon::stopCircle:
      p.addEllipse(QPointF(8, 8), 6.5, 6.5);
      p.addRect(QRectF(5.5, 5.5, 5, 5));
      break;
  }
  return VoIcon::drawing(p);
}

}  // namespace quorindal
