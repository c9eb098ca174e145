#pragma once

#include "ui/theme/vo.h"

#include <QWidget>

#include <functional>

class QPainter;

namespace quorindal {

class VoInteractive;

// The chip's look, shared by the widget and the lists that paint tags in their cells.
VoTextStyle voTagTextStyle(const Vo& vo);
int voTagHeight(const Vo& vo);
// The inset of the text from the chip's left edge, and from its right edge without a close button.
constexpr int kVoTagPadding = 6;
// The width of a chip without close button that shows `text` whole.
qreal voTagWidth(const QString& text, const Vo& vo);
// The chip's border and its text, cut with an ellipsis when `chip` is too narrow; `trailing` is
// kept free at the right end.
void voPaintTag(QPainter& painter, const QRectF& chip, const QString& text, const Vo& vo,
                qreal trailing = kVoTagPadding);

// A tag chip of hosts and connections, with a close button when it can be removed.
class VoTag : public QWidget {
  Q_OBJECT

 public:
  explicit VoTag(const QString& text, std::function<void()> onRemove = {}, QWidget* parent = nullptr);

  VoInteractive* removeButton() const { return remove_; }
  int rightPadding() const { return remove_ ? 2 : kVoTagPadding; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString text_;
  VoInteractive* remove_ = nullptr;
};

}  // namespace quorindal
