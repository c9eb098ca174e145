#include "ui/widgets/scroll_place.h"

#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quorindal {

ScrollPlace::ScrollPlace(QScrollArea* area, QWidget* column, std::shared_ptr<Place> place)
    : QObject(area), area_(area), column_(column), place_(std::move(place)) {
  QScrollBar* bar = area->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this] {
    if (!restoring_) remember();
  });
  // The range changes once the page has its new size, before the value is cut to it.
  connect(bar, &QScrollBar::rangeChanged, this, &ScrollPlace::restore);
  area->installEventFilter(this);
  restore();
}

int ScrollPlace::topOf(const QWidget* row) const { return row->mapTo(area_->widget(), QPoint()).y(); }

QWidget* ScrollPlace::rowAt(int index) const {
  if (!column_ || !column_->layout() || index < 0 || index >= column_->layout()->count()) return nullptr;
  return column_->layout()->itemAt(index)->widget();
}

void ScrollPlace::remember() {
  // A page out of sight has no say: another layout's page is the one the person scrolls.
  if (!area_->isVisible() || !area_->widget() || !column_ || !column_->layout()) return;
  const int top = area_->verticalScrollBar()->value();
  Place place;
  const QLayout& rows = *column_->layout();
  for (int i = 0; top > 0 && i < rows.count(); ++i) {
    const QWidget* row = rows.itemAt(i)->widget();
    if (!row || row->isHidden()) continue;
    const int rowTop = topOf(row);
    if (rowTop + row->height() <= top) continue;
    // A view's top in the gap above the row keeps its distance; inside the row, its share of it.
    place = {i, std::min(top - rowTop, 0),
             top > rowTop && row->height() > 0 ? double(top - rowTop) / row->height() : 0};
    break;
  }
  *place_ = place;
  watchAnchor();
}

void ScrollPlace::watchAnchor() {
  QWidget* row = rowAt(place_->row);
  if (row == anchor_) return;
  if (anchor_) anchor_->removeEventFilter(this);
  anchor_ = row;
  if (anchor_) anchor_->installEventFilter(this);
}

bool ScrollPlace::eventFilter(QObject* watched, QEvent* event) {
  // The rows above grew or shrank (the anchor moved down the page), the anchor itself did, or
  // the page comes into view after another took the place on.
  const bool anchorChanged = watched == anchor_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize);
  if (anchorChanged || (watched == area_ && event->type() == QEvent::Show)) restore();
  return false;
}

void ScrollPlace::restore() {
  if (!area_->widget()) return;
  watchAnchor();
  if (place_->row >= 0 && !anchor_) return;  // not a row of this page
  const int top = anchor_ ? topOf(anchor_) + place_->above + int(std::lround(place_->into * anchor_->height())) : 0;
  restoring_ = true;
  area_->verticalScrollBar()->setValue(top);
  restoring_ = false;
}

}  // namespace quorindal
