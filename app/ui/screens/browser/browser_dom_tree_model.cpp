/*
 * Keeps a partly fetched tree as a map from parent id to children, a map from child back to
 * parent, and the list of open ids. load() replaces a level with its first part and leaves the
 * rest to fill(); the other coroutines build on load(). The model may be gone when an await
 * returns, so a guard is checked before members are touched again. A generation number per level
 * tells a running fill that a newer load has taken over. Changes to the rows are announced through
 * changed().
 */
#include "ui/screens/browser/browser_dom_tree_model.h"

#include "core/ignoring_failure.h"

namespace quorindal {
namespace {

// The top level has no parent and is stored under the empty string.
QString keyOf(const std::optional<QString>& parent) { return parent.value_or(QString()); }

// A node is added before its children, which gives the depth-first order. An open node whose level
// is not fetched yet simply adds no rows below itself.
void appendRows(const QHash<QString, QList<DomNode>>& children, const QSet<QString>& open, const QString& parent,
                int depth, QList<DomRow>& out, QSet<QString>& seen) {
  const auto found = children.constFind(parent);
  if (found == children.constEnd()) return;
  for (const DomNode& node : *found) {
    out.append(DomRow{node, depth});
    // A page that reports a node as its own ancestor must not loop the walk.
    if (open.contains(node.id) && !seen.contains(node.id)) {
      seen.insert(node.id);
      appendRows(children, open, node.id, depth + 1, out, seen);
      // `seen` holds just the ancestors of the current row, so an id that turns up again in
      // another branch can still unfold there.
      seen.remove(node.id);
    }
  }
}

}  // namespace

// For an element row 20 high, y = 5 is before, 10 is inside and 15 is after. Other nodes split at
// the middle, and y = 10 already counts as after.
DropPlace dropPlaceAt(bool element, double y, double height) {
  if (!element) return y < 0.5 * height ? DropPlace::before : DropPlace::after;
  if (y < 0.3 * height) return DropPlace::before;
  if (y > 0.7 * height) return DropPlace::after;
  return DropPlace::inside;
}

bool domRowDraggable(const DomNode& node) {
  return node.tag != QLatin1String("html") && node.tag != QLatin1String("body") && node.tag != QLatin1String("head");
}

bool emptiedAttributeRemoves(const QString& name, const QString& value) {
  return value.isEmpty() && name != QLatin1String("class") && name != QLatin1String("id");
}

QList<DomRow> visibleDomRows(const QHash<QString, QList<DomNode>>& children, const QStringList& expanded) {
  QList<DomRow> out;
  QSet<QString> seen;
  appendRows(children, QSet<QString>(expanded.begin(), expanded.end()), QString(), 0, out, seen);
  return out;
}

// `revision` is the context object of both connections, so Qt drops them when that member is
// destroyed. Nothing is fetched here; the first load waits for a signal or a call to reload().
DomTreeModel::DomTreeModel(WebInspector& inspector) : inspector_(inspector) {
  QObject::connect(&inspector_.treeRevision, &NotifierSignals::changed, &revision,
                   [this] { ignoringFailure(reload()); });
  QObject::connect(&inspector_.selectedId, &NotifierSignals::changed, &revision, [this] { ignoringFailure(reveal()); });
}

// Climbs from the node and prepends each parent: li in ul in body gives body, ul, li. An unknown
// id has no stored parent and ends the climb, and `seen` ends it when the parents form a circle.
QStringList DomTreeModel::pathOf(const std::optional<QString>& id) const {
  if (!id) return {};
  QStringList path{*id};
  QSet<QString> seen{*id};
  std::optional<QString> up = parentOf_.value(*id);
  while (up && !seen.contains(*up)) {
    path.prepend(*up);
    seen.insert(*up);
    up = parentOf_.value(*up);
  }
  return path;
}

QString DomTreeModel::labelOf(const QString& id) const {
  for (const QList<DomNode>& level : children_) {
    for (const DomNode& node : level) {
      if (node.id == id) return node.label();
    }
  }
  return id;
}

QCoro::Task<void> DomTreeModel::load(std::optional<QString> parent) {
  const QString key = keyOf(parent);
  // A second call for a level still in flight returns at once, without waiting for the first to
  // finish.
  if (loading_.contains(key)) co_return;
  loading_.insert(key);
  // Raised before the request goes out, so a fill still running for the old content stops at its
  // next check.
  const int generation = generation_.value(key) + 1;
  generation_.insert(key, generation);
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<DomSlice> asking = inspector_.children(parent, 0, kDomFirstRows);
  const DomSlice first = co_await std::move(asking);
  if (guard.gone()) co_return;
  loading_.remove(key);
  children_.insert(key, first.nodes);
  for (const DomNode& node : first.nodes) parentOf_.insert(node.id, parent);
  changed();
  // The rest is fetched in the background: load() finishes once the first part is shown. An empty
  // first part starts no fill, even if the total claims more rows.
  if (!first.nodes.isEmpty() && first.nodes.size() < first.total)
    ignoringFailure(fill(parent, generation, int(first.nodes.size())));
}

// `received` counts the rows delivered, including duplicates that were skipped, because it is the
// offset of the next request. A level of 5000 goes from 200 to 2200, 4200 and 5000.
QCoro::Task<void> DomTreeModel::fill(std::optional<QString> parent, int generation, int received) {
  const QString key = keyOf(parent);
  const LifetimeGuard guard = life_.guard();
  ++filling_;
  while (received < kDomMaxLevelRows) {
    QCoro::Task<DomSlice> asking = inspector_.children(parent, received, kDomMoreRows);
    const DomSlice more = co_await std::move(asking);
    if (guard.gone()) co_return;
    // An empty part ends the loop even when the reported total is never reached. The level is
    // looked up again below, since the map may have changed during the wait.
    if (!current(key, generation) || more.nodes.isEmpty()) break;
    // The page may have changed between two parts: a node already listed is not listed twice.
    QList<DomNode>& level = children_[key];
    // A set keeps the duplicate check quick on long levels.
    QSet<QString> listed;
    listed.reserve(level.size());
    for (const DomNode& node : level) listed.insert(node.id);
    for (const DomNode& node : more.nodes) {
      if (level.size() >= kDomMaxLevelRows) break;
      if (listed.contains(node.id)) continue;
      level.append(node);
      parentOf_.insert(node.id, parent);
    }
    received += int(more.nodes.size());
    changed();
    if (received >= more.total) break;
  }
  --filling_;
}

// Does nothing when this revision was already loaded and levels are present.
QCoro::Task<void> DomTreeModel::reload() {
  const int current = inspector_.treeRevision.value();
  if (loadedRevision_ == current && !children_.isEmpty()) co_return;
  loadedRevision_ = current;
  // A copy, because the user may open or close rows while the levels load one after another.
  const QStringList wasOpen = expanded_;
  children_.clear();
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<void> top = load(std::nullopt);
  co_await std::move(top);
  if (guard.gone()) co_return;
  if (!wasOpen.isEmpty()) {
    for (const QString& id : wasOpen) {
      QCoro::Task<void> level = load(id);
      co_await std::move(level);
      if (guard.gone()) co_return;
    }
  } else {
    // The start of the document: html and its body open.
    const QList<DomNode> roots = children_.value(QString());
    for (const DomNode& root : roots) {
      // A lone root is opened whatever its tag; among several, such as a doctype beside html, only
      // html and body are.
      if (roots.size() != 1 && root.tag != QLatin1String("html") && root.tag != QLatin1String("body")) continue;
      if (!expanded_.contains(root.id)) expanded_.append(root.id);
      QCoro::Task<void> level = load(root.id);
      co_await std::move(level);
      if (guard.gone()) co_return;
      // value() returns a copy, so the loop stays valid while load() inserts into the map.
      for (const DomNode& child : children_.value(root.id)) {
        if (child.tag != QLatin1String("body")) continue;
        if (!expanded_.contains(child.id)) expanded_.append(child.id);
        QCoro::Task<void> body = load(child.id);
        co_await std::move(body);
        if (guard.gone()) co_return;
      }
    }
    changed();
  }
  // The selection may lie in a branch that is not open yet.
  QCoro::Task<void> revealing = reveal();
  co_await std::move(revealing);
}

// With a known parent the ancestors are opened from the stored links, without a request. Otherwise
// the inspector is asked for the path and the levels missing along it are loaded.
QCoro::Task<void> DomTreeModel::reveal() {
  const std::optional<QString> id = inspector_.selectedId.value();
  if (!id) co_return;
  if (parentOf_.contains(*id)) {
    bool added = false;
    for (const QString& up : pathOf(id)) {
      // Only the ancestors open; the selected row itself stays as it was.
      if (up == *id || expanded_.contains(up)) continue;
      expanded_.append(up);
      added = true;
    }
    if (added) changed();
    co_return;
  }
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QStringList> asking = inspector_.pathTo(*id);
  const QStringList ancestors = co_await std::move(asking);
  if (guard.gone()) co_return;
  for (const QString& up : ancestors) {
    if (!expanded_.contains(up)) expanded_.append(up);
    if (children_.contains(up)) continue;
    QCoro::Task<void> level = load(up);
    co_await std::move(level);
    if (guard.gone()) co_return;
  }
  changed();
}

// Closing keeps the fetched children, so opening again needs no request. The change is announced
// before the load, so the row shows as open at once.
QCoro::Task<void> DomTreeModel::toggle(QString id) {
  if (expanded_.removeAll(id) > 0) {
    changed();
    co_return;
  }
  expanded_.append(id);
  changed();
  if (children_.contains(id)) co_return;
  QCoro::Task<void> loading = load(id);
  co_await std::move(loading);
}

QCoro::Task<void> DomTreeModel::open(QString id) {
  if (!expanded_.contains(id)) expanded_.append(id);
  // The load announces the opened row and its new children together.
  QCoro::Task<void> loading = load(id);
  co_await std::move(loading);
}

}  // namespace quorindal
