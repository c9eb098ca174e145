/*
 * Lays out and paints a vertical list without a widget per row, asking the owner's callbacks for
 * the count, heights and content. refresh() measures the rows, sets the scroll range and asks for
 * a repaint; mouse events are turned into row numbers by rowAt and passed on. The heights are
 * cached while the count is asked anew, so refresh() has to follow each change of the rows.
 */
#include "ui/screens/browser/browser_row_list.h"

#include "ui/theme/vo.h"
#include "ui/theme/vo_theme_service.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace quorindal {

BrowserRowList::BrowserRowList(int rowHeight, QWidget* parent) : QAbstractScrollArea(parent), rowHeight_(rowHeight) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  voWatch(this, [this] { viewport()->update(); });
}

void BrowserRowList::setRows(Rows rows) {
  rows_ = std::move(rows);
  refresh();
}

void BrowserRowList::setRowHeight(int height) {
  rowHeight_ = height;
  refresh();
}

int BrowserRowList::count() const { return rows_.count ? std::max(0, rows_.count()) : 0; }

// An empty tops_ stands for equal heights. Otherwise it holds one entry more than there are rows:
// heights 20, 30 and 10 give 0, 20, 50, 60. The minimum of 1 keeps the tops rising, which the
// search in rowAt needs.
void BrowserRowList::measure() {
  tops_.clear();
  if (!rows_.heightOf) return;
  const int n = count();
  const int width = viewport()->width();
  tops_.reserve(std::size_t(n) + 1);
  int y = 0;
  for (int i = 0; i < n; ++i) {
    tops_.push_back(y);
    y += std::max(1, rows_.heightOf(i, width));
  }
  tops_.push_back(y);
}

int BrowserRowList::top(int row) const {
  return tops_.empty() ? row * rowHeight_ : tops_[std::size_t(std::clamp(row, 0, int(tops_.size()) - 1))];
}

int BrowserRowList::totalHeight() const { return tops_.empty() ? count() * rowHeight_ : tops_.back(); }

void BrowserRowList::refresh() {
  measure();
  QScrollBar* bar = verticalScrollBar();
  bar->setPageStep(viewport()->height());
  bar->setSingleStep(rowHeight_);
  bar->setRange(0, std::max(0, totalHeight() - viewport()->height()));
  // A row that no longer exists stops being hovered, without a call to the hover callback.
  if (hovered_ && *hovered_ >= count()) hovered_.reset();
  viewport()->update();
}

void BrowserRowList::scrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

std::optional<int> BrowserRowList::rowAt(int y) const {
  const int at = y + verticalScrollBar()->value();
  const int n = count();
  if (at < 0 || n == 0) return std::nullopt;
  int row = 0;
  if (tops_.empty()) {
    row = at / std::max(1, rowHeight_);
  } else {
    // The first top beyond the position belongs to the next row. With tops 0, 20, 50, 60, position
    // 20 finds 50 at index 2 and gives row 1; position 60 gives 3, which the check below rejects.
    row = int(std::upper_bound(tops_.begin(), tops_.end(), at) - tops_.begin()) - 1;
  }
  if (row < 0 || row >= n) return std::nullopt;
  return row;
}

QRect BrowserRowList::rowRect(int row) const {
  const int y = top(row) - verticalScrollBar()->value();
  return QRect(0, y, viewport()->width(), top(row + 1) - top(row));
}

void BrowserRowList::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painted_ = 0;
  if (!rows_.paint) return;
  const int n = count();
  // Painting starts at the row under the viewport's upper edge and stops at the first one below
  // it. Without such a row the loop starts at n and draws nothing.
  std::optional<int> row = rowAt(0);
  for (int i = row.value_or(n); i < n; ++i) {
    const QRect rect = rowRect(i);
    if (rect.top() >= viewport()->height()) break;
    painter.save();
    painter.setClipRect(rect);
    rows_.paint(painter, rect, i, hovered_ == i);
    painter.restore();
    ++painted_;
  }
}

void BrowserRowList::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Heights can depend on the width, so a resize measures the rows again.
  refresh();
}

void BrowserRowList::mousePressEvent(QMouseEvent* event) {
  const std::optional<int> row = rowAt(event->position().toPoint().y());
  if (!row) return;
  const QRect rect = rowRect(*row);
  if (event->button() == Qt::LeftButton && rows_.press) {
    rows_.press(*row, event->position().toPoint() - rect.topLeft(), rect.size());
  }
}

void BrowserRowList::mouseMoveEvent(QMouseEvent* event) { setHovered(rowAt(event->position().toPoint().y())); }

void BrowserRowList::leaveEvent(QEvent* event) {
  QAbstractScrollArea::leaveEvent(event);
  setHovered(std::nullopt);
}

void BrowserRowList::contextMenuEvent(QContextMenuEvent* event) {
  const std::optional<int> row = rowAt(viewport()->mapFrom(this, event->pos()).y());
  if (!row || !rows_.menu) return;
  // The menu opens under the row, a third of the way in, wherever the pointer is.
  const QRect rect = rowRect(*row);
  rows_.menu(*row, viewport()->mapToGlobal(QPoint(rect.left() + rect.width() / 3, rect.bottom())));
}

void BrowserRowList::setHovered(std::optional<int> row) {
  // Moves within one row end here, so the callback hears only of changes.
  if (row == hovered_) return;
  hovered_ = row;
  if (rows_.hover) rows_.hover(row);
  viewport()->update();
}

}  // namespace quorindal
