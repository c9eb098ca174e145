#pragma once

// The ways into the editor from the rest of the application: a file or folder of a running
// terminal session, a vault host, a folder of this computer, the rail's Editor entry, the menu
// entry of a new editor session and the Explorer's new file and new folder. After each wait a
// flow goes on only while its `context` view is there.

#include "ssh/editor/editor_session.h"
#include "vault/host_item.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace quorindal {

class ProviderContainer;
class TerminalSession;

// Opens the editor on `terminal`: its root is `rootPath`, else the parent of `path`; with
// `fileOnly` an existing session keeps its root and tree, a new one hides its tree. A `path`
// opens as a tab; when that fails a toast names it and the editor is not shown.
QCoro::Task<EditorSessionPtr> openInEditor(QWidget* context, ProviderContainer& state,
                                           std::shared_ptr<TerminalSession> terminal,
                                           std::optional<QString> path = std::nullopt,
                                           std::optional<QString> rootPath = std::nullopt, bool fileOnly = false);
// The folder as the editor's root, with its tree.
QCoro::Task<void> openFolderInEditor(QWidget* context, ProviderContainer& state, QString folder,
                                     std::shared_ptr<TerminalSession> terminal);
// The rail's Editor entry: the session used last, else the editor without a session.
void openEditorShortcut(ProviderContainer& state);
// The menu's new editor session: the editor without a session, to pick a source.
void newEditorSession(ProviderContainer& state);
// The open SSH session of `host` that can carry the editor (not a local terminal, not one
// that failed for good), else a new one with a toast saying so; none when it cannot open.
QCoro::Task<std::shared_ptr<TerminalSession>> terminalForHost(QWidget* context, ProviderContainer& state,
                                                              HostItemPtr host);
// The host's editor session: kept as it is when it exists and neither `folder` nor `pickFolder`
// is given; else rooted at `folder`, at the folder picked on the host, or at the host's home.
QCoro::Task<EditorSessionPtr> openHostInEditor(QWidget* context, ProviderContainer& state, HostItemPtr host,
                                               std::optional<QString> folder = std::nullopt, bool pickFolder = false);
// The host's terminal with its file manager pane open.
QCoro::Task<void> openHostFiles(QWidget* context, ProviderContainer& state, HostItemPtr host);
// A folder of this computer as an editor session's root; without `folder` the system's folder
// picker asks, from the most recent one. A folder that went is dropped from the recent ones.
QCoro::Task<EditorSessionPtr> openLocalFolderInEditor(QWidget* context, ProviderContainer& state,
                                                      std::optional<QString> folder = std::nullopt);
// A named draft in the last editor session's workspace, else among the drafts.
QCoro::Task<void> newEditorFile(QWidget* context, ProviderContainer& state);
// A new folder in the last session's root, which becomes the root; without a session, the
// local-folder flow.
QCoro::Task<void> newEditorFolder(QWidget* context, ProviderContainer& state);
// Asks before closing a session with unsaved tabs.
QCoro::Task<void> closeEditorSession(QWidget* context, ProviderContainer& state, EditorSessionPtr session);

}  // namespace quorindal
