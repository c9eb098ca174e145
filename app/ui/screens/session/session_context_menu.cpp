/*
 * Builds the menu of an open session and carries out what is picked in it. showSessionContextMenu
 * gathers the facts about the session and its host once and hands them to sessionMenuEntries,
 * which decides from them alone which rows exist. It then suspends while the menu is open and runs
 * the chosen action when it resumes. Actions that suspend in turn are awaited, so the caller gets
 * the choice back only after they have finished. terminateSessionQuestion stands apart and only
 * picks the wording for ending a remote shell.
 */
#include "ui/screens/session/session_context_menu.h"

#include "core/parc_section.h"
#include "l10n/app_localizations.h"
#include "l10n/app_texts.h"
#include "ssh/links/session_linker.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/app/nav_controller.h"
#include "ui/app/provider_scope.h"
#include "ui/app/providers.h"
#include "ui/screens/links/link_sheet.h"
#include "ui/screens/links/links_icons.h"
#include "ui/screens/links/links_texts.h"
#include "ui/screens/session/path_menu.h"
#include "ui/screens/session/rename_session_dialog.h"
#include "ui/screens/session/session_texts.h"
#include "ui/screens/session/session_view_menu.h"
#include "ui/shell/host_context_menu.h"
#include "ui/shell/session_actions.h"
#include "ui/shell/shell_icons.h"
#include "ui/shell/shell_texts.h"
#include "ui/shell/view_actions.h"
#include "ui/widgets/vo_menu.h"
#include "ui/widgets/widget_texts.h"
#include "vault/host_item.h"
#include "vault/vault_repository.h"

namespace quorindal {
namespace {

// The switch has no default, so a compiler that warns about unhandled enum values can point at an
// action added without an icon. Such a value falls through to the empty icon at the end.
VoIcon sessionMenuIconOf(SessionMenuAction action) {
  switch (action) {
    case SessionMenuAction::rename:
      return shellIcon(ShellIcon::pencil);
    case SessionMenuAction::newSession:
      return shellIcon(ShellIcon::plusBox);
    case SessionMenuAction::connectVia:
      return shellIcon(ShellIcon::route);
    case SessionMenuAction::linkToSession:
      return links_icons::addLink();
    case SessionMenuAction::editHost:
      return shellIcon(ShellIcon::pencil);
    case SessionMenuAction::copyCommand:
      return shellIcon(ShellIcon::terminal);
    case SessionMenuAction::close:
      return VoGlyph::close;
    case SessionMenuAction::terminate:
      return shellIcon(ShellIcon::stop);
  }
  return {};
}

}  // namespace

// Rows that do not apply are left out rather than greyed. A persistent session on a vault host
// with one path and no linker gets rename, new session, edit host, copy command, the divider,
// close and terminate.
VoMenuEntries<SessionMenuAction> sessionMenuEntries(const AppLocalizations& l10n, const SessionMenuFacts& facts) {
  using A = SessionMenuAction;
  VoMenuEntries<A> items;
  const auto addLabelled = [&](A action, const QString& label, bool danger = false) {
    items.push_back(
        VoMenuItem<A>{action, label, sessionMenuIconOf(action), std::nullopt, danger, std::nullopt, std::nullopt});
  };
  const auto add = [&](A action, const Text& label, bool danger = false) {
    addLabelled(action, l10n.text(label), danger);
  };
  add(A::rename, session_texts::renameSession);
  // The local test comes first, so a local terminal gets its own label whatever hasHost says. A
  // remote session whose host is not in the vault gets no such row.
  if (facts.local)
    add(A::newSession, app_texts::actionLocalTerminal);
  else if (facts.hasHost)
    add(A::newSession, session_texts::newSessionOnHost);
  if (facts.severalPaths) addLabelled(A::connectVia, hostMenuLabel(l10n, HostMenuAction::connectVia));
  if (facts.canLink && facts.hasHost && !facts.local) add(A::linkToSession, links_texts::linkMenu);
  if (facts.hasHost && !facts.local) {
    add(A::editHost, session_texts::editHost);
    addLabelled(A::copyCommand, hostMenuLabel(l10n, HostMenuAction::copyCommand));
  }
  // An empty optional is the divider. Rename above it and close below it are unconditional, so it
  // is never the first or last entry.
  items.push_back(std::nullopt);
  // Exactly one row carries the danger mark: close when the session is not persistent, terminate
  // when it is.
  add(A::close, widget_texts::close, !facts.persistent);
  if (facts.persistent) add(A::terminate, shell_texts::terminateSessionTitle, true);
  return items;
}

// With "laptop" and "phone" in the list, {devices} becomes "laptop, phone".
QString terminateSessionQuestion(const AppLocalizations& l10n, const QStringList& alsoOpenOn) {
  if (alsoOpenOn.isEmpty()) return l10n.text(shell_texts::terminateSessionBody);
  return l10n.text(session_texts::alsoOpenOn, {{"devices", alsoOpenOn.join(QStringLiteral(", "))}});
}

QCoro::Task<std::optional<SessionMenuAction>> showSessionContextMenu(QWidget* context,
                                                                     std::shared_ptr<TerminalSession> session,
                                                                     QPoint position) {
  if (!context || !session) co_return std::nullopt;
  // The guard is taken before the first suspension, because `context` is a bare pointer and its
  // widget can be destroyed while the menu is open. The session needs no guard: the coroutine
  // holds a share of it.
  const LifetimeGuard guard = viewGuard(context);
  const SessionActionContext actions = sessionActionContext(context);
  const AppLocalizations& l10n = AppLocalizations::inEffect(context);
  // Null when the session has no host id, when there is no vault, or when the lookup finds
  // nothing. The actions below test it again before they use it.
  const HostItemPtr host =
      session->hostId() && actions.vault ? actions.vault->byId<HostItem>(*session->hostId()) : nullptr;
  const SessionMenuFacts facts{.local = dynamic_cast<LocalTerminalSession*>(session.get()) != nullptr,
                               .hasHost = host != nullptr,
                               .persistent = session->isPersistent(),
                               .severalPaths = session->paths().size() >= 2,
                               .canLink = session->link().state == LinkState::connected &&
                                          ProviderScope::of(context).read(sessionLinkerProvider) != nullptr};
  VoMenuEntries<SessionMenuAction> items = sessionMenuEntries(l10n, facts);
  QCoro::Task<std::optional<SessionMenuAction>> choosing = showVoMenu(context, std::move(items), position);
  const std::optional<SessionMenuAction> choice = co_await std::move(choosing);
  // This has to come before any further use of `context`. A view that went away and a dismissed
  // menu both end as no choice.
  if (guard.gone() || !choice) co_return std::nullopt;
  switch (*choice) {
    case SessionMenuAction::rename: {
      QCoro::Task<bool> renaming = showRenameSessionDialog(context, session, actions.vault);
      // The result is dropped, so a cancelled rename still returns `rename` as the choice. Nothing
      // after this await touches `context`, which may be gone by then; the other awaited cases
      // keep to the same rule.
      co_await std::move(renaming);
      break;
    }
    case SessionMenuAction::newSession:
      // Same order of tests as in sessionMenuEntries, so the action matches the label that was
      // shown.
      if (facts.local)
        openLocalTerminal(actions);
      else if (host)
        focusOrOpenHostSession(actions, host->id(), true);
      break;
    case SessionMenuAction::connectVia: {
      QCoro::Task<void> switching = chooseSessionPath(context, session, position);
      co_await std::move(switching);
      break;
    }
    case SessionMenuAction::linkToSession: {
      QCoro::Task<std::optional<SessionLink>> linking = showLinkSheet(context, session);
      co_await std::move(linking);
      break;
    }
    case SessionMenuAction::copyCommand:
      if (host) copySshCommand(context, *host);
      break;
    case SessionMenuAction::editHost:
      if (actions.nav) actions.nav->openParc(ParcSection::hosts);
      break;
    case SessionMenuAction::close: {
      // From the rail a session closes at once, without a question.
      QCoro::Task<void> closing = session->close();
      co_await std::move(closing);
      break;
    }
    case SessionMenuAction::terminate: {
      QCoro::Task<void> ending = terminateSessionFromView(context, session);
      co_await std::move(ending);
      break;
    }
    default:
      break;
  }
  co_return choice;
}

}  // namespace quorindal
