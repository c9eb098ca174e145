#include "ui/widgets/vo_text.h"

#include "ui/theme/vo_theme_service.h"
#include "ui/widgets/vo_paint.h"

#include <QPainter>

#include <cmath>

namespace quorindal {

VoText::VoText(const QString& text, StyleOf style, QWidget* parent)
    : QWidget(parent), text_(text), style_(std::move(style)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(text);
  voWatch(this, [this] { updateGeometry(); });
}

void VoText::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void VoText::setStyleOf(StyleOf style) {
  style_ = std::move(style);
  updateGeometry();
  update();
}

void VoText::setMaxLines(int lines) {
  maxLines_ = lines;
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(lines != 1);
  // A box layout keeps a fixed-height item at its one-line hint whatever its height for the
  // width: wrapping text may grow.
  if (lines != 1 && policy.verticalPolicy() == QSizePolicy::Fixed) policy.setVerticalPolicy(QSizePolicy::Minimum);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

void VoText::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

int VoText::shownLineCount() const {
  const VoTextStyle s = style();
  if (text_.isEmpty()) return 0;
  if (maxLines_ == 1) return 1;
  return int(std::lround(voWrappedHeight(text_, s, contentsRect().width(), maxLines_) / voLineHeight(s)));
}

// The text sits inside the contents margins.
QSize VoText::sizeHint() const {
  const VoTextStyle s = style();
  const QMargins m = contentsMargins();
  const int width = int(std::ceil(voTextWidth(text_, s)));
  return {width + m.left() + m.right(), int(voLineHeight(s)) + m.top() + m.bottom()};
}

QSize VoText::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return {m.left() + m.right(), int(voLineHeight(style())) + m.top() + m.bottom()};
}

int VoText::heightForWidth(int width) const {
  const VoTextStyle s = style();
  const QMargins m = contentsMargins();
  const int vertical = m.top() + m.bottom();
  if (maxLines_ == 1) return int(voLineHeight(s)) + vertical;
  const int inner = std::max(0, width - m.left() - m.right());
  return std::max(int(voLineHeight(s)), int(std::ceil(voWrappedHeight(text_, s, inner, maxLines_)))) + vertical;
}

void VoText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoTextStyle s = style();
  if (maxLines_ == 1) {
    voDrawLine(painter, QRectF(contentsRect()), text_, s, alignment_);
  } else {
    voDrawWrapped(&painter, QRectF(contentsRect()), text_, s, maxLines_, alignment_);
  }
}

}  // namespace quorindal
