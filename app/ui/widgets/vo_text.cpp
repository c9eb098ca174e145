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
  voWatch(this, [this] {
    forgetWrapped();
    updateGeometry();
  });
}

void VoText::setText(const QString& text) {
  text_ = text;
  forgetWrapped();
  setAccessibleName(text);
  updateGeometry();
  update();
}

void VoText::setStyleOf(StyleOf style) {
  style_ = std::move(style);
  forgetWrapped();
  updateGeometry();
  update();
}

void VoText::setMaxLines(int lines) {
  maxLines_ = lines;
  forgetWrapped();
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
  return int(wrappedAt(contentsRect().width(), s).size());
}

const QStringList& VoText::wrappedAt(int width, const VoTextStyle& style) const {
  const QFont font = style.font();
  const int generation = voFontsGeneration();
  for (qsizetype i = 0; i < wrapped_.size(); ++i) {
    const Wrapped& kept = wrapped_[i];
    if (kept.width == width && kept.fontsGeneration == generation && kept.font == font) {
      if (i > 0) wrapped_.move(i, 0);
      return wrapped_.front().lines;
    }
  }
  if (wrapped_.size() == kWrappedKept) wrapped_.removeLast();
  wrapped_.prepend({width, font, generation, voWrapLines(text_, style, width, maxLines_)});
  return wrapped_.front().lines;
}

void VoText::forgetWrapped() { wrapped_.clear(); }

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
  const qreal wrapped = voLineHeight(s) * qreal(wrappedAt(inner, s).size());
  return std::max(int(voLineHeight(s)), int(std::ceil(wrapped))) + vertical;
}

void VoText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const VoTextStyle s = style();
  if (maxLines_ == 1) {
    voDrawLine(painter, QRectF(contentsRect()), text_, s, alignment_);
  } else {
    voDrawLines(painter, QRectF(contentsRect()), wrappedAt(contentsRect().width(), s), s, alignment_);
  }
}

}  // namespace quorindal
