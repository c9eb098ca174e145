#pragma once

#include "ui/theme/vo.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace quorindal {

// A plain-text label drawn in a token text style: never interprets markup or "&".
// One line with an ellipsis by default; wraps within its width when maxLines is not 1
// (0: no limit), the last line cut with an ellipsis.
class VoText : public QWidget {
  Q_OBJECT

 public:
  using StyleOf = std::function<VoTextStyle(const Vo&)>;

  VoText(const QString& text, StyleOf style, QWidget* parent = nullptr);

  void setText(const QString& text);
  void setStyleOf(StyleOf style);
  void setMaxLines(int lines);
  void setAlignment(Qt::Alignment alignment);

  QString text() const { return text_; }
  VoTextStyle style() const { return style_(Vo::of(this)); }
  int maxLines() const { return maxLines_; }
  // The lines shown at the current width (for tests and accessibility).
  int shownLineCount() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return maxLines_ != 1; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The wrapped lines at `width` in `style`, kept for the last few widths asked: a layout asks a
  // text's height for the same widths many times before the paint, and each wrap shapes the text.
  const QStringList& wrappedAt(int width, const VoTextStyle& style) const;
  void forgetWrapped();

  struct Wrapped {
    int width = 0;
    QFont font;
    int fontsGeneration = 0;
    QStringList lines;
  };
  static constexpr int kWrappedKept = 4;

  QString text_;
  StyleOf style_;
  int maxLines_ = 1;
  Qt::Alignment alignment_ = Qt::AlignLeft;
  mutable QList<Wrapped> wrapped_;
};

// A text that wraps inside a box layout: its height follows its width (a fixed height would keep
// it to one line there).
inline VoText* voWrapping(VoText* text, int maxLines = 0) {
  text->setMaxLines(maxLines);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  text->setSizePolicy(policy);
  return text;
}

}  // namespace quorindal
