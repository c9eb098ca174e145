/*
 * Opens, focuses and closes editor sessions by combining the session registry with navigation.
 * openInEditor() does the main work: it opens a session for a terminal, loads the optional file as
 * a tab, then records the session as last used and navigates to it. openFolderInEditor() is that
 * same flow with a root and no file. Flows that wait take a guard on their view first, so they can
 * tell afterwards whether it still exists.
 */
#include "ui/screens/editor/editor_entry.h"

#include "l10n/app_localizations.h"
#include "ssh/files/sftp_paths.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/editor_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_dialog.h"
#include "ui/widgets/vo_toasts.h"

namespace quorindal {

using namespace editor_texts;

QCoro::Task<EditorSessionPtr> openInEditor(QWidget* context, ProviderContainer& state,
                                           std::shared_ptr<TerminalSession> terminal, std::optional<QString> path,
                                           std::optional<QString> rootPath, bool fileOnly) {
  const LifetimeGuard guard = viewGuard(context);
  EditorSessions& sessions = *state.read(editorSessionsProvider);
  // An explicit root wins even when a path is given. Otherwise a path of /srv/app/main.py gives
  // the root /srv/app, and with neither the parent of "/" is used.
  const QString root = rootPath ? *rootPath : SftpPaths::parent(path.value_or(QStringLiteral("/")));
  const EditorSessionPtr existing = sessions.forTerminal(terminal->id());
  // Three states: true shows the tree, false hides it, and no value leaves an existing session's
  // tree as it is. The lookup has to come before open(), after which a new session could not be
  // told from an old one.
  std::optional<bool> tree = true;
  if (fileOnly) tree = existing ? std::nullopt : std::optional<bool>(false);
  const EditorSessionPtr session = sessions.open(root, tree, terminal, nullptr, fileOnly);
  if (path) {
    try {
      QCoro::Task<EditorTabPtr> opening = session->workspace()->open(*path);
      co_await std::move(opening);
    } catch (const std::exception& error) {
      // The toast needs the view, so it is skipped once that is gone. Either way the session is
      // returned, but it is not made the last one and no navigation happens.
      if (!guard.gone()) {
        VoToasts::show(context,
                       AppLocalizations::of(context).text(couldNotOpen, {{"name", SftpPaths::baseName(*path)},
                                                                         {"error", QString::fromUtf8(error.what())}}));
      }
      co_return session;
    }
  }
  sessions.setLastId(session->id());
  state.read(navProvider)->openEditor(session->id());
  co_return session;
}

QCoro::Task<void> openFolderInEditor(QWidget* context, ProviderContainer& state, QString folder,
                                     std::shared_ptr<TerminalSession> terminal) {
  QCoro::Task<EditorSessionPtr> opening = openInEditor(context, state, std::move(terminal), std::nullopt, folder);
  co_await std::move(opening);
}

void openEditorShortcut(ProviderContainer& state) {
  EditorSessions& sessions = *state.read(editorSessionsProvider);
  const EditorSessionPtr last = sessions.last();
  if (!last) {
    state.read(navProvider)->openEditor(std::nullopt);
    return;
  }
  sessions.setLastId(last->id());
  state.read(navProvider)->openEditor(last->id());
}

void newEditorSession(ProviderContainer& state) { state.read(navProvider)->openEditor(std::nullopt); }

QCoro::Task<void> closeEditorSession(QWidget* context, ProviderContainer& state, EditorSessionPtr session) {
  const LifetimeGuard guard = viewGuard(context);
  // Counted once, before the question, so the dialog's number stays the same while it is open. At
  // zero the session closes without asking.
  const int dirty = session->dirtyTabs();
  if (dirty > 0) {
    QCoro::Task<bool> asking =
        confirmVo(context, VoConfirmTexts{wordsOf(cancel), wordsOf(closeWithoutSaving), wordsOf(closeSessionTitle),
                                          Words([dirty](const AppLocalizations& t) {
                                            return t.text(closeSessionBody, {{"count", QString::number(dirty)}});
                                          })});
    const bool yes = co_await std::move(asking);
    // Declining leaves the session open, and so does the view disappearing during the wait, even
    // if the answer was yes.
    if (!yes || guard.gone()) co_return;
  }
  state.read(editorSessionsProvider)->close(session->id());
}

}  // namespace quorindal
