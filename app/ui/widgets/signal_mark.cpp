#include "ui/widgets/signal_mark.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/signal_line_painter.h"

#include <QPainter>

namespace quorindal {

SignalMark::SignalMark(int width, int thickness, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), thickness_(thickness), color_(color) {
  setFixedSize(width, thickness);
  setAttribute(Qt::WA_TranslucentBackground);
  // Only the default colour follows the theme.
  voWatch(this);
}

void SignalMark::setColor(std::optional<QColor> color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void SignalMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(color_.value_or(Vo::of(this).colors.success), thickness_, Qt::SolidLine, Qt::FlatCap));
  for (const QLineF& segment : signalMarkSegments(width(), height())) painter.drawLine(segment);
}

}  // namespace quorindal
