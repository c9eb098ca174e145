#pragma once

#include "core/notifier.h"
#include "ssh/editor/editor_session.h"
#include "ssh/editor/editor_workspaces.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class FilesService;
class TerminalSession;

// The open editor sessions in the order they were made; every change publishes a new list.
// Nothing of it is kept across restarts.
class EditorSessions : public Notifier<EditorSessionList> {
 public:
  // A new file interface over a terminal session's SFTP channel, owned by the caller.
  using BrowserFactory = std::function<std::shared_ptr<FilesService>(TerminalSession&)>;
  // Told after a session closed, with its id; navigation leaves it there.
  using Gone = std::function<void(const QString& id)>;

  EditorSessions(EditorWorkspaces& workspaces, BrowserFactory browsers, Gone gone);

  // The session of `terminal`, made when there is none. An existing one takes `root` (unless
  // `keepRoot` or empty) and `treeVisible` when given; the offered `browser` is then unused.
  EditorSessionPtr open(const QString& root, std::optional<bool> treeVisible,
                        const std::shared_ptr<TerminalSession>& terminal,
                        std::shared_ptr<FilesService> browser = nullptr, bool keepRoot = false);
  // The session of this computer's folder `root` (normalised); an existing one makes the
  // offered `browser` go.
  EditorSessionPtr openLocal(std::shared_ptr<FilesService> browser, const QString& localMachine, const QString& root);

  EditorSessionPtr forTerminal(const QString& terminalId) const;
  EditorSessionPtr forLocalRoot(const QString& path) const;
  EditorSessionPtr byId(const QString& id) const;
  // The session used last, else the newest; none when there is none.
  EditorSessionPtr last() const;

  const std::optional<QString>& lastId() const { return lastId_; }
  // The rail and the menus set it before they show a session.
  void setLastId(std::optional<QString> id) { lastId_ = std::move(id); }
  int counter() const { return counter_; }

  // Drops the session with its workspace and tabs, dirty or not; asking first is the caller's.
  void close(const QString& id);
  void closeAll();

 private:
  QString nextId();
  void publishWith(const EditorSessionPtr& session);

  EditorWorkspaces& workspaces_;
  BrowserFactory browsers_;
  Gone gone_;
  int counter_ = 0;
  std::optional<QString> lastId_;
};

}  // namespace quorindal
