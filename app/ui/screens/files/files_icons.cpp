/*
 * Draws each icon as a QPainterPath in a 16 by 16 grid with y growing downwards, and hands it to
 * VoIcon::drawing(). Shapes that several icons share are appended by the outline helpers, after
 * which an icon adds its own strokes as further subpaths. Each function builds a new path and
 * keeps no state, so the order of calls does not matter.
 */
#include "ui/screens/files/files_icons.h"

#include <QPainterPath>

namespace quorindal::files_icons {

namespace {

// Ends with a closed subpath, so a caller must begin its own strokes with moveTo(). The body spans
// y 5 to 13, which puts its middle at y 9, where newFolder() and move() centre their marks.
void folderOutline(QPainterPath& p) {
  p.moveTo(1.5, 3.5), p.lineTo(6, 3.5), p.lineTo(7.5, 5), p.lineTo(14.5, 5), p.lineTo(14.5, 13);
  p.lineTo(1.5, 13), p.closeSubpath();
}

// The second subpath is the folded corner. It meets the sheet's cut edge at (9.5, 1.5) and (12.5,
// 4.5), so these points must change together with the outline.
void fileOutline(QPainterPath& p) {
  p.moveTo(3.5, 1.5), p.lineTo(9.5, 1.5), p.lineTo(12.5, 4.5), p.lineTo(12.5, 14.5), p.lineTo(3.5, 14.5);
  p.closeSubpath();
  p.moveTo(9.5, 1.5), p.lineTo(9.5, 4.5), p.lineTo(12.5, 4.5);
}

// The lid and handle reach from y 2 to 4, and the sides taper from 8.4 units wide at the top to
// 6.8 at the bottom. Marks added by the two bin icons have to stay inside that taper.
void binOutline(QPainterPath& p) {
  p.moveTo(2.5, 4), p.lineTo(13.5, 4), p.moveTo(6, 4), p.lineTo(6.5, 2), p.lineTo(9.5, 2), p.lineTo(10, 4);
  p.moveTo(3.8, 4), p.lineTo(4.6, 14.5), p.lineTo(11.4, 14.5), p.lineTo(12.2, 4);
}

}  // namespace

VoIcon upload() {
  QPainterPath p;
  p.moveTo(8, 11), p.lineTo(8, 2), p.moveTo(4.5, 5.5), p.lineTo(8, 2), p.lineTo(11.5, 5.5);
  p.moveTo(2.5, 10.5), p.lineTo(2.5, 14), p.lineTo(13.5, 14), p.lineTo(13.5, 10.5);
  return VoIcon::drawing(p);
}

// Uses the same tray as upload(), with the arrow's head moved to the lower end of the shaft. A
// change to the tray belongs in both.
VoIcon download() {
  QPainterPath p;
  p.moveTo(8, 2), p.lineTo(8, 11), p.moveTo(4.5, 7.5), p.lineTo(8, 11), p.lineTo(11.5, 7.5);
  p.moveTo(2.5, 10.5), p.lineTo(2.5, 14), p.lineTo(13.5, 14), p.lineTo(13.5, 10.5);
  return VoIcon::drawing(p);
}

VoIcon folder() {
  QPainterPath p;
  folderOutline(p);
  return VoIcon::drawing(p);
}

VoIcon newFolder() {
  QPainterPath p;
  folderOutline(p);
  // A plus with arms of 2 units around (8, 9), the middle of the folder's body.
  p.moveTo(8, 7), p.lineTo(8, 11), p.moveTo(6, 9), p.lineTo(10, 9);
  return VoIcon::drawing(p);
}

VoIcon newFile() {
  QPainterPath p;
  fileOutline(p);
  p.moveTo(8, 7.5), p.lineTo(8, 11.5), p.moveTo(6, 9.5), p.lineTo(10, 9.5);
  return VoIcon::drawing(p);
}

VoIcon file() {
  QPainterPath p;
  fileOutline(p);
  return VoIcon::drawing(p);
}

VoIcon trash() {
  QPainterPath p;
  binOutline(p);
  p.moveTo(6.5, 6.5), p.lineTo(6.7, 12), p.moveTo(9.5, 6.5), p.lineTo(9.3, 12);
  return VoIcon::drawing(p);
}

// Differs from trash() only in the strokes inside the bin: a cross in place of two ribs.
VoIcon trashForever() {
  QPainterPath p;
  binOutline(p);
  p.moveTo(6.2, 7), p.lineTo(9.8, 11.5), p.moveTo(9.8, 7), p.lineTo(6.2, 11.5);
  return VoIcon::drawing(p);
}

VoIcon restore() {
  QPainterPath p;
  // The arc runs clockwise from (3, 8) and stops short at (4.4, 11.7), leaving a gap. The arrow
  // head points at the arc's start, so the turn reads as going back.
  p.moveTo(3, 8), p.cubicTo(3, 4.5, 5.5, 2.5, 8.5, 2.5), p.cubicTo(11.5, 2.5, 13.5, 5, 13.5, 8);
  p.cubicTo(13.5, 11, 11.5, 13.5, 8.5, 13.5), p.cubicTo(6.8, 13.5, 5.4, 12.8, 4.4, 11.7);
  p.moveTo(1, 6), p.lineTo(3, 8), p.lineTo(5, 6);
  p.moveTo(8.5, 5.5), p.lineTo(8.5, 8.5), p.lineTo(10.5, 10);
  return VoIcon::drawing(p);
}

VoIcon refresh() {
  QPainterPath p;
  // The arc stops at (12.2, 5.3), just short of the arrow's corner at (12.5, 5.5), so the two
  // strokes look joined.
  p.moveTo(13, 8), p.cubicTo(13, 10.8, 10.8, 13, 8, 13), p.cubicTo(5.2, 13, 3, 10.8, 3, 8);
  p.cubicTo(3, 5.2, 5.2, 3, 8, 3), p.cubicTo(9.8, 3, 11.3, 3.9, 12.2, 5.3);
  p.moveTo(12.5, 1.8), p.lineTo(12.5, 5.5), p.lineTo(8.8, 5.5);
  return VoIcon::drawing(p);
}

VoIcon fullScreen() {
  QPainterPath p;
  p.moveTo(2, 6), p.lineTo(2, 2), p.lineTo(6, 2), p.moveTo(10, 2), p.lineTo(14, 2), p.lineTo(14, 6);
  p.moveTo(14, 10), p.lineTo(14, 14), p.lineTo(10, 14), p.moveTo(6, 14), p.lineTo(2, 14), p.lineTo(2, 10);
  return VoIcon::drawing(p);
}

// The corners of fullScreen() turned inwards: their vertices lie at 6 and 10 instead of 2 and 14.
VoIcon exitFullScreen() {
  QPainterPath p;
  p.moveTo(6, 2), p.lineTo(6, 6), p.lineTo(2, 6), p.moveTo(10, 2), p.lineTo(10, 6), p.lineTo(14, 6);
  p.moveTo(14, 10), p.lineTo(10, 10), p.lineTo(10, 14), p.moveTo(6, 14), p.lineTo(6, 10), p.lineTo(2, 10);
  return VoIcon::drawing(p);
}

VoIcon pencil() {
  QPainterPath p;
  p.moveTo(2.5, 13.5), p.lineTo(3, 10.5), p.lineTo(10.5, 3), p.lineTo(13, 5.5), p.lineTo(5.5, 13);
  p.closeSubpath();
  p.moveTo(9, 4.5), p.lineTo(11.5, 7);
  return VoIcon::drawing(p);
}

VoIcon filter() {
  QPainterPath p;
  p.moveTo(2, 3), p.lineTo(14, 3), p.lineTo(9.5, 8.5), p.lineTo(9.5, 13), p.lineTo(6.5, 14), p.lineTo(6.5, 8.5);
  p.closeSubpath();
  return VoIcon::drawing(p);
}

VoIcon move() {
  QPainterPath p;
  folderOutline(p);
  p.moveTo(5, 9), p.lineTo(11, 9), p.moveTo(9, 7), p.lineTo(11, 9), p.lineTo(9, 11);
  return VoIcon::drawing(p);
}

VoIcon back() {
  QPainterPath p;
  p.moveTo(13.5, 8), p.lineTo(2.5, 8), p.moveTo(6.5, 4), p.lineTo(2.5, 8), p.lineTo(6.5, 12);
  return VoIcon::drawing(p);
}

VoIcon rename() {
  QPainterPath p;
  p.moveTo(1.5, 5), p.lineTo(10, 5), p.lineTo(10, 11), p.lineTo(1.5, 11), p.closeSubpath();
  p.moveTo(12.5, 3), p.lineTo(12.5, 13), p.moveTo(11, 3), p.lineTo(14, 3), p.moveTo(11, 13), p.lineTo(14, 13);
  return VoIcon::drawing(p);
}

// The second half is the first turned by half a circle around (8, 8): each point (x, y) becomes
// (16 - x, 16 - y). For example (3.8, 9.7) becomes (12.2, 6.3). Change both halves together.
VoIcon link() {
  QPainterPath p;
  p.moveTo(7, 9), p.lineTo(9, 7);
  p.moveTo(6, 7.5), p.lineTo(3.8, 9.7), p.cubicTo(2.7, 10.8, 2.7, 12.2, 3.8, 13.2),
      p.cubicTo(4.8, 14.3, 6.2, 14.3, 7.3, 13.2);
  p.lineTo(8.5, 10);
  p.moveTo(10, 8.5), p.lineTo(12.2, 6.3), p.cubicTo(13.3, 5.2, 13.3, 3.8, 12.2, 2.8),
      p.cubicTo(11.2, 1.7, 9.8, 1.7, 8.7, 2.8);
  p.lineTo(7.5, 6);
  return VoIcon::drawing(p);
}

VoIcon padlock() {
  QPainterPath p;
  p.addRoundedRect(QRectF(3, 7, 10, 7.5), 1.5, 1.5);
  // The left leg of the shackle reaches the body at y 7, while the right one ends at y 4.
  p.moveTo(5.5, 7), p.lineTo(5.5, 4.5), p.cubicTo(5.5, 2.8, 6.6, 1.5, 8, 1.5), p.cubicTo(9.4, 1.5, 10.5, 2.5, 10.5, 4);
  return VoIcon::drawing(p);
}

VoIcon person() {
  QPainterPath p;
  p.addEllipse(QPointF(8, 5), 3, 3);
  p.moveTo(2.5, 14.5), p.cubicTo(2.5, 11, 5, 9.5, 8, 9.5), p.cubicTo(11, 9.5, 13.5, 11, 13.5, 14.5);
  return VoIcon::drawing(p);
}

}  // namespace quorindal::files_icons
