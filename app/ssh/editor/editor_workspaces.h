#pragma once

#include "ssh/editor/editor_workspace.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace quorindal {

// Every workspace of the editor by key: a terminal session's id, "local:" and an editor
// session's id, or "drafts". Notifies nobody itself; each workspace does.
class EditorWorkspaces {
 public:
  explicit EditorWorkspaces(EditingControllerFactory controllers);
  ~EditorWorkspaces();
  EditorWorkspaces(const EditorWorkspaces&) = delete;
  EditorWorkspaces& operator=(const EditorWorkspaces&) = delete;

  static inline const QString kDrafts = QStringLiteral("drafts");

  // The workspace under `key`, made with `browser` when there is none (an existing one keeps
  // its own).
  std::shared_ptr<EditorWorkspace> forKey(const QString& key, std::shared_ptr<FilesService> browser);
  std::shared_ptr<EditorWorkspace> drafts() { return forKey(kDrafts, nullptr); }
  std::shared_ptr<EditorWorkspace> find(const QString& key) const;
  // Removes and disposes the workspace; nothing when there is none.
  void dropSession(const QString& key);
  QStringList keys() const;

 private:
  EditingControllerFactory controllers_;
  QList<std::pair<QString, std::shared_ptr<EditorWorkspace>>> entries_;  // in the order they came
};

}  // namespace quorindal
