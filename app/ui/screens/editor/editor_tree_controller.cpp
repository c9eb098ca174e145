#include "ui/screens/editor/editor_tree_controller.h"

#include "core/ignoring_failure.h"

#include <algorithm>

namespace quorindal {

EditorTreeController::EditorTreeController(std::shared_ptr<FilesService> browser, QString root, QObject* parent)
    : QObject(parent), browser_(std::move(browser)) {
  setRoot(root);
}

EditorTreeController::~EditorTreeController() { life_.end(); }

void EditorTreeController::setRoot(const QString& root) {
  if (root == current().root && current().expanded.contains(root)) return;
  // Listings of the old root that finish late are dropped.
  life_.renew();
  state_.update([&root](EditorTreeState& s) {
    s.root = root;
    s.children.clear();
    s.errors.clear();
    s.expanded = {root};
  });
  ignoringFailure(refresh());
}

void EditorTreeController::setFilter(const QString& filter) {
  state_.update([&filter](EditorTreeState& s) { s.filter = filter; });
}

void EditorTreeController::toggle(const QString& folder) {
  if (current().expanded.contains(folder)) {
    state_.update([&folder](EditorTreeState& s) { s.expanded.remove(folder); });
    return;
  }
  state_.update([&folder](EditorTreeState& s) { s.expanded.insert(folder); });
  if (!current().children.contains(folder)) ignoringFailure(refresh(folder));
}

QCoro::Task<void> EditorTreeController::refresh(std::optional<QString> folder) {
  const LifetimeGuard guard = life_.guard();
  const QString path = folder.value_or(current().root);
  state_.update([&path](EditorTreeState& s) {
    s.children.insert(path, std::nullopt);
    s.errors.remove(path);
  });
  std::optional<QList<FileItem>> listed;
  try {
    QCoro::Task<QList<FileItem>> listing = browser_->list(path);
    listed = co_await std::move(listing);
  } catch (...) {
    listed.reset();
  }
  if (guard.stale()) co_return;
  if (!listed) {
    state_.update([&path](EditorTreeState& s) {
      s.children.remove(path);
      s.errors.insert(path);
    });
    co_return;
  }
  std::sort(listed->begin(), listed->end(), [](const FileItem& a, const FileItem& b) {
    if (a.isDir != b.isDir) return a.isDir;
    return a.name.toLower() < b.name.toLower();
  });
  state_.update([&path, &listed](EditorTreeState& s) { s.children.insert(path, std::move(listed)); });
}

QList<EditorTreeLine> EditorTreeController::lines() const {
  QList<EditorTreeLine> out;
  addLines(out, current().root, 0, current().filter.trimmed().toLower());
  return out;
}

void EditorTreeController::addLines(QList<EditorTreeLine>& out, const QString& folder, int depth,
                                    const QString& filter) const {
  const EditorTreeState& s = current();
  if (s.errors.contains(folder)) {
    out << EditorTreeLine{EditorTreeLine::Kind::error, {}, depth, false};
    return;
  }
  const auto listed = s.children.constFind(folder);
  if (listed == s.children.constEnd() || !listed->has_value()) {
    out << EditorTreeLine{EditorTreeLine::Kind::loading, {}, depth, false};
    return;
  }
  for (const FileItem& item : **listed) {
    if (item.name.startsWith(QLatin1Char('.'))) continue;
    if (!item.isDir && !filter.isEmpty() && !item.name.toLower().contains(filter)) continue;
    const bool expanded = item.isDir && s.expanded.contains(item.path);
    out << EditorTreeLine{EditorTreeLine::Kind::entry, item, depth, expanded};
    if (expanded) addLines(out, item.path, depth + 1, filter);
  }
  if ((*listed)->isEmpty()) out << EditorTreeLine{EditorTreeLine::Kind::empty, {}, depth, false};
}

QList<std::optional<TreeMenuAction>> EditorTreeController::menuFor(const FileItem& entry, bool local) const {
  QList<std::optional<TreeMenuAction>> items;
  if (!entry.isDir) items << TreeMenuAction::open;
  if (!entry.isDir && local && isHtmlPath(entry.path)) items << TreeMenuAction::openInBrowser;
  if (entry.isDir) items << TreeMenuAction::newFile << TreeMenuAction::newFolder;
  if (entry.isDir && entry.path != current().root) items << TreeMenuAction::setRoot;
  items << TreeMenuAction::rename << TreeMenuAction::trash << std::nullopt << TreeMenuAction::copyPath
        << TreeMenuAction::reveal;
  return items;
}

bool EditorTreeController::isHtmlPath(const QString& path) {
  const QString lower = path.toLower();
  return lower.endsWith(QLatin1String(".html")) || lower.endsWith(QLatin1String(".htm"));
}

}  // namespace quorindal
