#pragma once

// The developer tools' long lists (the DOM tree, the console): rows painted straight on the
// viewport, only those in view, so that a list of any length scrolls at the same cost.

#include <QAbstractScrollArea>

#include <functional>
#include <optional>
#include <vector>

namespace quorindal {

class BrowserRowList : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Rows {
    std::function<int()> count;
    // Heights that differ from row to row; without it every row is the list's row height.
    std::function<int(int row, int width)> heightOf;
    std::function<void(QPainter&, const QRect&, int row, bool hovered)> paint;
    std::function<void(int row, QPoint inRow, QSize rowSize)> press;
    std::function<void(int row, QPoint global)> menu;
    std::function<void(std::optional<int> row)> hover;
  };

  BrowserRowList(int rowHeight, QWidget* parent = nullptr);

  void setRows(Rows rows);
  void setRowHeight(int height);
  // The count or the rows' content changed.
  void refresh();
  void scrollToEnd();
  std::optional<int> rowAt(int y) const;
  // In the viewport's coordinates.
  QRect rowRect(int row) const;
  int count() const;
  // The rows the last paint drew.
  int paintedRows() const { return painted_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int top(int row) const;
  int totalHeight() const;
  void measure();
  void setHovered(std::optional<int> row);

  Rows rows_;
  int rowHeight_;
  std::vector<int> tops_;  // with variable heights: each row's top, then the end
  std::optional<int> hovered_;
  int painted_ = 0;
};

}  // namespace quorindal
