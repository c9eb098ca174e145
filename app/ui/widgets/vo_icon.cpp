#include "ui/widgets/vo_icon.h"

#include <QPainterPath>

namespace quorindal {

namespace {

// Glyphs are drawn on a 16-unit grid, scaled to the requested square.
QPainterPath glyphPath(VoGlyph glyph) {
  QPainterPath p;
  switch (glyph) {
    case VoGlyph::close:
      p.moveTo(4, 4), p.lineTo(12, 12), p.moveTo(12, 4), p.lineTo(4, 12);
      break;
    case VoGlyph::copy:
      p.addRoundedRect(QRectF(5.5, 5.5, 8, 8), 1.5, 1.5);
      p.moveTo(10.5, 3), p.lineTo(4, 3), p.quadTo(2.5, 3, 2.5, 4.5), p.lineTo(2.5, 10.5);
      break;
    case VoGlyph::paste:
      p.addRoundedRect(QRectF(3, 3.5, 10, 10.5), 1.5, 1.5);
      p.addRoundedRect(QRectF(5.5, 2, 5, 3), 1, 1);
      break;
    case VoGlyph::eye:
      p.moveTo(1.5, 8), p.quadTo(8, 1, 14.5, 8), p.quadTo(8, 15, 1.5, 8);
      p.addEllipse(QPointF(8, 8), 2.2, 2.2);
      break;
    case VoGlyph::eyeOff:
      p.moveTo(1.5, 8), p.quadTo(8, 1, 14.5, 8), p.quadTo(8, 15, 1.5, 8);
      p.addEllipse(QPointF(8, 8), 2.2, 2.2);
      p.moveTo(2.5, 2.5), p.lineTo(13.5, 13.5);
      break;
    case VoGlyph::chevronDown:
      p.moveTo(4, 6), p.lineTo(8, 10), p.lineTo(12, 6);
      break;
    case VoGlyph::chevronRight:
      p.moveTo(6, 4), p.lineTo(10, 8), p.lineTo(6, 12);
      break;
    case VoGlyph::unfold:
      p.moveTo(5, 6), p.lineTo(8, 3), p.lineTo(11, 6);
      p.moveTo(5, 10), p.lineTo(8, 13), p.lineTo(11, 10);
      break;
    case VoGlyph::arrowUp:
      p.moveTo(8, 13), p.lineTo(8, 3), p.moveTo(4, 7), p.lineTo(8, 3), p.lineTo(12, 7);
      break;
    case VoGlyph::arrowDown:
      p.moveTo(8, 3), p.lineTo(8, 13), p.moveTo(4, 9), p.lineTo(8, 13), p.lineTo(12, 9);
      break;
    case VoGlyph::check:
      p.moveTo(3, 8.5), p.lineTo(6.5, 12), p.lineTo(13, 4.5);
      break;
    case VoGlyph::info:
      p.addEllipse(QPointF(8, 8), 6.5, 6.5);
      p.moveTo(8, 7), p.lineTo(8, 11.5), p.moveTo(8, 4.6), p.lineTo(8, 4.8);
      break;
    case VoGlyph::warning:
      p.moveTo(8, 2), p.lineTo(14.5, 13.5), p.lineTo(1.5, 13.5), p.closeSubpath();
      p.moveTo(8, 6.5), p.lineTo(8, 9.5), p.moveTo(8, 11.6), p.lineTo(8, 11.8);
      break;
    case VoGlyph::error:
      p.addEllipse(QPointF(8, 8), 6.5, 6.5);
      p.moveTo(5.5, 5.5), p.lineTo(10.5, 10.5), p.moveTo(10.5, 5.5), p.lineTo(5.5, 10.5);
      break;
    case VoGlyph::plus:
      p.moveTo(8, 3), p.lineTo(8, 13), p.moveTo(3, 8), p.lineTo(13, 8);
      break;
    case VoGlyph::more:
      for (qreal x : {3.5, 8.0, 12.5}) p.addEllipse(QPointF(x, 8), 0.6, 0.6);
      break;
    case VoGlyph::dot:
      break;
  }
  return p;
}

}  // namespace

void voDrawGlyph(QPainter& painter, VoGlyph glyph, const QRectF& rect, const QColor& color) {
  if (glyph != VoGlyph::dot) {
    voDrawPath(painter, glyphPath(glyph), rect, color);
    return;
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawEllipse(rect);
  painter.restore();
}

void voDrawPath(QPainter& painter, const QPainterPath& path, const QRectF& rect, const QColor& color, bool filled) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal scale = std::min(rect.width(), rect.height()) / 16.0;
  painter.translate(rect.center() - QPointF(8 * scale, 8 * scale));
  painter.scale(scale, scale);
  QPen pen(color, 1.5);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
  painter.drawPath(path);
  painter.restore();
}

VoIcon VoIcon::drawing(QPainterPath path, bool filled) {
  VoIcon icon;
  icon.path_ = std::move(path);
  icon.filled_ = filled;
  return icon;
}

void VoIcon::paint(QPainter& painter, const QRectF& rect, const QColor& color) const {
  if (glyph_) {
    voDrawGlyph(painter, *glyph_, rect, color);
  } else if (!path_.isEmpty()) {
    voDrawPath(painter, path_, rect, color, filled_);
  } else if (!icon_.isNull()) {
    icon_.paint(&painter, rect.toAlignedRect());
  }
}

}  // namespace quorindal
