#include "ui/theme/brand_mark_icon.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_image_accessible.h"

#include <QPainter>

namespace quorindal {

BrandMarkIcon::BrandMarkIcon(BrandMark mark, int size, const QColor& color, const QString& semanticLabel,
                             QWidget* parent)
    : QWidget(parent), mark_(mark), size_(size), color_(color) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  setVoImageLabel(this, semanticLabel);
}

void BrandMarkIcon::setMark(BrandMark mark) {
  if (mark == mark_) return;
  mark_ = mark;
  update();
}

void BrandMarkIcon::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void BrandMarkIcon::setSemanticLabel(const QString& label) { setVoImageLabel(this, label); }

void BrandMarkIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setTransform(brandMarkTransform(size()), true);
  // Read at each paint, so that a change of theme shows at the next one.
  painter.fillPath(brandMarkPath(mark_), color_.isValid() ? color_ : Vo::of(this).colors.ink);
}

}  // namespace quorindal
