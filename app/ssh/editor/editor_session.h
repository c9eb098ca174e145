#pragma once

#include "core/notifier.h"
#include "ssh/editor/editor_workspace.h"
#include "ssh/session/link_status.h"

#include <QString>

#include <memory>
#include <optional>

namespace quorindal {

class FilesService;
class TerminalSession;

// One editing context: the files of the host behind a terminal session, or of this computer.
// Made only by EditorSessions.
class EditorSession {
 public:
  EditorSession(QString id, std::shared_ptr<TerminalSession> terminal, std::optional<QString> localMachine,
                std::shared_ptr<FilesService> browser, std::shared_ptr<EditorWorkspace> workspace, QString root,
                bool treeVisible);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  const QString& id() const { return id_; }
  // None for a session on this computer.
  const std::shared_ptr<TerminalSession>& terminal() const { return terminal_; }
  const std::optional<QString>& localMachine() const { return localMachine_; }
  const std::shared_ptr<FilesService>& browser() const { return browser_; }
  const std::shared_ptr<EditorWorkspace>& workspace() const { return workspace_; }
  Notifier<QString>& root() { return *root_; }
  const Notifier<QString>& root() const { return *root_; }
  Notifier<bool>& treeVisible() { return *treeVisible_; }

  // The terminal session's id, else "local:" and this session's id.
  QString workspaceKey() const;
  QString endpoint() const;
  // The root folder's name ("/" for the root).
  QString title() const;
  QString hostTitle() const;
  // The terminal's link; always connected on this computer.
  LinkStatus link() const;
  int dirtyTabs() const;

  // Normalises `path`, makes it the root and returns it.
  QString setRoot(const QString& path);
  void dispose();

 private:
  QString id_;
  std::shared_ptr<TerminalSession> terminal_;
  std::optional<QString> localMachine_;
  std::shared_ptr<FilesService> browser_;
  std::shared_ptr<EditorWorkspace> workspace_;
  std::unique_ptr<Notifier<QString>> root_;
  std::unique_ptr<Notifier<bool>> treeVisible_;
};

using EditorSessionPtr = std::shared_ptr<EditorSession>;
using EditorSessionList = QList<EditorSessionPtr>;

}  // namespace quorindal
