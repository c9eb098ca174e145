/*
 * Turns each DataIcon value into strokes on a 16-unit square and hands the result to
 * VoIcon::drawing. The matching case adds its lines and curves to one shared path, and a flag
 * passed along with it tells a solid shape from a line drawing. Y grows downwards, so smaller
 * values sit nearer the top.
 */
#include "ui/screens/data/data_icons.h"

#include <QPainterPath>

namespace quorindal {

// There is no default case: a new enumerator without a case here yields an empty path, so a blank
// icon.
VoIcon dataIcon(DataIcon icon) {
  QPainterPath p;
  bool filled = false;
  switch (icon) {
    case DataIcon::database:
      p.addEllipse(QRectF(3, 2, 10, 3.5));
      // Each moveTo starts a separate stroke. The sides begin at 3.75, half the ellipse's height
      // below its top (2 + 3.5 / 2), where it is widest.
      p.moveTo(3, 3.75), p.lineTo(3, 12.25), p.moveTo(13, 3.75), p.lineTo(13, 12.25);
      p.moveTo(3, 8), p.cubicTo(3, 10, 13, 10, 13, 8);
      // The curve does not reach its control points: its lowest point is 12.25 + 0.75 * 2.25,
      // about 13.9.
      p.moveTo(3, 12.25), p.cubicTo(3, 14.5, 13, 14.5, 13, 12.25);
      break;
    case DataIcon::table:
      // QRectF takes a width and a height, so the right edge is 2.5 + 11 = 13.5, where the row
      // lines end.
      p.addRect(QRectF(2.5, 3, 11, 10));
      p.moveTo(2.5, 6.5), p.lineTo(13.5, 6.5), p.moveTo(2.5, 10), p.lineTo(13.5, 10);
      p.moveTo(7, 6.5), p.lineTo(7, 13);
      break;
    case DataIcon::refresh:
      p.moveTo(13, 8), p.cubicTo(13, 11, 10.8, 13, 8, 13), p.cubicTo(5.2, 13, 3, 10.8, 3, 8);
      p.cubicTo(3, 5.2, 5.2, 3, 8, 3), p.cubicTo(9.8, 3, 11.3, 3.9, 12.2, 5.2);
      p.moveTo(12.5, 2), p.lineTo(12.5, 5.5), p.lineTo(9, 5.5);
      break;
    case DataIcon::filter:
      p.moveTo(2.5, 3), p.lineTo(13.5, 3), p.lineTo(9.5, 8), p.lineTo(9.5, 13), p.lineTo(6.5, 11.5), p.lineTo(6.5, 8),
          p.closeSubpath();
      break;
    case DataIcon::bin:
      p.moveTo(2.5, 4.5), p.lineTo(13.5, 4.5), p.moveTo(6, 4.5), p.lineTo(6.5, 2.5), p.lineTo(9.5, 2.5),
          p.lineTo(10, 4.5);
      p.moveTo(4, 4.5), p.lineTo(4.8, 13.5), p.lineTo(11.2, 13.5), p.lineTo(12, 4.5);
      p.moveTo(6.8, 7), p.lineTo(6.8, 11), p.moveTo(9.2, 7), p.lineTo(9.2, 11);
      break;
    case DataIcon::lock:
      p.addRect(QRectF(3.5, 7, 9, 6.5));
      p.moveTo(5.5, 7), p.lineTo(5.5, 5), p.cubicTo(5.5, 2, 10.5, 2, 10.5, 5), p.lineTo(10.5, 7);
      break;
    case DataIcon::linkOff:
      p.moveTo(6.5, 5), p.lineTo(5, 5), p.cubicTo(1.5, 5, 1.5, 11, 5, 11), p.lineTo(6.5, 11);
      p.moveTo(9.5, 5), p.lineTo(11, 5), p.cubicTo(14.5, 5, 14.5, 11, 11, 11), p.lineTo(9.5, 11);
      p.moveTo(3, 2.5), p.lineTo(13, 13.5);
      break;
    case DataIcon::bolt:
      // The one solid shape, which is why its outline is closed.
      filled = true;
      p.moveTo(9.5, 1.5), p.lineTo(3.5, 9), p.lineTo(7.5, 9), p.lineTo(6.5, 14.5), p.lineTo(12.5, 7), p.lineTo(8.5, 7),
          p.closeSubpath();
      break;
    case DataIcon::pencil:
      p.moveTo(2.5, 13.5), p.lineTo(3, 10.5), p.lineTo(10.5, 3), p.lineTo(13, 5.5), p.lineTo(5.5, 13), p.closeSubpath();
      p.moveTo(9, 4.5), p.lineTo(11.5, 7);
      break;
    case DataIcon::columns:
      p.addRect(QRectF(2.5, 2.5, 11, 11));
      p.moveTo(6.2, 2.5), p.lineTo(6.2, 13.5), p.moveTo(9.8, 2.5), p.lineTo(9.8, 13.5);
      break;
    case DataIcon::terminal:
      p.addRect(QRectF(2, 3, 12, 10));
      p.moveTo(4.5, 6), p.lineTo(6.5, 8), p.lineTo(4.5, 10), p.moveTo(8, 10.5), p.lineTo(11.5, 10.5);
      break;
    case DataIcon::people:
      p.addEllipse(QRectF(3.5, 2.5, 4, 4)), p.addEllipse(QRectF(9.5, 3.5, 3.5, 3.5));
      p.moveTo(1.5, 13), p.cubicTo(1.5, 8, 9.5, 8, 9.5, 13);
      p.moveTo(10, 9), p.cubicTo(12.5, 8.5, 14.5, 10, 14.5, 12.5);
      break;
    case DataIcon::back:
      p.moveTo(13, 8), p.lineTo(3, 8), p.moveTo(7, 4), p.lineTo(3, 8), p.lineTo(7, 12);
      break;
    case DataIcon::chevronLeft:
      p.moveTo(10, 3.5), p.lineTo(5.5, 8), p.lineTo(10, 12.5);
      break;
  }
  return VoIcon::drawing(p, filled);
}

}  // namespace quorindal
