/*
 * Lets the user reorder a column of rows by dragging a handle. attachHandle ties a handle to its
 * row and sends the handle's mouse events to eventFilter, which follows press, move and release.
 * During the drag the rows keep their places in the layout, and paintEvent draws a marker where
 * dropIndex says the row would land. On release the callback gets the old and new index; rows_
 * keeps its order until the owner calls setRows.
 */
#include "ui/screens/parc/reorder_column.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"
#include "ui/util/discard_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorindal {

ReorderColumn::ReorderColumn(OnReorder onReorder, QWidget* parent) : QWidget(parent), onReorder_(std::move(onReorder)) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  voWatch(this);
}

void ReorderColumn::setRows(const QList<QWidget*>& rows, int spacing) {
  dragged_ = nullptr;
  from_ = -1;
  // Rows that are in the new list too stay alive. Deleting the layout items below frees the items,
  // not their widgets.
  for (QWidget* old : rows_) {
    if (!rows.contains(old)) discardWidget(old);
  }
  while (QLayoutItem* item = layout_->takeAt(0)) delete item;
  rows_ = rows;
  layout_->setSpacing(spacing);
  for (QWidget* row : rows_) layout_->addWidget(row);
  if (!rows_.isEmpty() && spacing > 0) layout_->addSpacing(spacing);
  update();
}

void ReorderColumn::attachHandle(QWidget* handle, QWidget* row) {
  handle->setProperty("reorder-row", QVariant::fromValue(static_cast<QObject*>(row)));
  handle->setCursor(Qt::OpenHandCursor);
  handle->installEventFilter(this);
}

// The dragged row is left out of the count, so the result is its index in the new order. With
// three rows 20 high and no spacing the middles are at 9, 29 and 49: dragging the first to y 35
// gives 1.
int ReorderColumn::dropIndex(int y) const {
  // The dragged row lands after every other row whose middle is above the pointer.
  int index = 0;
  for (QWidget* row : rows_) {
    if (row == dragged_) continue;
    if (row->geometry().center().y() < y) ++index;
  }
  return index;
}

bool ReorderColumn::eventFilter(QObject* watched, QEvent* event) {
  auto* handle = qobject_cast<QWidget*>(watched);
  if (!handle) return false;
  auto* row = qobject_cast<QWidget*>(handle->property("reorder-row").value<QObject*>());
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !rows_.contains(row)) return false;
      pressed_ = true;
      pressAt_ = mouse->globalPosition().toPoint();
      from_ = int(rows_.indexOf(row));
      return true;
    }
    case QEvent::MouseMove: {
      if (!pressed_) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint global = mouse->globalPosition().toPoint();
      if (!dragged_ && global != pressAt_) {
        // from_ is -1 if setRows ran since the press; value() then gives null and no drag starts.
        dragged_ = rows_.value(from_);
        handle->setCursor(Qt::ClosedHandCursor);
      }
      pointerY_ = mapFromGlobal(global).y();
      update();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      if (!pressed_) return false;
      pressed_ = false;
      handle->setCursor(Qt::OpenHandCursor);
      auto* mouse = static_cast<QMouseEvent*>(event);
      const bool dragging = dragged_ != nullptr;
      const int from = from_;
      const int to = dragging ? dropIndex(mapFromGlobal(mouse->globalPosition().toPoint()).y()) : from;
      // Cleared before the callback, which may replace the rows, but after dropIndex, which needs
      // dragged_ to skip that row.
      dragged_ = nullptr;
      from_ = -1;
      update();
      if (dragging && to != from && onReorder_) onReorder_(from, to);
      return true;
    }
    default:
      return false;
  }
}

void ReorderColumn::paintEvent(QPaintEvent*) {
  if (!dragged_) return;
  QPainter painter(this);
  const Vo vo = Vo::of(this);
  painter.fillRect(dragged_->geometry(), vo.colors.raised);
  // Where the row would land.
  const int index = dropIndex(pointerY_);
  int y = 0;
  int seen = 0;
  for (QWidget* row : rows_) {
    if (row == dragged_) continue;
    if (seen == index) break;
    y = row->geometry().bottom() + 1;
    ++seen;
  }
  painter.fillRect(QRect(0, y, width(), 2), vo.colors.accent);
}

}  // namespace quorindal
