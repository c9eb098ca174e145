// The editor's ways in through this computer's folders, and the Explorer's new file and folder.
#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ssh/files/files_service.h"
#include "ssh/files/sftp_paths.h"
#include "ui/app/editor_providers.h"
#include "ui/app/editor_sidebar_state.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/integration/file_dialogs.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/screens/files/entry_name_dialog.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_toasts.h"

namespace quorindal {

using namespace editor_texts;

// Returns null when local editing is unsupported, the picker is cancelled, the folder is missing
// or unreadable, or the view has gone. A session is created only after the folder has been
// checked.
QCoro::Task<EditorSessionPtr> openLocalFolderInEditor(QWidget* context, ProviderContainer& state,
                                                      std::optional<QString> folder) {
  const LifetimeGuard guard = viewGuard(context);
  if (!*state.read(localEditorSupportedProvider)) co_return EditorSessionPtr();
  const std::shared_ptr<EditorLocalRecents> recents = state.read(editorLocalRecentsProvider);
  // Only an absent folder asks the user. The picker starts at the first of the recent folders, or
  // with no suggestion when there are none.
  if (!folder) {
    const QStringList known = recents->value();
    const std::optional<QString> suggested = known.isEmpty() ? std::nullopt : std::optional<QString>(known.first());
    QCoro::Task<std::optional<QString>> picking = state.read(fileDialogsProvider)->chooseFolder(context, suggested);
    folder = co_await std::move(picking);
    if (!folder || guard.gone()) co_return EditorSessionPtr();
  }
  // Until openLocal() receives it, the browser belongs to this function, and each early return has
  // to dispose it.
  const std::shared_ptr<FilesService> browser = (*state.read(localEditorBrowserProvider))();
  try {
    QCoro::Task<std::optional<FileItem>> looking = browser->stat(*folder);
    const std::optional<FileItem> entry = co_await std::move(looking);
    // Also catches a path that exists but is no folder, such as one since replaced by a file. The
    // entry leaves the recents, so it is not suggested again.
    if (!entry || !entry->isDir) {
      browser->dispose();
      QCoro::Task<void> removing = recents->remove(*folder);
      co_await std::move(removing);
      // Removing the entry was another wait, so the view is checked anew before the toast.
      if (!guard.gone()) {
        VoToasts::show(context, AppLocalizations::of(context).text(folderGone, {{"path", *folder}}));
      }
      co_return EditorSessionPtr();
    }
  } catch (const std::exception& error) {
    // An error thrown by stat() does not prove that the folder is gone, so the recents are left
    // alone here.
    browser->dispose();
    if (!guard.gone()) VoToasts::show(context, QString::fromUtf8(error.what()));
    co_return EditorSessionPtr();
  }
  if (guard.gone()) {
    browser->dispose();
    co_return EditorSessionPtr();
  }
  // No wait follows from here on, so the guard needs no further check.
  EditorSessions& sessions = *state.read(editorSessionsProvider);
  const EditorSessionPtr session = sessions.openLocal(browser, *state.read(localMachineNameProvider), *folder);
  // The list changes at once; storing it is not waited for.
  ignoringFailure(recents->add(*folder));
  showEditorExplorer(state);
  sessions.setLastId(session->id());
  state.read(navProvider)->openEditor(session->id());
  co_return session;
}

QCoro::Task<void> newEditorFile(QWidget* context, ProviderContainer& state) {
  const LifetimeGuard guard = viewGuard(context);
  // Chosen before the dialog, so the draft goes to the session that was last when the command
  // began, even if another becomes last meanwhile.
  const EditorSessionPtr last = state.read(editorSessionsProvider)->last();
  const QString proposed = AppLocalizations::of(context).text(untitledName);
  QCoro::Task<std::optional<QString>> asking = askFileName(context, treeNewFile, FileNameOptions{.initial = proposed});
  const std::optional<QString> name = co_await std::move(asking);
  if (!name || guard.gone()) co_return;
  // Without a session the draft goes to the drafts workspace, and the editor is then opened with
  // no session id.
  const std::shared_ptr<EditorWorkspace> workspace =
      last ? last->workspace() : state.read(editorWorkspacesProvider)->drafts();
  workspace->newDraft(*name);
  state.read(navProvider)->openEditor(last ? std::optional<QString>(last->id()) : std::nullopt);
  showEditorExplorer(state);
}

// With no session there is no root to create a folder in, so the command opens an existing folder
// instead. Otherwise it creates one under the last session's root and makes that the new root.
QCoro::Task<void> newEditorFolder(QWidget* context, ProviderContainer& state) {
  const LifetimeGuard guard = viewGuard(context);
  const EditorSessionPtr last = state.read(editorSessionsProvider)->last();
  if (!last) {
    QCoro::Task<EditorSessionPtr> opening = openLocalFolderInEditor(context, state);
    co_await std::move(opening);
    co_return;
  }
  QCoro::Task<std::optional<QString>> asking = askEntryName(context, treeNewFolder);
  const std::optional<QString> name = co_await std::move(asking);
  // A name of blanks alone counts as cancelled. Others lose their outer blanks, so " logs "
  // creates "logs".
  if (!name || name->trimmed().isEmpty() || guard.gone()) co_return;
  const QString path = SftpPaths::join(last->root().value(), name->trimmed());
  try {
    QCoro::Task<void> making = last->browser()->mkdir(path);
    co_await std::move(making);
  } catch (const std::exception& error) {
    if (!guard.gone()) VoToasts::show(context, QString::fromUtf8(error.what()));
    co_return;
  }
  // Reached only once mkdir() has succeeded, so a failure keeps the old root. The root moves even
  // if the view has gone; just the Explorer step depends on it.
  last->setRoot(path);
  if (!guard.gone()) showEditorExplorer(state);
}

}  // namespace quorindal
