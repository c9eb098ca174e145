#pragma once

#include "ui/theme/brand_mark.h"

#include <QColor>
#include <QWidget>

namespace quorindal {

// A size × size square that paints a brand mark in `color`, or without one in the theme's ink:
// most marks are black, which a dark theme would swallow.
class BrandMarkIcon : public QWidget {
  Q_OBJECT
 public:
  BrandMarkIcon(BrandMark mark, int size, const QColor& color, const QString& semanticLabel = {},
                QWidget* parent = nullptr);

  BrandMark mark() const { return mark_; }
  QColor color() const { return color_; }
  void setMark(BrandMark mark);
  void setColor(const QColor& color);
  void setSemanticLabel(const QString& label);

  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BrandMark mark_;
  int size_;
  QColor color_;
};

}  // namespace quorindal
