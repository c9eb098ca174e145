#pragma once

// The code editor's model in the state container: its workspaces, its sessions, and whether
// folders of this computer can be opened. Nothing of it is kept across restarts.

#include "ssh/editor/editor_sessions.h"
#include "ssh/editor/editor_workspaces.h"
#include "ui/app/editor_favorites.h"
#include "ui/app/editor_local_recents.h"
#include "ui/app/provider_container.h"

#include <QCoroTask>

#include <functional>

namespace quorindal {

class AppLocalizations;
class CodeEditorLibrary;
class FilesService;

// The code editor's library (QScintilla's parts), opened when the first tab, editor screen or
// SQL console is made.
extern const Provider<CodeEditorLibrary> codeEditorLibraryProvider;
// Every workspace by key; each tab gets its own code editor view.
extern const Provider<EditorWorkspaces> editorWorkspacesProvider;
// The open editor sessions; closing one tells navigation (`NavController::editorGone`).
extern const Provider<EditorSessions> editorSessionsProvider;
// The folders of this computer opened lately, and the favourite folders; both reload from
// the preferences when invalidated.
extern const Provider<EditorLocalRecents> editorLocalRecentsProvider;
extern const Provider<EditorFavorites> editorFavoritesProvider;
// Folders of this computer can be opened in the editor: always here.
extern const Provider<bool> localEditorSupportedProvider;
// This computer's name as the editor shows it.
extern const Provider<QString> localMachineNameProvider;
// Each call makes a new files service over this computer's disk, owned by the caller.
using LocalFilesFactory = std::function<std::shared_ptr<FilesService>()>;
extern const Provider<LocalFilesFactory> localEditorBrowserProvider;
// Shows an entry of this computer in the desktop's file manager; ends when it is done.
using LocalReveal = std::function<QCoro::Task<void>(QString path)>;
extern const Provider<LocalReveal> localRevealProvider;

// The host name without a ".local" ending (that exact case); "Local" when there is none.
QString machineNameFrom(const QString& hostName);

// The dirty tabs of every editor session's workspace (drafts kept without a session do not
// count), for the quit dialog.
int unsavedEditorFiles(ProviderContainer& container);

}  // namespace quorindal
