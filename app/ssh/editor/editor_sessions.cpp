/*
 * Keeps the list of open sessions, at most one for each terminal, and hands out an existing
 * session before it makes a new one. For a new one it draws an id, gets the workspace under the
 * session's key and publishes a copied list with the session at its end. Closing uses the same key
 * to drop the workspace. lastId_ follows the session opened last and can also be set from outside.
 */
#include "ssh/editor/editor_sessions.h"

#include "ssh/files/files_service.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/session/terminal_session.h"

namespace quorindal {

EditorSessions::EditorSessions(EditorWorkspaces& workspaces, BrowserFactory browsers, Gone gone)
    : workspaces_(workspaces), browsers_(std::move(browsers)), gone_(std::move(gone)) {}

QString EditorSessions::nextId() { return QStringLiteral("ed-") + QString::number(++counter_); }

void EditorSessions::publishWith(const EditorSessionPtr& session) {
  EditorSessionList next = value();
  next.append(session);
  set(std::move(next));
  lastId_ = session->id();
}

EditorSessionPtr EditorSessions::open(const QString& root, std::optional<bool> treeVisible,
                                      const std::shared_ptr<TerminalSession>& terminal,
                                      std::shared_ptr<FilesService> browser, bool keepRoot) {
  // The terminal must not be null: its id is read before anything else.
  if (EditorSessionPtr known = forTerminal(terminal->id())) {
    if (!keepRoot && !root.isEmpty() && root != known->root().value()) known->setRoot(root);
    if (treeVisible) known->treeVisible().set(*treeVisible);
    lastId_ = known->id();
    return known;
  }
  if (!browser) browser = browsers_(*terminal);
  const QString id = nextId();
  // Has to come before the next statement, which moves browser into the session.
  std::shared_ptr<EditorWorkspace> workspace = workspaces_.forKey(terminal->id(), browser);
  auto session = std::make_shared<EditorSession>(id, terminal, std::nullopt, std::move(browser), std::move(workspace),
                                                 root, treeVisible.value_or(true));
  publishWith(session);
  return session;
}

EditorSessionPtr EditorSessions::openLocal(std::shared_ptr<FilesService> browser, const QString& localMachine,
                                           const QString& root) {
  if (EditorSessionPtr known = forLocalRoot(root)) {
    // The known session keeps its own file interface, so an offered second one is ended here,
    // unless both are the same object.
    if (browser && browser != known->browser()) browser->dispose();
    lastId_ = known->id();
    return known;
  }
  const QString id = nextId();
  // Has to equal what EditorSession::workspaceKey gives for this id, such as "local:ed-2", because
  // close drops the workspace by that key.
  std::shared_ptr<EditorWorkspace> workspace = workspaces_.forKey(QStringLiteral("local:") + id, browser);
  auto session = std::make_shared<EditorSession>(id, nullptr, localMachine, std::move(browser), std::move(workspace),
                                                 SftpPaths::normalize(root), true);
  publishWith(session);
  return session;
}

EditorSessionPtr EditorSessions::forTerminal(const QString& terminalId) const {
  for (const EditorSessionPtr& session : value()) {
    if (session->terminal() && session->terminal()->id() == terminalId) return session;
  }
  return nullptr;
}

EditorSessionPtr EditorSessions::forLocalRoot(const QString& path) const {
  const QString root = SftpPaths::normalize(path);
  for (const EditorSessionPtr& session : value()) {
    // The present root counts, so a session moved by setRoot is found under its new folder only.
    if (!session->terminal() && session->root().value() == root) return session;
  }
  return nullptr;
}

EditorSessionPtr EditorSessions::byId(const QString& id) const {
  for (const EditorSessionPtr& session : value()) {
    if (session->id() == id) return session;
  }
  return nullptr;
}

EditorSessionPtr EditorSessions::last() const {
  if (lastId_) {
    // lastId_ may name a session that is not in the list, since setLastId does not check it; the
    // newest is taken then.
    if (EditorSessionPtr session = byId(*lastId_)) return session;
  }
  return value().isEmpty() ? nullptr : value().last();
}

void EditorSessions::close(const QString& id) {
  const EditorSessionPtr session = byId(id);
  if (!session) return;
  EditorSessionList next = value();
  next.removeOne(session);
  set(next);
  workspaces_.dropSession(session->workspaceKey());
  session->dispose();
  if (lastId_ == id) lastId_ = next.isEmpty() ? std::nullopt : std::optional<QString>(next.last()->id());
  if (gone_) gone_(id);
}

void EditorSessions::closeAll() {
  // The copy keeps the loop and the ids passed by reference valid while close replaces the
  // published list.
  const EditorSessionList all = value();
  for (const EditorSessionPtr& session : all) close(session->id());
}

}  // namespace quorindal
