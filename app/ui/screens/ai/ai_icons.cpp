/*
 * Builds each icon as a QPainterPath and hands it to VoIcon::drawing(). The shapes are coordinates
 * on a square with its centre at (8, 8), x to the right and y downwards, so a change has to keep
 * to that grid to match in size. toolKind() chooses by the kind's exact text and shares page()
 * between two of its drawings.
 */
#include "ui/screens/ai/ai_icons.h"

#include <QPainterPath>

namespace quorindal::ai_icons {

// Four points, each 6.5 units from the centre. The control points lie near the centre and pull the
// sides inwards.
VoIcon sparkle() {
  QPainterPath path;
  path.moveTo(8, 1.5);
  path.cubicTo(8.6, 5.6, 10.4, 7.4, 14.5, 8);
  path.cubicTo(10.4, 8.6, 8.6, 10.4, 8, 14.5);
  path.cubicTo(7.4, 10.4, 5.6, 8.6, 1.5, 8);
  path.cubicTo(5.6, 7.4, 7.4, 5.6, 8, 1.5);
  path.closeSubpath();
  return VoIcon::drawing(path);
}

// A square of 8 units from 4 to 12 both ways, which centres it on the grid.
VoIcon stop() {
  QPainterPath path;
  path.addRoundedRect(4, 4, 8, 8, 1.5, 1.5);
  return VoIcon::drawing(path, true);
}

namespace {

// A page with a folded corner, its lines from `lines` downwards.
void page(QPainterPath& path, int lines) {
  // The outline cuts the top right corner, and the separate stroke after it draws the fold.
  path.moveTo(4, 1.5);
  path.lineTo(9.5, 1.5);
  path.lineTo(12.5, 4.5);
  path.lineTo(12.5, 14.5);
  path.lineTo(4, 14.5);
  path.closeSubpath();
  path.moveTo(9.5, 1.5);
  path.lineTo(9.5, 4.5);
  path.lineTo(12.5, 4.5);
  // Lines are 2.5 units apart: three of them lie at 7.5, 10 and 12.5. A fourth would be at 15,
  // below the page's edge at 14.5.
  for (int i = 0; i < lines; ++i) {
    path.moveTo(6, 7.5 + 2.5 * i);
    path.lineTo(10.5, 7.5 + 2.5 * i);
  }
}

}  // namespace

// The comparison is exact and case-sensitive; an empty or unknown kind ends at the wrench.
VoIcon toolKind(const QString& kind) {
  QPainterPath path;
  if (kind == QLatin1String("read")) {
    page(path, 3);
  } else if (kind == QLatin1String("edit")) {
    path.moveTo(2.5, 13.5);
    path.lineTo(3.2, 10.6);
    path.lineTo(11, 2.8);
    path.lineTo(13.2, 5);
    path.lineTo(5.4, 12.8);
    path.closeSubpath();
    path.moveTo(9.6, 4.2);
    path.lineTo(11.8, 6.4);
  } else if (kind == QLatin1String("delete")) {
    path.moveTo(2.5, 4);
    path.lineTo(13.5, 4);
    path.moveTo(6, 4);
    path.lineTo(6.5, 2);
    path.lineTo(9.5, 2);
    path.lineTo(10, 4);
    path.moveTo(4, 4);
    path.lineTo(4.8, 14);
    path.lineTo(11.2, 14);
    path.lineTo(12, 4);
    path.moveTo(6.8, 6.5);
    path.lineTo(7, 11.5);
    path.moveTo(9.2, 6.5);
    path.lineTo(9, 11.5);
  } else if (kind == QLatin1String("move")) {
    // Without text lines, which the arrow would otherwise cross. It starts at x = 1, outside the
    // page's left edge at 4, and ends inside.
    page(path, 0);
    path.moveTo(1, 9.5);
    path.lineTo(8, 9.5);
    path.moveTo(6, 7.5);
    path.lineTo(8, 9.5);
    path.lineTo(6, 11.5);
  } else if (kind == QLatin1String("search")) {
    path.addEllipse(QPointF(6.8, 6.8), 4.3, 4.3);
    path.moveTo(10, 10);
    path.lineTo(14, 14);
  } else if (kind == QLatin1String("execute")) {
    path.addRoundedRect(1.5, 2.5, 13, 11, 1.5, 1.5);
    path.moveTo(4, 6);
    path.lineTo(6.5, 8);
    path.lineTo(4, 10);
    path.moveTo(8, 10.5);
    path.lineTo(11.5, 10.5);
  } else if (kind == QLatin1String("fetch")) {
    path.addEllipse(QPointF(8, 8), 6.5, 6.5);
    // The narrow ellipse is as tall as the circle and reads as a meridian; the line below is the
    // equator.
    path.addEllipse(QPointF(8, 8), 2.8, 6.5);
    path.moveTo(1.5, 8);
    path.lineTo(14.5, 8);
  } else if (kind == QLatin1String("think")) {
    // A head in profile, and a small cloud of thought inside it.
    path.moveTo(5, 14.5);
    path.lineTo(5, 11.5);
    path.cubicTo(2.5, 10, 2, 7.5, 2.5, 5.5);
    path.cubicTo(3.5, 2, 8, 0.8, 11, 2.5);
    path.cubicTo(13, 3.7, 13.5, 6, 13, 7.5);
    path.lineTo(14.2, 9.8);
    path.lineTo(12.8, 10);
    path.lineTo(12.8, 12);
    path.lineTo(10.5, 12);
    path.lineTo(10.5, 14.5);
    path.addEllipse(QPointF(7.8, 6.2), 2.2, 1.6);
  } else {
    // A wrench.
    path.moveTo(3, 13);
    path.lineTo(8.4, 7.6);
    path.cubicTo(7.6, 5.2, 9, 2.4, 11.8, 2.2);
    path.lineTo(10.2, 4.6);
    path.lineTo(11.4, 5.8);
    path.lineTo(13.8, 4.2);
    path.cubicTo(13.6, 7, 10.8, 8.4, 8.4, 7.6);
    path.moveTo(3, 13);
    path.lineTo(4.2, 14.2);
    path.lineTo(9.4, 9);
  }
  return VoIcon::drawing(path);
}

}  // namespace quorindal::ai_icons
