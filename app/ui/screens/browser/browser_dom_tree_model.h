#pragma once

// The inspector's outline of the page's document without a window: the levels fetched so far
// (one request per open row), the rows open, and the rows a list shows. It reloads the open
// levels whenever the inspector raises its tree revision and opens the ancestors of whatever
// element gets selected, wherever the selection came from.

#include "core/lifetime.h"
#include "core/notifier.h"
#include "web/inspector/inspector_records.h"
#include "web/inspector/web_inspector.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorindal {

struct DomRow {
  DomNode node;
  int depth = 0;
  bool operator==(const DomRow&) const = default;
};

// The rows a list shows: depth first from the top level, the children of an open row right
// after it. `children` is keyed by parent id, the top level by the empty text.
// A level is asked first for the rows a view can show at once, then for the rest in larger
// parts, so that opening a long level paints at once and no part stalls the event loop.
inline constexpr int kDomFirstRows = 200;
inline constexpr int kDomMoreRows = 2000;
// The rows kept of one level; a page cannot grow the tree past it.
inline constexpr int kDomMaxLevelRows = 200000;

QList<DomRow> visibleDomRows(const QHash<QString, QList<DomNode>>& children, const QStringList& expanded);

// Where a row dropped at height `y` of a row `height` high goes: an element takes the middle
// 40 % inside it; a text or a comment only before or after.
DropPlace dropPlaceAt(bool element, double y, double height);
// The rows that cannot be dragged: the document's frame.
bool domRowDraggable(const DomNode& node);
// What Edit gives for an attribute: an emptied value removes it, except "class" and "id".
bool emptiedAttributeRemoves(const QString& name, const QString& value);

class DomTreeModel {
 public:
  explicit DomTreeModel(WebInspector& inspector);
  ~DomTreeModel() { life_.end(); }
  DomTreeModel(const DomTreeModel&) = delete;
  DomTreeModel& operator=(const DomTreeModel&) = delete;

  // Bumped on every change of what the rows show.
  Notifier<int> revision{0};

  QList<DomRow> rows() const { return visibleDomRows(children_, expanded_); }
  bool isExpanded(const QString& id) const { return expanded_.contains(id); }
  bool isLoading() const { return !loading_.isEmpty(); }
  // Some long level is still fetching the rest of its rows.
  bool isFilling() const { return filling_ > 0; }
  const QStringList& expanded() const { return expanded_; }
  // The selected element's crumbs, the outermost first; the id alone when its parents are unknown.
  QStringList pathOf(const std::optional<QString>& id) const;
  // The label of the first loaded node with that id, else the id.
  QString labelOf(const QString& id) const;

  QCoro::Task<void> reload();
  QCoro::Task<void> load(std::optional<QString> parent);
  QCoro::Task<void> toggle(QString id);
  QCoro::Task<void> reveal();
  // The target of a move inside it opens, its children fetched afresh.
  QCoro::Task<void> open(QString id);

 private:
  void changed() { revision.set(revision.value() + 1); }
  // The rows of a long level after its first part, asked part by part while the list is already
  // shown; a newer load of the level, or a reload that drops it, ends the filling.
  QCoro::Task<void> fill(std::optional<QString> parent, int generation, int received);
  bool current(const QString& key, int generation) const {
    return generation_.value(key) == generation && children_.contains(key);
  }

  WebInspector& inspector_;
  QHash<QString, QList<DomNode>> children_;
  QHash<QString, std::optional<QString>> parentOf_;
  QStringList expanded_;  // in the order the rows were opened
  QSet<QString> loading_;
  QHash<QString, int> generation_;  // per level, raised by each load
  int filling_ = 0;
  int loadedRevision_ = -1;
  Lifetime life_;
};

}  // namespace quorindal
