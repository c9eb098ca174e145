#pragma once

// Size hints for the widgets that hold a streaming answer. Qt's hint for a widget whose layout
// wraps text asks the layout's height at the hint's width, a width nobody shows: each growth of
// an answer then laid its last piece out once at that width and once more at the width it has.
// Here the hint keeps its width but takes the height at the widget's own width, which the
// layout pass asks for anyway.

#include <QLayout>
#include <QWidget>

namespace quorindal {

inline QSize hintAtOwnWidth(const QWidget* widget) {
  const QMargins margins = widget->contentsMargins();
  const int hintWidth = widget->layout()->sizeHint().width() + margins.left() + margins.right();
  const int width = widget->width() > 0 ? widget->width() : hintWidth;
  return {hintWidth, widget->heightForWidth(width)};
}

// A plain widget with a layout, hinting as above.
class HeightAtOwnWidth : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return hintAtOwnWidth(this); }
};

}  // namespace quorindal
