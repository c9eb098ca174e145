#pragma once

// The ways into the editor from the rest of the application: a file or folder of a running
// terminal session, the rail's Editor entry and the menu entry of a new editor session.

#include "ssh/editor/editor_session.h"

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
// Asks before closing a session with unsaved tabs.
QCoro::Task<void> closeEditorSession(QWidget* context, ProviderContainer& state, EditorSessionPtr session);

}  // namespace quorindal
