/*
 * Builds the editor's icons in code as vector paths. One switch fills a QPainterPath for the
 * requested icon, and VoIcon::drawing() turns it into an icon, together with a flag that says
 * whether the shape is filled. Coordinates run right and down, so a smaller y is higher up.
 * moveTo() starts a new stroke without drawing, which is how one path holds several separate
 * lines.
 */
#include "ui/screens/editor/editor_icons.h"

#include <QPainterPath>

namespace quorindal {

// The path is built anew on each call. The switch has no default, so compilers that check enum
// switches can warn when a new enumerator gets no drawing; such a value would yield an empty path.
VoIcon editorIcon(EditorIcon icon) {
  QPainterPath p;
  // Only run turns this on; the other icons are outlines.
  bool filled = false;
  switch (icon) {
    case EditorIcon::back:
      // The head's middle point (3, 8) is also the end of the shaft, so the two strokes meet at
      // the tip.
      p.moveTo(13, 8), p.lineTo(3, 8), p.moveTo(7, 4), p.lineTo(3, 8), p.lineTo(7, 12);
      break;
    case EditorIcon::tree:
      // The branches at y 6 and 11.5 point at the middle of the boxes, which span 4 to 8 and 9.5
      // to 13.5. They stop at x 7, half a unit before the boxes begin.
      p.moveTo(3, 2.5), p.lineTo(3, 13), p.moveTo(3, 6), p.lineTo(7, 6), p.moveTo(3, 11.5), p.lineTo(7, 11.5);
      p.addRect(QRectF(7.5, 4, 6, 4)), p.addRect(QRectF(7.5, 9.5, 6, 4));
      break;
    case EditorIcon::run:
      filled = true;
      p.moveTo(4.5, 3), p.lineTo(13, 8), p.lineTo(4.5, 13), p.closeSubpath();
      break;
    case EditorIcon::debug:
      p.addEllipse(QRectF(5, 4.5, 6, 9));
      p.moveTo(8, 7), p.lineTo(8, 13.5);
      // Left and right strokes mirror each other about x 8, so each pair of x values adds up to
      // 16, as 2.5 and 13.5 do.
      p.moveTo(5, 7.5), p.lineTo(2.5, 6), p.moveTo(11, 7.5), p.lineTo(13.5, 6);
      p.moveTo(5, 11), p.lineTo(2.5, 12.5), p.moveTo(11, 11), p.lineTo(13.5, 12.5);
      p.moveTo(6.5, 4.5), p.lineTo(5.5, 2.5), p.moveTo(9.5, 4.5), p.lineTo(10.5, 2.5);
      break;
    case EditorIcon::reindent:
      // The two middle lines start at x 6.5 to leave room for the chevron on their left, which
      // ends at 4.5.
      p.moveTo(2.5, 3.5), p.lineTo(13.5, 3.5), p.moveTo(6.5, 6.5), p.lineTo(13.5, 6.5);
      p.moveTo(6.5, 9.5), p.lineTo(13.5, 9.5), p.moveTo(2.5, 12.5), p.lineTo(13.5, 12.5);
      p.moveTo(2.5, 6), p.lineTo(4.5, 8), p.lineTo(2.5, 10);
      break;
    case EditorIcon::undo:
      p.moveTo(5.5, 3.5), p.lineTo(2.5, 6.5), p.lineTo(5.5, 9.5);
      p.moveTo(2.5, 6.5), p.lineTo(10, 6.5), p.cubicTo(15, 6.5, 15, 13, 10, 13), p.lineTo(6, 13);
      break;
    case EditorIcon::redo:
      // This is undo mirrored, each x replaced by 16 - x: 5.5 becomes 10.5 and 15 becomes 1.
      // Change the two together.
      p.moveTo(10.5, 3.5), p.lineTo(13.5, 6.5), p.lineTo(10.5, 9.5);
      p.moveTo(13.5, 6.5), p.lineTo(6, 6.5), p.cubicTo(1, 6.5, 1, 13, 6, 13), p.lineTo(10, 13);
      break;
    case EditorIcon::save:
      p.moveTo(2.5, 2.5), p.lineTo(11, 2.5), p.lineTo(13.5, 5), p.lineTo(13.5, 13.5), p.lineTo(2.5, 13.5),
          p.closeSubpath();
      p.addRect(QRectF(5, 2.5, 5, 3.5)), p.addRect(QRectF(4.5, 9, 7, 4.5));
      break;
    case EditorIcon::saveAs:
      // The outline is left open at the lower right, from (11.5, 7) round to (7, 13.5), to make
      // room for the slanted shape drawn next.
      p.moveTo(2.5, 2.5), p.lineTo(9, 2.5), p.lineTo(11.5, 5), p.lineTo(11.5, 7), p.moveTo(7, 13.5),
          p.lineTo(2.5, 13.5), p.lineTo(2.5, 2.5);
      p.moveTo(8.5, 13.5), p.lineTo(9, 11), p.lineTo(13, 7), p.lineTo(14.5, 8.5), p.lineTo(10.5, 12.5),
          p.closeSubpath();
      break;
    case EditorIcon::find:
      p.addEllipse(QRectF(2.5, 2.5, 8, 8));
      // The circle has its centre at (6.5, 6.5) and radius 4. The handle starts about 4.2 from the
      // centre, just outside the ring.
      p.moveTo(9.5, 9.5), p.lineTo(13.5, 13.5);
      break;
    case EditorIcon::replace:
      p.moveTo(2.5, 5), p.lineTo(11, 5), p.moveTo(8.5, 2.5), p.lineTo(11, 5), p.lineTo(8.5, 7.5);
      p.moveTo(13.5, 11), p.lineTo(5, 11), p.moveTo(7.5, 8.5), p.lineTo(5, 11), p.lineTo(7.5, 13.5);
      break;
    case EditorIcon::wrap:
      // The last line stops at x 6, clear of the arrow that curves back to x 9 at the same height.
      p.moveTo(2.5, 3.5), p.lineTo(13.5, 3.5), p.moveTo(2.5, 12.5), p.lineTo(6, 12.5);
      p.moveTo(2.5, 8), p.lineTo(11, 8), p.cubicTo(14.5, 8, 14.5, 12.5, 11, 12.5), p.lineTo(9, 12.5);
      p.moveTo(10.5, 11), p.lineTo(9, 12.5), p.lineTo(10.5, 14);
      break;
    case EditorIcon::palette:
      p.addEllipse(QRectF(2, 2, 12, 12));
      p.addEllipse(QRectF(5, 4.5, 2, 2)), p.addEllipse(QRectF(9, 4.5, 2, 2)), p.addEllipse(QRectF(4, 8.5, 2, 2));
      break;
    case EditorIcon::lock:
      p.addRoundedRect(QRectF(3, 7, 10, 7), 1.5, 1.5);
      // The control points at y 1.5 only pull the curve; its top is at about y 2.4.
      p.moveTo(5, 7), p.lineTo(5, 5), p.cubicTo(5, 1.5, 11, 1.5, 11, 5), p.lineTo(11, 7);
      break;
    case EditorIcon::computer:
      p.addRoundedRect(QRectF(2, 3, 12, 8), 1, 1);
      p.moveTo(8, 11), p.lineTo(8, 13.5), p.moveTo(5, 13.5), p.lineTo(11, 13.5);
      break;
    case EditorIcon::server:
      p.addRoundedRect(QRectF(2.5, 2.5, 11, 4.5), 1, 1), p.addRoundedRect(QRectF(2.5, 9, 11, 4.5), 1, 1);
      p.moveTo(5, 4.75), p.lineTo(6, 4.75), p.moveTo(5, 11.25), p.lineTo(6, 11.25);
      break;
    case EditorIcon::folder:
      p.moveTo(2, 4), p.lineTo(6, 4), p.lineTo(7.5, 5.5), p.lineTo(14, 5.5), p.lineTo(14, 12.5), p.lineTo(2, 12.5),
          p.closeSubpath();
      break;
    case EditorIcon::newFile:
      p.moveTo(9, 2.5), p.lineTo(3.5, 2.5), p.lineTo(3.5, 13.5), p.lineTo(12.5, 13.5), p.lineTo(12.5, 6),
          p.lineTo(9, 2.5), p.lineTo(9, 6), p.lineTo(12.5, 6);
      p.moveTo(8, 8), p.lineTo(8, 12), p.moveTo(6, 10), p.lineTo(10, 10);
      break;
    case EditorIcon::newFolder:
      // Same outline as the folder icon, with a plus added inside; keep both outlines alike.
      p.moveTo(2, 4), p.lineTo(6, 4), p.lineTo(7.5, 5.5), p.lineTo(14, 5.5), p.lineTo(14, 12.5), p.lineTo(2, 12.5),
          p.closeSubpath();
      p.moveTo(8, 7.5), p.lineTo(8, 11), p.moveTo(6.25, 9.25), p.lineTo(9.75, 9.25);
      break;
    case EditorIcon::pin:
      p.moveTo(6, 2.5), p.lineTo(10, 2.5), p.moveTo(7, 2.5), p.lineTo(6.5, 7), p.lineTo(4, 9.5), p.lineTo(12, 9.5),
          p.lineTo(9.5, 7), p.lineTo(9, 2.5);
      p.moveTo(8, 9.5), p.lineTo(8, 14);
      break;
    case EditorIcon::book:
      p.moveTo(3.5, 3), p.lineTo(11.5, 3), p.lineTo(11.5, 13), p.lineTo(3.5, 13), p.closeSubpath();
      p.moveTo(5.5, 3), p.lineTo(5.5, 13), p.moveTo(7.5, 6), p.lineTo(10, 6);
      break;
    case EditorIcon::swap:
      p.moveTo(3, 5.5), p.lineTo(13, 5.5), p.moveTo(10.5, 3), p.lineTo(13, 5.5), p.lineTo(10.5, 8);
      p.moveTo(13, 10.5), p.lineTo(3, 10.5), p.moveTo(5.5, 8), p.lineTo(3, 10.5), p.lineTo(5.5, 13);
      break;
    case EditorIcon::refresh:
      // arcTo() measures degrees counterclockwise from the right-hand middle of the rectangle.
      // That point is (13, 8), where the path already stands, so no joining line appears. A sweep
      // of 280 leaves an 80 degree gap at the lower right, below the arrowhead.
      p.moveTo(13, 8), p.arcTo(QRectF(3, 3, 10, 10), 0, 280);
      p.moveTo(13, 4.5), p.lineTo(13, 8), p.lineTo(9.5, 8);
      break;
    case EditorIcon::unlink:
      p.moveTo(6.5, 4.5), p.lineTo(5, 3), p.moveTo(9.5, 11.5), p.lineTo(11, 13);
      p.moveTo(7, 9.5), p.lineTo(4.5, 12), p.cubicTo(3, 13.5, 2.5, 13, 3.5, 11.5), p.lineTo(6, 9);
      // The previous line turned half round about (8, 8): (7, 9.5) becomes (9, 6.5).
      p.moveTo(9, 6.5), p.lineTo(11.5, 4), p.cubicTo(13, 2.5, 13.5, 3, 12.5, 4.5), p.lineTo(10, 7);
      break;
  }
  return VoIcon::drawing(p, filled);
}

}  // namespace quorindal
