#pragma once

// An icon on its own, in a colour taken from the tokens at paint time.

#include "ui/theme/vo.h"
#include "ui/widgets/vo_icon.h"

#include <QWidget>

#include <functional>

namespace quorindal {

class VoIconView : public QWidget {
  Q_OBJECT

 public:
  using ColorOf = std::function<QColor(const Vo&)>;
  VoIconView(VoIcon icon, int size, ColorOf color, QWidget* parent = nullptr);

  void setIcon(VoIcon icon);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  VoIcon icon_;
  int size_;
  ColorOf color_;
};

}  // namespace quorindal
