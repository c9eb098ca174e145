#pragma once

#include "ui/widgets/vo_icon.h"
#include "ui/widgets/vo_route_result.h"

#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

namespace quorindal {

template <typename T>
struct VoMenuItem {
  T value;
  QString label;
  VoIcon icon;                     // null: no icon and no leading gap
  std::optional<QColor> dotColor;  // the icon drawn small in this colour
  bool danger = false;
  std::optional<QString> detail;    // right-aligned secondary text
  std::optional<QString> shortcut;  // keyboard hint at the end
};

// A menu: items, with std::nullopt standing for a divider.
template <typename T>
using VoMenuEntries = std::vector<std::optional<VoMenuItem<T>>>;

// One drawn line of a menu, without its value.
struct VoMenuRow {
  bool divider = false;
  QString label;
  VoIcon icon;
  std::optional<QColor> dotColor;
  bool danger = false;
  std::optional<QString> detail;
  std::optional<QString> shortcut;
};

// Opens a menu in the window of `context` with its corner at `globalPos`, kept inside the
// window, with row `highlighted` (if any) under the keyboard. The route pops the chosen row's
// index (int); null without a window.
VoModalRoute* openVoMenu(QWidget* context, std::vector<VoMenuRow> rows, QPoint globalPos, int highlighted = -1);

// Where a menu of `size` goes for a point inside a window of `window`: at the point, moved
// back inside the window when it overflows; when larger than the window, at its top-left.
QRect voMenuRect(QSize window, QPoint point, QSize size);

template <typename T>
VoMenuRow voMenuRowOf(const std::optional<VoMenuItem<T>>& entry) {
  if (!entry) return VoMenuRow{true, {}, {}, std::nullopt, false, std::nullopt, std::nullopt};
  return VoMenuRow{false, entry->label, entry->icon, entry->dotColor, entry->danger, entry->detail, entry->shortcut};
}

// The chosen item's value, or none when the menu was dismissed.
template <typename T>
QCoro::Task<std::optional<T>> showVoMenu(QWidget* context, VoMenuEntries<T> items, QPoint globalPos) {
  std::vector<VoMenuRow> rows;
  rows.reserve(items.size());
  for (const auto& item : items) rows.push_back(voMenuRowOf(item));
  const std::optional<int> index = co_await voTypedRouteResult<int>(openVoMenu(context, std::move(rows), globalPos));
  if (!index || *index < 0 || std::size_t(*index) >= items.size() || !items[std::size_t(*index)])
    co_return std::nullopt;
  co_return items[std::size_t(*index)]->value;
}

// The drawn list of a menu; exposed for tests and the gallery.
class VoMenuPanel : public QWidget {
  Q_OBJECT

 public:
  VoMenuPanel(std::vector<VoMenuRow> rows, QWidget* parent = nullptr);

  void setOnChoose(std::function<void(int)> onChoose) { onChoose_ = std::move(onChoose); }
  int highlighted() const { return highlighted_; }
  // A row to start from (a select's chosen one); dividers and rows out of range are not.
  void setHighlighted(int row);
  // Top and height of row `index` inside the panel.
  QRect rowRect(int index) const;
  int rowHeight() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int rowAt(QPoint pos) const;
  void step(int from, int direction);

  std::vector<VoMenuRow> rows_;
  std::function<void(int)> onChoose_;
  int highlighted_ = -1;
};

}  // namespace quorindal
