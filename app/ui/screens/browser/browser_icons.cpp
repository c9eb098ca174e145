#include "ui/screens/browser/browser_icons.h"

#include <QPainterPath>

#include <cmath>

namespace quorindal {
namespace {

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
  p.moveTo(8, 4.5), p.lineTo(8, 8), p.lineTo(10.5, 9.5);
}

}  // namespace

VoIcon browserIcon(BrowserIcon icon) {
  QPainterPath p;
  bool filled = false;
  switch (icon) {
    case BrowserIcon::back:
      p.moveTo(13, 8), p.lineTo(3, 8), p.moveTo(7, 4), p.lineTo(3, 8), p.lineTo(7, 12);
      break;
    case BrowserIcon::forward:
      p.moveTo(3, 8), p.lineTo(13, 8), p.moveTo(9, 4), p.lineTo(13, 8), p.lineTo(9, 12);
      break;
    case BrowserIcon::reload:
      p.arcMoveTo(QRectF(2.5, 2.5, 11, 11), 60);
      p.arcTo(QRectF(2.5, 2.5, 11, 11), 60, 300);
      p.moveTo(13.5, 2.5), p.lineTo(13.2, 6), p.lineTo(9.8, 5.4);
      break;
    case BrowserIcon::starFilled:
      filled = true;
      star(p);
      break;
    case BrowserIcon::star:
      star(p);
      break;
    case BrowserIcon::history:
      clock(p);
      p.moveTo(1.5, 5), p.lineTo(2.3, 7.6), p.lineTo(4.6, 6.3);
      break;
    case BrowserIcon::historyOff:
      clock(p);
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
      p.addRoundedRect(QRectF(1.5, 5.5, 7, 5), 2.5, 2.5);
      p.addRoundedRect(QRectF(7.5, 5.5, 7, 5), 2.5, 2.5);
      break;
    case BrowserIcon::external:
      p.moveTo(7, 3), p.lineTo(3, 3), p.lineTo(3, 13), p.lineTo(13, 13), p.lineTo(13, 9);
      p.moveTo(9, 2.5), p.lineTo(13.5, 2.5), p.lineTo(13.5, 7), p.moveTo(13.5, 2.5), p.lineTo(7.5, 8.5);
      break;
    case BrowserIcon::zoomIn:
      p.moveTo(2, 13), p.lineTo(5.5, 3), p.lineTo(9, 13), p.moveTo(3.3, 9.5), p.lineTo(7.7, 9.5);
      p.moveTo(12.5, 10), p.lineTo(12.5, 3), p.moveTo(10.5, 5), p.lineTo(12.5, 3), p.lineTo(14.5, 5);
      break;
    case BrowserIcon::zoomOut:
      p.moveTo(2, 13), p.lineTo(5.5, 3), p.lineTo(9, 13), p.moveTo(3.3, 9.5), p.lineTo(7.7, 9.5);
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
      p.moveTo(7, 9), p.quadTo(3, 8, 2.5, 13.5), p.quadTo(8, 13, 7, 9);
      break;
    case BrowserIcon::radioOn:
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
  }
  return VoIcon::drawing(p, filled);
}

}  // namespace quorindal
