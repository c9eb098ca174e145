/*
 * Turns an icon name into a QPainterPath whose coordinates lie between 0 and 16, with y growing
 * downwards, and wraps it in a VoIcon. Each moveTo() lifts the pen, so one path can hold several
 * separate strokes. The comma operators only group the strokes of one shape into a statement. The
 * star and clock outlines are shared by two icons each.
 */
#include "ui/screens/browser/browser_icons.h"

#include <QPainterPath>

#include <cmath>

namespace quorindal {
namespace {

// Ten corners, 36 degrees apart, alternate between the radii 6.5 and 2.8, starting straight up:
// the first is (8, 2), the second about (9.65, 6.23). The centre sits at 8.5 because the lower
// tips reach only about 5.3 below it, so the star spans roughly 2 to 13.8 and looks centred.
void star(QPainterPath& p) {
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? 6.5 : 2.8;
    const double a = -M_PI / 2 + i * M_PI / 5;
    const QPointF point(8 + r * std::cos(a), 8.5 + r * std::sin(a));
    if (i == 0) {
      p.moveTo(point);
    } else {
      p.lineTo(point);
    }
  }
  p.closeSubpath();
}

void clock(QPainterPath& p) {
  p.addEllipse(QPointF(8, 8), 6, 6);
  // The hands are one stroke through the centre: down from the top, then out to the lower right.
  p.moveTo(8, 4.5), p.lineTo(8, 8), p.lineTo(10.5, 9.5);
}

}  // namespace

VoIcon browserIcon(BrowserIcon icon) {
  QPainterPath p;
  // Only starFilled and more turn this on; the other icons keep it off.
  bool filled = false;
  switch (icon) {
    case BrowserIcon::back:
      // The shaft comes first, then the head as one stroke through the tip at (3, 8); forward
      // mirrors it.
      p.moveTo(13, 8), p.lineTo(3, 8), p.moveTo(7, 4), p.lineTo(3, 8), p.lineTo(7, 12);
      break;
    case BrowserIcon::forward:
      p.moveTo(3, 8), p.lineTo(13, 8), p.moveTo(9, 4), p.lineTo(13, 8), p.lineTo(9, 12);
      break;
    case BrowserIcon::reload:
      // Qt measures arc angles in degrees, counterclockwise from three o'clock. Starting at 60 and
      // sweeping 300 leaves the gap at the upper right, where the arrowhead goes. arcMoveTo() is
      // needed first, as arcTo() would otherwise draw a line from the current position to the arc.
      p.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 60);
      p.arcTo(QRectF(2.5, 2.5, 11, 11), 60, 300);
      p.moveTo(13.5, 2.5), p.lineTo(13.2, 6), p.lineTo(9.8, 5.4);
      break;
    case BrowserIcon::starFilled:
      // The outline is the same as for star, so switching between the two changes the fill and not
      // the shape.
      filled = true;
      star(p);
      break;
    case BrowserIcon::star:
      star(p);
      break;
    case BrowserIcon::history:
      clock(p);
      // A small arrowhead at the left edge of the clock face sets it apart from a plain clock.
      p.moveTo(1.5, 5), p.lineTo(2.3, 7.6), p.lineTo(4.6, 6.3);
      break;
    case BrowserIcon::historyOff:
      clock(p);
      // The stroke runs from corner to corner, across the same clock that history uses.
      p.moveTo(2.5, 2.5), p.lineTo(13.5, 13.5);
      break;
    case BrowserIcon::responsive:
      p.addRoundedRect(QRectF(1.5, 3, 9, 7), 1, 1);
      p.moveTo(4, 13), p.lineTo(8, 13);
      p.addRoundedRect(QRectF(11, 5.5, 3.5, 8), 1, 1);
      break;
    case BrowserIcon::find:
      p.addEllipse(QPointF(7, 7), 4.5, 4.5);
      p.moveTo(10.3, 10.3), p.lineTo(14, 14);
      break;
    case BrowserIcon::more:
      p.addEllipse(QPointF(3.5, 8), 1, 1), p.addEllipse(QPointF(8, 8), 1, 1), p.addEllipse(QPointF(12.5, 8), 1, 1);
      filled = true;
      break;
    case BrowserIcon::globe:
      p.addEllipse(QPointF(8, 8), 6, 6);
      // The inner ellipse has the full height of the circle but a smaller width, so both meet at
      // the top and bottom like a meridian. The line below ends exactly on the circle, at x = 2
      // and 14.
      p.addEllipse(QPointF(8, 8), 2.6, 6);
      p.moveTo(2, 8), p.lineTo(14, 8);
      break;
    case BrowserIcon::rotate:
      p.addRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
      p.moveTo(1.5, 9), p.quadTo(1.5, 13.5, 5, 14.5);
      break;
    case BrowserIcon::phone:
      p.addRoundedRect(QRectF(4.5, 1.5, 7, 13), 1.5, 1.5);
      p.moveTo(7, 12.5), p.lineTo(9, 12.5);
      break;
    case BrowserIcon::link:
      // The corner radius is half the height of 5, which makes the ends fully round. The two links
      // overlap between x = 7.5 and 8.5.
      p.addRoundedRect(QRectF(1.5, 5.5, 7, 5), 2.5, 2.5);
      p.addRoundedRect(QRectF(7.5, 5.5, 7, 5), 2.5, 2.5);
      break;
    case BrowserIcon::external:
      p.moveTo(7, 3), p.lineTo(3, 3), p.lineTo(3, 13), p.lineTo(13, 13), p.lineTo(13, 9);
      p.moveTo(9, 2.5), p.lineTo(13.5, 2.5), p.lineTo(13.5, 7), p.moveTo(13.5, 2.5), p.lineTo(7.5, 8.5);
      break;
    case BrowserIcon::zoomIn:
      // The crossbar at y = 9.5 ends just inside the legs, which are at about 3.2 and 7.8 there.
      p.moveTo(2, 13), p.lineTo(5.5, 3), p.lineTo(9, 13), p.moveTo(3.3, 9.5), p.lineTo(7.7, 9.5);
      p.moveTo(12.5, 10), p.lineTo(12.5, 3), p.moveTo(10.5, 5), p.lineTo(12.5, 3), p.lineTo(14.5, 5);
      break;
    case BrowserIcon::zoomOut:
      p.moveTo(2, 13), p.lineTo(5.5, 3), p.lineTo(9, 13), p.moveTo(3.3, 9.5), p.lineTo(7.7, 9.5);
      // The letter matches zoomIn; only the arrow is turned round, with its tip at y = 10 instead
      // of 3.
      p.moveTo(12.5, 3), p.lineTo(12.5, 10), p.moveTo(10.5, 8), p.lineTo(12.5, 10), p.lineTo(14.5, 8);
      break;
    case BrowserIcon::textSize:
      p.moveTo(2, 3), p.lineTo(10, 3), p.moveTo(6, 3), p.lineTo(6, 13);
      p.moveTo(9, 8), p.lineTo(14, 8), p.moveTo(11.5, 8), p.lineTo(11.5, 13);
      break;
    case BrowserIcon::cookie:
      p.addEllipse(QPointF(8, 8), 6, 6);
      p.addEllipse(QPointF(6, 6), 0.8, 0.8), p.addEllipse(QPointF(10, 9), 0.8, 0.8),
          p.addEllipse(QPointF(6.5, 10.5), 0.8, 0.8);
      break;
    case BrowserIcon::brush:
      p.moveTo(13.5, 2.5), p.lineTo(7, 9);
      // The tip starts and ends where the handle stops, at (7, 9), so its two curves form a closed
      // shape.
      p.moveTo(7, 9), p.quadTo(3, 8, 2.5, 13.5), p.quadTo(8, 13, 7, 9);
      break;
    case BrowserIcon::radioOn:
      // Both radio icons use the same ring, and both box icons the same square, so a change of
      // state only adds or removes the inner mark.
      p.addEllipse(QPointF(8, 8), 5.5, 5.5);
      p.addEllipse(QPointF(8, 8), 2.5, 2.5);
      break;
    case BrowserIcon::radioOff:
      p.addEllipse(QPointF(8, 8), 5.5, 5.5);
      break;
    case BrowserIcon::boxOn:
      p.addRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
      p.moveTo(5, 8), p.lineTo(7.2, 10.2), p.lineTo(11, 5.8);
      break;
    case BrowserIcon::boxOff:
      p.addRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
      break;
    case BrowserIcon::bin:
      p.moveTo(2.5, 4), p.lineTo(13.5, 4), p.moveTo(6, 4), p.lineTo(6.5, 2), p.lineTo(9.5, 2), p.lineTo(10, 4);
      p.moveTo(3.8, 4), p.lineTo(4.6, 14), p.lineTo(11.4, 14), p.lineTo(12.2, 4);
      break;
    case BrowserIcon::code:
      p.moveTo(5.5, 4), p.lineTo(1.5, 8), p.lineTo(5.5, 12);
      p.moveTo(10.5, 4), p.lineTo(14.5, 8), p.lineTo(10.5, 12);
      p.moveTo(9, 3), p.lineTo(7, 13);
      break;
    case BrowserIcon::pick:
      // Dashes of 2 units start every 3.5 units along the top and left edges. The line after the
      // loops adds one dash down the right edge and one along the bottom, which suggests a frame
      // left open for the pointer.
      for (double x : {1.5, 5.0, 8.5}) p.moveTo(x, 1.5), p.lineTo(x + 2, 1.5);
      for (double y : {1.5, 5.0, 8.5}) p.moveTo(1.5, y), p.lineTo(1.5, y + 2);
      p.moveTo(12.5, 1.5), p.lineTo(12.5, 3.5), p.moveTo(1.5, 12.5), p.lineTo(3.5, 12.5);
      p.moveTo(6.5, 6.5), p.lineTo(14.5, 9.5), p.lineTo(11, 11), p.lineTo(9.5, 14.5), p.closeSubpath();
      break;
    case BrowserIcon::cells:
      p.addRect(QRectF(2, 2, 12, 12));
      p.moveTo(8, 2), p.lineTo(8, 14), p.moveTo(2, 8), p.lineTo(14, 8);
      break;
    case BrowserIcon::palette:
      // cubicTo() takes two control points and then the end point. The last curve returns to the
      // start at (8, 2), so the outline closes without closeSubpath().
      p.moveTo(8, 2), p.cubicTo(3, 2, 1.5, 6, 2, 9), p.cubicTo(2.5, 13, 6, 14.5, 8, 14);
      p.cubicTo(9.5, 13.5, 8.5, 11.5, 10, 11), p.cubicTo(12, 10.5, 14.5, 11, 14.5, 7.5);
      p.cubicTo(14.5, 4, 11.5, 2, 8, 2);
      p.addEllipse(QPointF(5.5, 6.5), 1, 1), p.addEllipse(QPointF(8.5, 5), 1, 1), p.addEllipse(QPointF(11, 7), 1, 1);
      break;
    case BrowserIcon::ruler:
      p.addRect(QRectF(1.5, 5, 13, 6));
      // The ticks at 7 and 13 are longer, reaching 8.5 instead of 7. Comparing doubles exactly
      // works here because both sides are the same literals.
      for (double x : {4.0, 7.0, 10.0, 13.0}) p.moveTo(x, 5), p.lineTo(x, x == 7.0 || x == 13.0 ? 8.5 : 7);
      break;
    case BrowserIcon::setSquare:
      p.moveTo(2, 2), p.lineTo(2, 14), p.lineTo(14, 14), p.closeSubpath();
      p.moveTo(5, 8.5), p.lineTo(5, 11), p.lineTo(7.5, 11), p.closeSubpath();
      break;
    case BrowserIcon::grid:
      p.addRect(QRectF(2, 2, 12, 12));
      // Lines at 6 and 10 cut the square of 12 into three equal parts each way, while cells cuts
      // it once at 8.
      p.moveTo(6, 2), p.lineTo(6, 14), p.moveTo(10, 2), p.lineTo(10, 14);
      p.moveTo(2, 6), p.lineTo(14, 6), p.moveTo(2, 10), p.lineTo(14, 10);
      break;
    case BrowserIcon::sun:
      p.addEllipse(QPointF(8, 8), 3, 3);
      // Eight rays, 45 degrees apart, run from 4.8 to 6.5 units from the centre, which leaves a
      // gap around the disc of radius 3. The first goes from (12.8, 8) to (14.5, 8).
      for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.moveTo(8 + 4.8 * std::cos(a), 8 + 4.8 * std::sin(a)), p.lineTo(8 + 6.5 * std::cos(a), 8 + 6.5 * std::sin(a));
      }
      break;
    case BrowserIcon::moon:
      p.moveTo(10, 2.5), p.cubicTo(4, 2, 1.5, 7, 3, 10.5), p.cubicTo(4.5, 14, 10.5, 15.5, 13.5, 11);
      // The inner curve leads back to the start at (10, 2.5) and closes the crescent.
      p.cubicTo(8.5, 11.5, 6, 6.5, 10, 2.5);
      break;
    case BrowserIcon::pin:
      p.moveTo(6, 2), p.lineTo(10, 2), p.moveTo(7, 2), p.lineTo(6.5, 7), p.lineTo(4, 9.5), p.lineTo(12, 9.5);
      p.lineTo(9.5, 7), p.lineTo(9, 2), p.moveTo(8, 9.5), p.lineTo(8, 14.5);
      break;
    case BrowserIcon::dockBottom:
      // The tip stops 1.5 units short of the line that stands for the edge. The side icons keep
      // the same gap, and dockLeft is dockRight mirrored at x = 8.
      p.moveTo(8, 2.5), p.lineTo(8, 12.5), p.moveTo(4, 8.5), p.lineTo(8, 12.5), p.lineTo(12, 8.5);
      p.moveTo(2.5, 14), p.lineTo(13.5, 14);
      break;
    case BrowserIcon::dockRight:
      p.moveTo(2.5, 8), p.lineTo(12.5, 8), p.moveTo(8.5, 4), p.lineTo(12.5, 8), p.lineTo(8.5, 12);
      p.moveTo(14, 2.5), p.lineTo(14, 13.5);
      break;
    case BrowserIcon::dockLeft:
      p.moveTo(13.5, 8), p.lineTo(3.5, 8), p.moveTo(7.5, 4), p.lineTo(3.5, 8), p.lineTo(7.5, 12);
      p.moveTo(2, 2.5), p.lineTo(2, 13.5);
      break;
  }
  return VoIcon::drawing(p, filled);
}

}  // namespace quorindal
