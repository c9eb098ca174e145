#include "ui/widgets/vo_flow_layout.h"

#include <QWidget>

namespace quorindal {

VoFlowLayout::VoFlowLayout(QWidget* parent, int spacing, Qt::Alignment alignment)
    : QLayout(parent), gap_(spacing), alignment_(alignment) {
  setContentsMargins(0, 0, 0, 0);
}

VoFlowLayout::~VoFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void VoFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* VoFlowLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index);
}

void VoFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect.marginsRemoved(contentsMargins()), true);
}

int VoFlowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  return arrange(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

QSize VoFlowLayout::sizeHint() const {
  int width = 0, height = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    width += (width > 0 ? gap_ : 0) + hint.width();
    height = std::max(height, hint.height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize VoFlowLayout::minimumSize() const {
  QSize size;
  for (QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int VoFlowLayout::arrange(const QRect& rect, bool apply) const {
  struct Run {
    QList<QLayoutItem*> items;
    int width = 0;
    int height = 0;
  };
  QList<Run> runs(1);
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const QSize hint = item->sizeHint();
    Run& run = runs.last();
    const int needed = run.items.isEmpty() ? hint.width() : run.width + gap_ + hint.width();
    if (!run.items.isEmpty() && needed > rect.width()) {
      runs.append(Run{{item}, hint.width(), hint.height()});
      continue;
    }
    run.items << item;
    run.width = needed;
    run.height = std::max(run.height, hint.height());
  }
  int y = rect.top();
  for (const Run& run : runs) {
    if (run.items.isEmpty()) continue;
    int x = alignment_.testFlag(Qt::AlignRight) ? rect.right() + 1 - run.width : rect.left();
    for (QLayoutItem* item : run.items) {
      const QSize hint = item->sizeHint();
      if (apply) {
        item->setGeometry(QRect(QPoint(x, y + (run.height - hint.height()) / 2),
                                QSize(std::min(hint.width(), rect.width()), hint.height())));
      }
      x += hint.width() + gap_;
    }
    y += run.height + gap_;
  }
  return y == rect.top() ? 0 : y - gap_ - rect.top();
}

}  // namespace quorindal
