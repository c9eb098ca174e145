/*
 * Keeps one workspace per key in a short list that is searched linearly. Lookup, creation and
 * removal compare keys exactly, and a workspace is added only after a search has missed, so keys
 * stay unique.
 */
#include "ssh/editor/editor_workspaces.h"

namespace quorindal {

EditorWorkspaces::EditorWorkspaces(EditingControllerFactory controllers) : controllers_(std::move(controllers)) {}

EditorWorkspaces::~EditorWorkspaces() {
  // Callers may still hold a shared pointer, so emptying the list alone would not end a workspace;
  // dispose() drops its tabs and listeners first.
  for (auto& [key, workspace] : entries_) workspace->dispose();
  entries_.clear();
}

std::shared_ptr<EditorWorkspace> EditorWorkspaces::find(const QString& key) const {
  for (const auto& [known, workspace] : entries_) {
    if (known == key) return workspace;
  }
  return nullptr;
}

std::shared_ptr<EditorWorkspace> EditorWorkspaces::forKey(const QString& key, std::shared_ptr<FilesService> browser) {
  if (std::shared_ptr<EditorWorkspace> known = find(key)) return known;
  auto workspace = std::make_shared<EditorWorkspace>(std::move(browser), controllers_);
  entries_.append({key, workspace});
  return workspace;
}

void EditorWorkspaces::dropSession(const QString& key) {
  for (qsizetype i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first != key) continue;
    // Taken out before dispose(), so find() no longer returns it by then; the local pointer keeps
    // it alive meanwhile.
    const std::shared_ptr<EditorWorkspace> workspace = entries_.takeAt(i).second;
    workspace->dispose();
    return;
  }
}

QStringList EditorWorkspaces::keys() const {
  QStringList all;
  for (const auto& [key, workspace] : entries_) all << key;
  return all;
}

}  // namespace quorindal
