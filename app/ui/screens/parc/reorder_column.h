#pragma once

// A column of rows that the user reorders by dragging a row's handle: pressing the handle and
// moving starts the drag at once, the dragged row is drawn on the raised colour, and the drop
// reports the row's old index and its index in the new order.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace quorindal {

class ReorderColumn : public QWidget {
  Q_OBJECT

 public:
  using OnReorder = std::function<void(int from, int to)>;
  explicit ReorderColumn(OnReorder onReorder, QWidget* parent = nullptr);

  // Replaces the rows (the old ones are deleted); `spacing` under each row.
  void setRows(const QList<QWidget*>& rows, int spacing = 0);
  // Pressing `handle` and moving drags `row`.
  void attachHandle(QWidget* handle, QWidget* row);
  const QList<QWidget*>& rows() const { return rows_; }
  // The row being dragged, or null.
  QWidget* draggedRow() const { return dragged_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  int dropIndex(int y) const;

  OnReorder onReorder_;
  QVBoxLayout* layout_;
  QList<QWidget*> rows_;
  QPointer<QWidget> dragged_;
  int from_ = -1;
  int pointerY_ = 0;
  bool pressed_ = false;
  QPoint pressAt_;
};

}  // namespace quorindal
