#include "ui/widgets/vo_icon_view.h"

#include "ui/theme/vo_theme_service.h"

#include <QPainter>

namespace quorindal {

VoIconView::VoIconView(VoIcon icon, int size, ColorOf color, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), size_(size), color_(std::move(color)) {
  setFixedSize(size_, size_);
  voWatch(this, [this] { update(); });
}

void VoIconView::setIcon(VoIcon icon) {
  icon_ = std::move(icon);
  update();
}

void VoIconView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Vertically centred when the view is higher than the icon (a handle as high as a control).
  const QRectF box(0, (height() - size_) / 2.0, size_, size_);
  icon_.paint(painter, box, color_(Vo::of(this)));
}

}  // namespace quorindal
