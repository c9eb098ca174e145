#pragma once

// The command palette's candidates for a query: a typed user@host[:port], hosts, open sessions,
// lines seen in terminals, snippets, themes and the shell's actions, each scored so that the
// best 40 come first. Computed afresh at each keystroke, without a window.

#include "ssh/manager/session_manager.h"
#include "ui/screens/session/terminal/terminal_search.h"
#include "ui/shell/other_device_sessions.h"
#include "ui/shell/workspace_screens.h"
#include "ui/util/endpoint_format.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"
#include "vault/snippet_item.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorindal {

class AppLocalizations;

// Declaration order is the order of the kinds; the base scores band them.
enum class PaletteKind { direct, host, handoff, session, text, snippet, theme, action, web };

struct PaletteCommand {
  PaletteKind kind = PaletteKind::action;
  QString title;
  QString detail;
  std::function<QCoro::Task<void>()> action;
  int score = 0;
  bool enabled = true;  // only snippets without a current session are not
};

inline constexpr int kPaletteMaxRows = 40;

// What the palette's commands do; the dialog fills these with the real operations.
struct PaletteEffects {
  std::function<QCoro::Task<void>(DirectEndpoint endpoint)> openDirect;
  std::function<QCoro::Task<void>(QString hostId)> openHost;
  std::function<QCoro::Task<void>(QString sessionId)> showSession;
  std::function<QCoro::Task<void>(OtherDeviceSession session)> resumeLive;
  std::function<QCoro::Task<void>(TerminalJump jump)> jumpTo;
  std::function<QCoro::Task<void>(TerminalSessionPtr session, QString snippetId)> runSnippet;
  std::function<QCoro::Task<void>(QString themeId)> setTheme;
  std::function<QCoro::Task<void>()> openLocalTerminal;  // empty: local terminals are not offered
  std::function<QCoro::Task<void>()> lockVault;
  std::function<QCoro::Task<void>()> toggleFiles;  // the files side panel opens or closes
  // A folder of this computer in the editor; empty: local folders are not offered.
  std::function<QCoro::Task<void>()> openLocalFolderInEditor;
  std::function<QCoro::Task<void>()> newGroup;
  std::function<QCoro::Task<void>()> manageGroups;
  // Shows a workspace screen: the palette offers the screens of the workspace screens table.
  std::function<QCoro::Task<void>(NavStep open)> openScreen;
  // Opens the browser (its saved tabs first), on the address when one is given.
  std::function<QCoro::Task<void>(std::optional<QString> url)> openBrowserPage;
};

struct PaletteSources {
  QList<HostItemPtr> hosts;
  QList<IdentityItemPtr> identities;
  QList<SnippetItemPtr> snippets;
  TerminalSessions sessions;         // the session manager's, in its order
  QList<OtherDeviceSession> others;  // sessions of the user's other devices
  std::optional<QString> currentSessionId;
  // Where terminal text is searched; without one each search reads the terminals again.
  std::shared_ptr<TerminalTextCache> textCache;
};

// The best commands for `query`, highest score first (ties keep the order above).
QList<PaletteCommand> paletteCommands(const AppLocalizations& l10n, const QString& query, const PaletteSources& sources,
                                      const PaletteEffects& effects);

}  // namespace quorindal
