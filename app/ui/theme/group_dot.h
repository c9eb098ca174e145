#pragma once

#include "core/group_color.h"

#include <QWidget>

#include <optional>

namespace quorindal {

// The coloured marker of a host group: a filled circle, or nothing at all (zero size)
// without a marker. Its accessible name is the marker's name in the language in effect.
class GroupDot : public QWidget {
  Q_OBJECT
 public:
  GroupDot(std::optional<GroupColor> color, int size, QWidget* parent = nullptr);

  void setColor(std::optional<GroupColor> color);
  std::optional<GroupColor> color() const { return color_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  std::optional<GroupColor> color_;
  int size_;
};

}  // namespace quorindal
