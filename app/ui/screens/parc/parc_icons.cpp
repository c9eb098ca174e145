/*
 * Builds each small icon as a painter path and wraps it in a VoIcon, stroked unless marked as
 * filled. The points lie between 1.5 and 14.5 on both axes, so a new drawing should keep to that
 * range to match the others in size.
 */
#include "ui/screens/parc/parc_icons.h"

#include <QPainterPath>

namespace quorindal {

namespace {

// Shared by the plain folder and the one with a plus, so both keep the same outline; the tab is
// the raised part at the top left.
QPainterPath folderOutlinePath() {
  QPainterPath p;
  p.moveTo(1.5, 4), p.lineTo(1.5, 13), p.lineTo(14.5, 13), p.lineTo(14.5, 5.5), p.lineTo(7.5, 5.5);
  p.lineTo(6, 3.5), p.lineTo(2, 3.5), p.closeSubpath();
  return p;
}

}  // namespace

VoIcon parcIcon(ParcIcon icon) {
  QPainterPath p;
  bool filled = false;
  switch (icon) {
    case ParcIcon::filter:
      p.moveTo(2, 3), p.lineTo(14, 3), p.lineTo(9.5, 8.5), p.lineTo(9.5, 13), p.lineTo(6.5, 11.5);
      p.lineTo(6.5, 8.5), p.closeSubpath();
      break;
    case ParcIcon::folder:
      p = folderOutlinePath();
      break;
    case ParcIcon::folderPlus:
      p = folderOutlinePath();
      // The plus is centred on (8, 9.25), and its arms reach 2.25 each way: 7 to 11.5 down and
      // 5.75 to 10.25 across.
      p.moveTo(8, 7), p.lineTo(8, 11.5), p.moveTo(5.75, 9.25), p.lineTo(10.25, 9.25);
      break;
    case ParcIcon::dragHandle:
      // Three rows of two dots make six.
      for (double y : {4.0, 8.0, 12.0}) {
        for (double x : {6.0, 10.0}) p.addEllipse(QPointF(x, y), 1.1, 1.1);
      }
      // The dots are solid; the other icons stay outlines.
      filled = true;
      break;
    case ParcIcon::tune:
      p.moveTo(2, 4), p.lineTo(14, 4), p.moveTo(2, 8), p.lineTo(14, 8), p.moveTo(2, 12), p.lineTo(14, 12);
      // One knob on each line, at a different place along it.
      p.addEllipse(QPointF(5, 4), 1.5, 1.5), p.addEllipse(QPointF(11, 8), 1.5, 1.5),
          p.addEllipse(QPointF(7, 12), 1.5, 1.5);
      break;
    case ParcIcon::circle:
      p.addEllipse(QPointF(8, 8), 5, 5);
      break;
    case ParcIcon::info:
      p.addEllipse(QPointF(8, 8), 6, 6);
      // The stem of the "i", then its dot as a stroke only 0.2 long.
      p.moveTo(8, 7.5), p.lineTo(8, 11.5), p.moveTo(8, 5), p.lineTo(8, 5.2);
      break;
    case ParcIcon::offline:
      p.moveTo(2, 6.5), p.cubicTo(5.5, 3.5, 10.5, 3.5, 14, 6.5);
      p.moveTo(4.5, 9), p.cubicTo(6.5, 7.5, 9.5, 7.5, 11.5, 9);
      p.moveTo(2.5, 2.5), p.lineTo(13.5, 13.5);
      break;
    case ParcIcon::pause:
      p.moveTo(6, 4), p.lineTo(6, 12), p.moveTo(10, 4), p.lineTo(10, 12);
      break;
  }
  return VoIcon::drawing(p, filled);
}

}  // namespace quorindal
