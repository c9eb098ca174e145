#pragma once

// Tags drawn as chips inside a list cell: the first few of them, then "+" and how many more.
// The row never scrolls: what does not fit is cut short or counted with the rest.

#include <QRectF>
#include <QStringList>

#include <vector>

class QPainter;

namespace quorindal {

struct Vo;

struct TagChipsLayout {
  struct Chip {
    QRectF rect;
    QString tag;
    bool cut = false;  // narrower than its text, which ends with an ellipsis
  };
  std::vector<Chip> chips;
  QStringList hidden;  // the tags without a chip, in their order
  QRectF more;         // where "+" and the hidden count go; empty when nothing is hidden

  // Some tag is not shown whole.
  bool partial() const { return !hidden.isEmpty() || (!chips.empty() && chips.back().cut); }
};

// The tags that get a chip when the cell is wide enough: the first `max` of them.
QStringList shownTags(const QStringList& tags, int max);

// The chips of at most `max` tags in `rect`, from its left edge, with a gap of 4 between them.
// When the whole row does not fit, the last chip that fits leaves room for the count of those
// after it; it is cut short when at least one letter of it still shows, else left out.
TagChipsLayout tagChipsLayout(const QStringList& tags, int max, const QRectF& rect, const Vo& vo);
void paintTagChips(QPainter& painter, const QRectF& rect, const QStringList& tags, int max, const Vo& vo);

}  // namespace quorindal
