// The editor's ways in through a vault host: its terminal, its editor session, its files.
#include "core/link_state.h"
#include "l10n/app_localizations.h"
#include "ssh/files/files_service.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/editor_providers.h"
#include "ui/app/editor_sidebar_state.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/screens/editor/editor_entry.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/screens/files/move_dialog.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_toasts.h"

namespace quorindal {

using namespace editor_texts;

namespace {

// A local terminal cannot carry file operations; a failed session never reconnects by itself.
bool canCarryEditor(const TerminalSession& session, const QString& hostId) {
  if (session.hostId() != hostId) return false;
  // Casting the pointer yields null for other session types, where casting a reference would
  // throw.
  if (dynamic_cast<const LocalTerminalSession*>(&session)) return false;
  const LinkState state = session.link().state;
  // A session in some other state is accepted, even if its link is not up yet.
  return state != LinkState::failed && state != LinkState::closed;
}

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

// Reuses the first suitable session in the manager's order, and opens a new one only if there is
// none. A failure to open becomes a toast and a null result, so callers test the pointer instead
// of catching.
QCoro::Task<std::shared_ptr<TerminalSession>> terminalForHost(QWidget* context, ProviderContainer& state,
                                                              HostItemPtr host) {
  // Taken before the first wait, because the view behind context may be destroyed while the
  // coroutine is suspended. After each wait, context is used only if the guard still finds the
  // view there.
  const LifetimeGuard guard = viewGuard(context);
  const std::shared_ptr<SessionManager> manager = state.read(sessionManagerProvider);
  for (const TerminalSessionPtr& session : manager->sessions().value()) {
    if (session && canCarryEditor(*session, host->id())) co_return session;
  }
  try {
    QCoro::Task<TerminalSessionPtr> opening = manager->openHost(host->id());
    TerminalSessionPtr session = co_await std::move(opening);
    // A vanished view costs only the toast; the opened session is still returned.
    if (!guard.gone()) {
      VoToasts::show(context, AppLocalizations::of(context).text(terminalOpened, {{"title", session->title()}}));
    }
    co_return session;
  } catch (const std::exception& error) {
    if (!guard.gone()) VoToasts::show(context, errorText(error));
  }
  co_return TerminalSessionPtr();
}

// A given folder opens directly, and pickFolder is then ignored. Without a folder, the terminal's
// existing editor session is shown; if there is none, the host's initial path opens. With
// pickFolder, a dialog starting at that path chooses the root, even when a session exists.
QCoro::Task<EditorSessionPtr> openHostInEditor(QWidget* context, ProviderContainer& state, HostItemPtr host,
                                               std::optional<QString> folder, bool pickFolder) {
  const LifetimeGuard guard = viewGuard(context);
  QCoro::Task<TerminalSessionPtr> finding = terminalForHost(context, state, host);
  const TerminalSessionPtr terminal = co_await std::move(finding);
  if (!terminal || guard.gone()) co_return EditorSessionPtr();
  EditorSessions& sessions = *state.read(editorSessionsProvider);
  NavController& nav = *state.read(navProvider);
  // An empty folder string counts as no folder.
  const bool noFolder = !folder || folder->isEmpty();
  if (const EditorSessionPtr existing = sessions.forTerminal(terminal->id()); existing && noFolder && !pickFolder) {
    showEditorExplorer(state);
    sessions.setLastId(existing->id());
    nav.openEditor(existing->id());
    co_return existing;
  }
  // This function must dispose the browser on each early return until sessions.open() has taken
  // it.
  const std::shared_ptr<FilesService> browser = (*state.read(sftpFactoryProvider))(*terminal);
  QString root = noFolder ? QString() : *folder;
  if (noFolder) {
    try {
      QCoro::Task<QString> resolving = browser->resolveInitialPath();
      root = co_await std::move(resolving);
    } catch (const std::exception&) {
      root = QStringLiteral(".");  // the service remembers no home when its first look failed
    }
    // Asked again because resolving the path was another wait.
    if (guard.gone()) {
      browser->dispose();
      co_return EditorSessionPtr();
    }
    if (pickFolder) {
      QCoro::Task<std::optional<QString>> picking = showMoveDialog(
          context, browser, 0, {}, root, MoveDialogOptions{wordsOf(openAFolderEllipsis), wordsOf(openLabel)});
      const std::optional<QString> picked = co_await std::move(picking);
      // A cancelled dialog gives no value, and nothing is opened.
      if (!picked || guard.gone()) {
        browser->dispose();
        co_return EditorSessionPtr();
      }
      root = *picked;
    }
  }
  const EditorSessionPtr session = sessions.open(root, true, terminal, browser);
  // open() may hand back a session that already has a browser. Comparing the pointers tells
  // whether the new one was taken up or has to be disposed here.
  if (session->browser() != browser) browser->dispose();  // an existing session keeps its own
  showEditorExplorer(state);
  sessions.setLastId(session->id());
  nav.openEditor(session->id());
  co_return session;
}

// Works on the host's terminal session, so it may open one first; a null terminal means the
// failure has already been shown, and navigation stays as it was.
QCoro::Task<void> openHostFiles(QWidget* context, ProviderContainer& state, HostItemPtr host) {
  const LifetimeGuard guard = viewGuard(context);
  QCoro::Task<TerminalSessionPtr> finding = terminalForHost(context, state, host);
  const TerminalSessionPtr terminal = co_await std::move(finding);
  if (!terminal || guard.gone()) co_return;
  NavController& nav = *state.read(navProvider);
  nav.openSession(terminal->id());
  nav.setSftp(true);
}

}  // namespace quorindal
