/*
 * Ties together the file interface, the workspace of tabs, the root folder and the tree's
 * visibility for one place to edit. A null terminal marks a session on this computer: endpoint,
 * host title, link and workspace key then come from the session's own data instead of the
 * terminal. Root and visibility are notifiers, so that views can follow them.
 */
#include "ssh/editor/editor_session.h"

#include "ssh/files/files_service.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/session/terminal_session.h"

namespace quorindal {

EditorSession::EditorSession(QString id, std::shared_ptr<TerminalSession> terminal, std::optional<QString> localMachine,
                             std::shared_ptr<FilesService> browser, std::shared_ptr<EditorWorkspace> workspace,
                             QString root, bool treeVisible)
    : id_(std::move(id)),
      terminal_(std::move(terminal)),
      localMachine_(std::move(localMachine)),
      browser_(std::move(browser)),
      workspace_(std::move(workspace)),
      root_(std::make_unique<Notifier<QString>>(std::move(root))),
      treeVisible_(std::make_unique<Notifier<bool>>(treeVisible)) {}

EditorSession::~EditorSession() = default;

QString EditorSession::workspaceKey() const { return terminal_ ? terminal_->id() : QStringLiteral("local:") + id_; }

QString EditorSession::endpoint() const {
  return terminal_ ? terminal_->endpoint() : localMachine_.value_or(QString());
}

QString EditorSession::title() const { return SftpPaths::baseName(root_->value()); }

QString EditorSession::hostTitle() const { return terminal_ ? terminal_->title() : localMachine_.value_or(QString()); }

LinkStatus EditorSession::link() const {
  if (terminal_) return terminal_->link();
  return LinkStatus{.state = LinkState::connected, .attempt = 0, .reason = std::nullopt};
}

int EditorSession::dirtyTabs() const {
  int dirty = 0;
  if (workspace_) {
    // dirty encodes and compares the whole text of a tab, so the cost grows with the amount of
    // open text.
    for (const EditorTabPtr& tab : workspace_->tabs()) dirty += tab->dirty() ? 1 : 0;
  }
  return dirty;
}

QString EditorSession::setRoot(const QString& path) {
  const QString normalized = SftpPaths::normalize(path);
  root_->set(normalized);
  return normalized;
}

// The workspace is left alone here; EditorSessions::close drops it by its key before this call.
void EditorSession::dispose() {
  if (browser_) browser_->dispose();
  root_->disconnect();
  treeVisible_->disconnect();
}

}  // namespace quorindal
