#pragma once

#include "ui/widgets/vo_list_entries.h"

#include <QColor>
#include <QPoint>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace quorindal {

struct Vo;

// The one-line text cell most columns use.
struct VoCellText {
  QString text;
  bool mono = false;
  bool muted = false;
};

// A mark or button inside a painted cell (a count chip, a small sign), placed by its column in the
// same rectangle the cell is painted in.
struct VoCellSpot {
  QString key;  // names the spot (tests find it by this)
  QRectF rect;  // in viewport coordinates
  QString tip;
  // Makes it a button: called with its bottom-left corner on screen; the selection stays as it is.
  std::function<void(QPoint)> onPress;
};

template <typename T>
struct VoColumn {
  QString id;
  QString title;
  std::function<VoCellText(const T&)> cell;
  std::optional<int> width;  // fixed logical pixels; otherwise `flex` shares of what is left
  int flex = 1;
  std::function<std::optional<VoSortKey>(const T&)> sortKey;  // none: not sortable
  bool alignEnd = false;
  std::optional<int> minWidth;  // hidden while the list is narrower
  // Draws the cell in place of its text (a tone mark, an icon); the text stays its accessible value.
  std::function<void(QPainter&, const QRectF&, const T&, const Vo&)> paint;
  // Makes the cell a button: a click in it calls this and leaves the selection alone.
  std::function<void(const T&)> onPress;
  QString tip;  // the tooltip of a pressable cell
  // The spots of a painted cell, given the rectangle it is painted in.
  std::function<std::vector<VoCellSpot>(const T&, const QRectF&, const Vo&)> spots;
};

template <typename T>
struct VoListGroup {
  QString id;
  QString title;  // one group with an empty title makes the list flat
  std::vector<T> rows;
  std::optional<QColor> dot;
  QWidget* trailing = nullptr;  // owned by the list once handed over
};

// The order in which each group's rows are shown: sorted on its own when the sort column exists
// and has a key, else the owner's order.
template <typename T>
std::vector<std::vector<int>> voGroupRowOrders(const std::vector<VoListGroup<T>>& groups,
                                               const std::vector<VoColumn<T>>& columns,
                                               const std::optional<QString>& sortColumn, bool ascending) {
  const VoColumn<T>* sortBy = nullptr;
  if (sortColumn) {
    for (const VoColumn<T>& column : columns) {
      if (column.id == *sortColumn && column.sortKey) {
        sortBy = &column;
        break;
      }
    }
  }
  std::vector<std::vector<int>> orders;
  orders.reserve(groups.size());
  for (const VoListGroup<T>& group : groups) {
    if (sortBy) {
      orders.push_back(voSortedRowOrder(group.rows, sortBy->sortKey, ascending));
    } else {
      std::vector<int> order(group.rows.size());
      for (std::size_t r = 0; r < order.size(); ++r) order[r] = int(r);
      orders.push_back(std::move(order));
    }
  }
  return orders;
}

// The displayed entries from each group's row order: group headers (unless flat) and the rows of
// expanded groups that `keep` lets through (all without one).
template <typename T>
std::vector<VoListEntry> voListEntries(const std::vector<VoListGroup<T>>& groups,
                                       const std::vector<std::vector<int>>& orders,
                                       const std::function<QString(const T&)>& idOf, const QSet<QString>& collapsed,
                                       const std::function<bool(const T&)>& keep = {}) {
  std::vector<VoListEntry> entries;
  const bool flat = groups.size() == 1 && groups.front().title.isEmpty();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const VoListGroup<T>& group = groups[g];
    const bool isCollapsed = collapsed.contains(group.id);
    if (!flat) {
      entries.push_back({true, int(g), -1, group.id, isCollapsed});
      if (isCollapsed) continue;
    }
    for (int r : orders[g]) {
      const T& row = group.rows[std::size_t(r)];
      if (keep && !keep(row)) continue;
      entries.push_back({false, int(g), r, idOf(row), false});
    }
  }
  return entries;
}

// How many entries a list shows and where each group's header stands (-1 in a flat list), known
// without sorting: enough to size the scroll range and place the groups' trailing widgets while
// the sort waits for the first frame or query that reads the rows.
struct VoListShape {
  int count = 0;
  std::vector<int> headers;  // one per group
};

template <typename T>
VoListShape voListShape(const std::vector<VoListGroup<T>>& groups, const QSet<QString>& collapsed,
                        const std::function<bool(const T&)>& keep = {}) {
  VoListShape shape;
  shape.headers.assign(groups.size(), -1);
  const bool flat = groups.size() == 1 && groups.front().title.isEmpty();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const VoListGroup<T>& group = groups[g];
    if (!flat) {
      shape.headers[g] = shape.count++;
      if (collapsed.contains(group.id)) continue;
    }
    if (!keep) {
      shape.count += int(group.rows.size());
      continue;
    }
    for (const T& row : group.rows) shape.count += keep(row) ? 1 : 0;
  }
  return shape;
}

// The shape of entries already made.
inline VoListShape voListShapeOf(const std::vector<VoListEntry>& entries, std::size_t groupCount) {
  VoListShape shape{int(entries.size()), std::vector<int>(groupCount, -1)};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].isGroup) shape.headers[std::size_t(entries[i].group)] = int(i);
  }
  return shape;
}

// The displayed entries: group headers (unless flat) and the rows of expanded groups, each
// group sorted on its own when the sort column exists and has a key.
template <typename T>
std::vector<VoListEntry> voListEntries(const std::vector<VoListGroup<T>>& groups,
                                       const std::vector<VoColumn<T>>& columns,
                                       const std::function<QString(const T&)>& idOf, const QSet<QString>& collapsed,
                                       const std::optional<QString>& sortColumn, bool ascending) {
  return voListEntries<T>(groups, voGroupRowOrders<T>(groups, columns, sortColumn, ascending), idOf, collapsed);
}

}  // namespace quorindal
