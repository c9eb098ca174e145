/*
 * Turns a ShellIcon value into a vector path and then into a VoIcon. shellIcon() gets the path
 * from pathOf() and decides whether it is filled or drawn as lines. ShellIconView does this once,
 * in its constructor, keeps the icon and paints it again on each paint event. The colour is not
 * kept with the icon but looked up while painting, so a repaint is enough to show a changed ink.
 */
#include "ui/shell/shell_icons.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QPainter>
#include <QPainterPath>

namespace quorindal {
namespace {

// Each moveTo starts a new subpath, which lifts the pen between strokes that must not be joined.
// There is no default case: a value without a case of its own gives an empty path, so a new icon
// needs an entry here as well as in the enum.
QPainterPath pathOf(ShellIcon icon) {
  QPainterPath p;
  switch (icon) {
    case ShellIcon::sliders:
      p.moveTo(2.5, 4.5), p.lineTo(13.5, 4.5), p.moveTo(2.5, 11.5), p.lineTo(13.5, 11.5);
      // The knobs are centred on the two lines, at y 4.5 and 11.5, so moving a line means moving
      // its knob too.
      p.addEllipse(QPointF(10.5, 4.5), 1.6, 1.6);
      p.addEllipse(QPointF(5.5, 11.5), 1.6, 1.6);
      break;
    case ShellIcon::lockClosed:
      p.addRoundedRect(QRectF(3, 7, 10, 7), 1.5, 1.5);
      // The arc's box has its centre at (8, 5) and a radius of 2.5, so 180 degrees is (5.5, 5),
      // where the left leg ends, and arcTo adds no joining line. The negative sweep runs clockwise
      // over the top to (10.5, 5).
      p.moveTo(5.5, 7), p.lineTo(5.5, 5), p.arcTo(QRectF(5.5, 2.5, 5, 5), 180, -180), p.lineTo(10.5, 7);
      break;
    case ShellIcon::lockOpen:
      p.addRoundedRect(QRectF(3, 7, 10, 7), 1.5, 1.5);
      // The same shackle, but the right leg ends at 5.5 while the body starts at 7; that gap of
      // 1.5 is the whole difference from the closed lock.
      p.moveTo(5.5, 7), p.lineTo(5.5, 5), p.arcTo(QRectF(5.5, 2.5, 5, 5), 180, -180), p.lineTo(10.5, 5.5);
      break;
    case ShellIcon::bolt:
      p.moveTo(9, 1.5), p.lineTo(3.5, 9), p.lineTo(8, 9), p.lineTo(7, 14.5), p.lineTo(12.5, 7), p.lineTo(8, 7);
      p.closeSubpath();
      break;
    case ShellIcon::terminal:
      p.addRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
      p.moveTo(4.5, 6), p.lineTo(6.5, 8), p.lineTo(4.5, 10), p.moveTo(8, 10.5), p.lineTo(11.5, 10.5);
      break;
    case ShellIcon::computer:
      p.addRoundedRect(QRectF(1.5, 2.5, 13, 8.5), 1.5, 1.5);
      p.moveTo(6, 13.5), p.lineTo(10, 13.5), p.moveTo(8, 11), p.lineTo(8, 13.5);
      break;
    case ShellIcon::devices:
      p.addRoundedRect(QRectF(1.5, 3, 9.5, 7), 1.2, 1.2);
      // The two outlines share the edge x = 11, since 1.5 + 9.5 = 11 is also where the narrow one
      // begins.
      p.moveTo(4, 12.5), p.lineTo(8, 12.5);
      p.addRoundedRect(QRectF(11, 6, 3.5, 7.5), 1, 1);
      break;
    case ShellIcon::splitVertical:
      p.addRoundedRect(QRectF(2, 2.5, 12, 11), 1.5, 1.5);
      p.moveTo(8, 2.5), p.lineTo(8, 13.5);
      break;
    case ShellIcon::chevronsLeft:
      p.moveTo(8, 4), p.lineTo(4, 8), p.lineTo(8, 12), p.moveTo(12, 4), p.lineTo(8, 8), p.lineTo(12, 12);
      break;
    case ShellIcon::chevronsRight:
      p.moveTo(4, 4), p.lineTo(8, 8), p.lineTo(4, 12), p.moveTo(8, 4), p.lineTo(12, 8), p.lineTo(8, 12);
      break;
    case ShellIcon::server:
      p.addRoundedRect(QRectF(2, 2.5, 12, 4.5), 1.2, 1.2);
      p.addRoundedRect(QRectF(2, 9, 12, 4.5), 1.2, 1.2);
      // The short marks sit at mid-height of each box: 2.5 + 4.5 / 2 = 4.75 and 9 + 4.5 / 2 =
      // 11.25.
      p.moveTo(4.5, 4.75), p.lineTo(5, 4.75), p.moveTo(4.5, 11.25), p.lineTo(5, 11.25);
      break;
    case ShellIcon::globe:
      p.addEllipse(QPointF(8, 8), 6, 6);
      p.addEllipse(QPointF(8, 8), 2.6, 6);
      p.moveTo(2, 8), p.lineTo(14, 8);
      break;
    case ShellIcon::search:
      p.addEllipse(QPointF(7, 7), 4.5, 4.5);
      // On the diagonal the circle's edge lies at 7 + 4.5 × 0.707, about 10.2, so the handle
      // starts just outside it.
      p.moveTo(10.3, 10.3), p.lineTo(14, 14);
      break;
    case ShellIcon::textSearch:
      p.moveTo(2, 3.5), p.lineTo(12, 3.5), p.moveTo(2, 7), p.lineTo(6, 7), p.moveTo(2, 10.5), p.lineTo(5, 10.5);
      p.addEllipse(QPointF(10, 10), 2.8, 2.8);
      p.moveTo(12, 12), p.lineTo(14.5, 14.5);
      break;
    case ShellIcon::code:
      p.moveTo(5.5, 4), p.lineTo(1.5, 8), p.lineTo(5.5, 12), p.moveTo(10.5, 4), p.lineTo(14.5, 8), p.lineTo(10.5, 12);
      break;
    case ShellIcon::palette:
      // The curves end at (8, 1.8), where they began, so the outline is complete without
      // closeSubpath.
      p.moveTo(8, 1.8), p.cubicTo(3.5, 1.8, 1.8, 5, 1.8, 8), p.cubicTo(1.8, 11.5, 4.5, 14.2, 8, 14.2);
      p.cubicTo(9.5, 14.2, 9.5, 12.5, 8.8, 11.8), p.cubicTo(8, 11, 8.8, 9.5, 10, 9.5);
      p.lineTo(11.8, 9.5), p.cubicTo(13.2, 9.5, 14.2, 8.5, 14.2, 7.2), p.cubicTo(14.2, 4.2, 11.5, 1.8, 8, 1.8);
      p.addEllipse(QPointF(5, 7), 0.7, 0.7);
      p.addEllipse(QPointF(8, 4.8), 0.7, 0.7);
      p.addEllipse(QPointF(11, 6.2), 0.7, 0.7);
      break;
    case ShellIcon::command:
      p.addRect(QRectF(6, 6, 4, 4));
      p.addEllipse(QPointF(4.5, 4.5), 1.5, 1.5);
      p.addEllipse(QPointF(11.5, 4.5), 1.5, 1.5);
      p.addEllipse(QPointF(4.5, 11.5), 1.5, 1.5);
      p.addEllipse(QPointF(11.5, 11.5), 1.5, 1.5);
      break;
    case ShellIcon::bell:
    // Both bells share this body; the test further down adds the two arcs for the ringing one.
    // They mirror each other about x = 8: 1.8 and 14.2 add up to 16, as do 3.5 and 12.5.
    case ShellIcon::bellRinging:
      p.moveTo(3.5, 11.5), p.lineTo(12.5, 11.5), p.lineTo(11.5, 10), p.lineTo(11.5, 7);
      p.cubicTo(11.5, 4.5, 10, 2.8, 8, 2.8), p.cubicTo(6, 2.8, 4.5, 4.5, 4.5, 7), p.lineTo(4.5, 10);
      p.closeSubpath();
      p.moveTo(6.8, 13.8), p.lineTo(9.2, 13.8);
      if (icon == ShellIcon::bellRinging) {
        p.moveTo(1.8, 6.5), p.quadTo(1.8, 3.5, 3.5, 2), p.moveTo(14.2, 6.5), p.quadTo(14.2, 3.5, 12.5, 2);
      }
      break;
    case ShellIcon::pauseCircle:
      p.addEllipse(QPointF(8, 8), 6.5, 6.5);
      p.moveTo(6.5, 5.5), p.lineTo(6.5, 10.5), p.moveTo(9.5, 5.5), p.lineTo(9.5, 10.5);
      break;
    case ShellIcon::history:
      // The arc starts at (2.5, 8) and runs 300 degrees clockwise, which leaves a gap of 60
      // degrees at the lower left. The arrowhead is drawn around the starting point.
      p.moveTo(2.5, 8), p.arcTo(QRectF(2.5, 2.5, 11, 11), 180, -300);
      p.moveTo(1, 6.5), p.lineTo(2.5, 8.3), p.lineTo(4.3, 6.8);
      p.moveTo(8, 5), p.lineTo(8, 8), p.lineTo(10, 9.5);
      break;
    case ShellIcon::play:
      p.moveTo(5, 3.5), p.lineTo(12.5, 8), p.lineTo(5, 12.5), p.closeSubpath();
      break;
    case ShellIcon::stop:
      p.addRoundedRect(QRectF(4, 4, 8, 8), 1.5, 1.5);
      break;
    case ShellIcon::download:
      p.moveTo(8, 2.5), p.lineTo(8, 10), p.moveTo(4.5, 6.5), p.lineTo(8, 10), p.lineTo(11.5, 6.5);
      p.moveTo(3, 13.5), p.lineTo(13, 13.5);
      break;
    case ShellIcon::route:
      p.moveTo(4, 14), p.lineTo(4, 8), p.quadTo(4, 5, 7, 5), p.lineTo(12, 5);
      p.moveTo(10, 3), p.lineTo(12, 5), p.lineTo(10, 7);
      p.moveTo(4, 2), p.lineTo(4, 8);
      break;
    case ShellIcon::pencil:
      p.moveTo(3, 13), p.lineTo(3.5, 10.5), p.lineTo(10.5, 3.5), p.lineTo(12.5, 5.5), p.lineTo(5.5, 12.5);
      p.closeSubpath();
      // Both ends lie on the long edges of the body: x + y is 14 along one and 18 along the other,
      // as in 9 + 5 and 11 + 7.
      p.moveTo(9, 5), p.lineTo(11, 7);
      break;
    case ShellIcon::folderMove:
      p.moveTo(1.5, 12.5), p.lineTo(1.5, 3.5), p.lineTo(6, 3.5), p.lineTo(7.5, 5), p.lineTo(14.5, 5);
      p.lineTo(14.5, 12.5), p.closeSubpath();
      p.moveTo(5, 9), p.lineTo(10.5, 9), p.moveTo(8.5, 7), p.lineTo(10.5, 9), p.lineTo(8.5, 11);
      break;
    case ShellIcon::bin:
      p.moveTo(2.5, 4), p.lineTo(13.5, 4), p.moveTo(6, 4), p.lineTo(6.5, 2.5), p.lineTo(9.5, 2.5), p.lineTo(10, 4);
      p.moveTo(4, 4), p.lineTo(4.8, 13.5), p.lineTo(11.2, 13.5), p.lineTo(12, 4);
      p.moveTo(6.8, 6.5), p.lineTo(6.8, 11), p.moveTo(9.2, 6.5), p.lineTo(9.2, 11);
      break;
    case ShellIcon::plusBox:
      p.addRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
      p.moveTo(8, 5), p.lineTo(8, 11), p.moveTo(5, 8), p.lineTo(11, 8);
      break;
    case ShellIcon::grid:
      // Four squares of 5 with a gap of 2 between them and a margin of 2 around them: 2 + 5 + 2 +
      // 5 + 2 = 16.
      p.addRoundedRect(QRectF(2, 2, 5, 5), 1.2, 1.2);
      p.addRoundedRect(QRectF(9, 2, 5, 5), 1.2, 1.2);
      p.addRoundedRect(QRectF(2, 9, 5, 5), 1.2, 1.2);
      p.addRoundedRect(QRectF(9, 9, 5, 5), 1.2, 1.2);
      break;
  }
  return p;
}

}  // namespace

ShellIconView::ShellIconView(ShellIcon icon, int size, QWidget* parent)
    : QWidget(parent), icon_(shellIcon(icon)), size_(size) {
  // The fixed size makes rect() a square of `size`, so paintEvent() can hand it to the icon
  // without fitting or centring.
  setFixedSize(size, size);
  voWatch(this);
}

void ShellIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  icon_.paint(painter, QRectF(rect()), Vo::of(this).colors.inkMuted);
}

VoIcon shellIcon(ShellIcon icon) {
  // The triangle is the one shape passed as filled; the others, the stop square included, are
  // passed as outlines.
  const bool filled = icon == ShellIcon::play;
  return VoIcon::drawing(pathOf(icon), filled);
}

}  // namespace quorindal
