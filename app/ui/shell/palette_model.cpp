/*
 * Turns the typed text into one ranked list of palette rows; nothing runs here. paletteCommands
 * trims the text, picks out the current session and the sessions that are not closed, then passes
 * one growing list through a helper for each source, which appends its matching rows with a score
 * and an action. A single sort over all kinds and a cut to the row limit come last, so the base
 * scores decide how the kinds mix. Each action holds its own copies of the callback and the values
 * it needs, so a row can still run after the sources and effects passed in are gone.
 */
#include "ui/shell/palette_model.h"

#include "l10n/app_localizations.h"
#include "ssh/terminal/terminal_model.h"
#include "ui/screens/editor/editor_texts.h"
#include "ui/shell/shell_texts.h"
#include "ui/theme/app_themes.h"
#include "ui/util/fuzzy_score.h"
#include "web/address_input.h"

#include <QHash>

#include <algorithm>

namespace quorindal {
namespace {

const Text kDirectConnection{"palette.directConnection", "Direct connection to {endpoint}",
                             "Connexion directe à {endpoint}"};
const Text kOpenSession{"palette.openSession", "Open session · {endpoint}", "Session ouverte · {endpoint}"};
const Text kInSession{"palette.inSession", "In {session}", "Dans {session}"};
const Text kRunInSession{"palette.runInSession", "Run in the current session: {session}",
                         "Exécuter dans la session courante: {session}"};
const Text kOpenSessionFirst{"palette.openSessionFirst", "Open a session on the target host first.",
                             "Ouvrez d'abord une session sur l'hôte cible."};
const Text kPaletteTheme{"palette.theme", "Theme {theme}", "Thème {theme}"};
const Text kPaletteActions{"palette.actions", "Actions", "Actions"};
const Text kAppearance{"palette.appearance", "Appearance", "Apparence"};
const Text kPaletteLocalTerminal{"palette.localTerminal", "Local terminal", "Terminal local"};
const Text kPaletteLockVault{"palette.lockVault", "Lock vault", "Verrouiller le coffre"};
const Text kOpenInBrowser{"palette.openInBrowser", "Open in the browser: {url}", "Ouvrir dans le navigateur : {url}"};
const Text kPaletteBrowser{"palette.browser", "Browser", "Navigateur"};

// Direct and web rows use their score as it stands; the bases below get a fuzzy score added or,
// for terminal text, a hit's order subtracted. The kinds stay apart only while that part is
// smaller than the gap to the next base, which is 500 at its narrowest (7000, 6500, 6000).
constexpr int kDirectScore = 100000;
constexpr int kWebScore = 90000;
constexpr int kHostBase = 5000;
constexpr int kSessionBase = 7000;
constexpr int kHandoffBase = 6000;
// Larger than the gap between handoffs and hosts: with an empty query a stale handoff gets 6000 +
// 1 - 1500 = 4501, below a host's 5001, yet still above the snippet base.
constexpr int kStaleHandoffPenalty = 1500;
constexpr int kTextBase = 6500;
constexpr int kSnippetBase = 3000;
constexpr int kThemeBase = 2000;
constexpr int kActionBase = 1000;

// What a session (open here or on another device) ranks at with its fuzzy score `part`: above
// hosts when it holds the typed text, else among the hosts, so that a host named exactly as typed
// is not passed over for a session that only holds its letters ("web-02" is not the open "web-01").
int sessionRank(int base, const QString& query, int part, const QString& first, const QString& second) {
  // An empty query is contained in any string, so the unfiltered list gives sessions and handoffs
  // their full base.
  const bool whole = first.contains(query, Qt::CaseInsensitive) || second.contains(query, Qt::CaseInsensitive);
  return (whole ? base : kHostBase) + part;
}

// The fuzzy score in `first`, else in `second`; none when neither matches.
std::optional<int> scoreIn(const QString& query, const QString& first, const QString& second) {
  // A match in `first` wins even if `second` would score higher; `second` is only a fallback.
  if (const std::optional<int> score = fuzzyScore(query, first)) return score;
  return fuzzyScore(query, second);
}

QString directEndpointText(const DirectEndpoint& endpoint) {
  QString text = endpoint.user + QLatin1Char('@') + endpoint.host;
  // Port 22 is left out: user "root" on host "db" reads "root@db", and with port 2222
  // "root@db:2222".
  if (endpoint.port != 22) text += QLatin1Char(':') + QString::number(endpoint.port);
  return text;
}

void addDirect(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
               const PaletteEffects& effects) {
  const std::optional<DirectEndpoint> endpoint = parseDirectEndpoint(query);
  if (!endpoint) return;
  const QString text = directEndpointText(*endpoint);
  // The same text serves as title parameter and detail, while the action gets the parsed endpoint,
  // so nothing is parsed again when the row runs.
  out.append({PaletteKind::direct, l10n.text(kDirectConnection, {{"endpoint", text}}), text,
              [open = effects.openDirect, endpoint = *endpoint] { return open(endpoint); }, kDirectScore});
}

// A typed web address: opened in a new browser tab.
void addWeb(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
            const PaletteEffects& effects) {
  // The callback must be tested here, because the lambda below would make a non-empty action even
  // around an empty callback.
  if (!effects.openBrowserPage || !looksLikeWebAddress(query)) return;
  // The normalized address is both shown and opened, so the row names exactly what it will load.
  const QString url = normalizeUrlInput(query);
  out.append({PaletteKind::web, l10n.text(kOpenInBrowser, {{"url", url}}), l10n.text(kPaletteBrowser),
              [open = effects.openBrowserPage, url] { return open(url); }, kWebScore});
}

void addHosts(QList<PaletteCommand>& out, const QString& query, const PaletteSources& sources,
              const PaletteEffects& effects) {
  // Looked up by id once per host. The raw pointers stay valid because `sources` holds the
  // identities for the whole call.
  QHash<QString, const IdentityItem*> identities;
  for (const IdentityItemPtr& identity : sources.identities) identities.insert(identity->id(), identity.get());
  for (const HostItemPtr& host : sources.hosts) {
    // Null both when the host names no identity and when its id is not in the map; endpointOf gets
    // that null.
    const IdentityItem* identity = host->identityId() ? identities.value(*host->identityId()) : nullptr;
    const QString endpoint = endpointOf(*host, identity);
    // With an empty query no host is filtered out and each gets this fixed part.
    std::optional<int> part = 1;
    if (!query.isEmpty()) {
      QString search = host->label() + QLatin1Char(' ') + endpoint;
      if (!host->tags().isEmpty()) search += QLatin1Char(' ') + host->tags().join(QLatin1Char(' '));
      // The label is tried alone first; endpoint and tags count only when the label does not
      // match.
      part = scoreIn(query, host->label(), search);
      if (!part) continue;
    }
    // A host that has been connected to before wins by one point over an otherwise equal one: 5002
    // against 5001 for an empty query.
    const int score = kHostBase + *part + (host->lastConnectedAt() ? 1 : 0);
    out.append({PaletteKind::host, host->label(), endpoint,
                [open = effects.openHost, id = host->id()] { return open(id); }, score});
  }
}

// Sessions of other devices that can be opened here.
void addHandoffs(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
                 const PaletteSources& sources, const PaletteEffects& effects) {
  if (!effects.resumeLive) return;
  for (const OtherDeviceSession& session : sources.others) {
    if (!session.resumable()) continue;
    const QString sentence = resumeFromText(l10n, *session.record);
    const QString searched = session.record->title() + QLatin1Char(' ') + session.endpoint;
    std::optional<int> part = 1;
    if (!query.isEmpty()) {
      part = scoreIn(query, sentence, searched);
      if (!part) continue;
    }
    // The penalty comes after the ranking, so a stale session that only matches loosely starts
    // from 5000 - 1500 = 3500, still above the snippet base.
    const int score =
        sessionRank(kHandoffBase, query, *part, sentence, searched) - (session.stale ? kStaleHandoffPenalty : 0);
    out.append({PaletteKind::handoff, sentence, session.endpoint,
                [resume = effects.resumeLive, session] { return resume(session); }, score});
  }
}

void addSessions(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
                 const TerminalSessions& open, const std::optional<QString>& current, const PaletteEffects& effects) {
  for (const TerminalSessionPtr& session : open) {
    const QString title = session->title();
    const QString endpoint = session->endpoint();
    const QString searched = title + QLatin1Char(' ') + endpoint;
    std::optional<int> part = 2;
    if (!query.isEmpty()) {
      part = scoreIn(query, title, searched);
      if (!part) continue;
    }
    // The current session yields to the others by one point: 7002 against 7003 for an empty query.
    // When there is no current session, the comparison with the empty optional is true and all of
    // them get the point.
    const int score = sessionRank(kSessionBase, query, *part, title, searched) + (session->id() != current ? 1 : 0);
    // The action keeps the id and not the session, so the callback has to find the session again
    // when the row runs.
    out.append({PaletteKind::session, title, l10n.text(kOpenSession, {{"endpoint", endpoint}}),
                [show = effects.showSession, id = session->id()] { return show(id); }, score});
  }
}

void addTerminalText(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
                     const TerminalSessions& open, TerminalTextCache* cache, const PaletteEffects& effects) {
  // Below two characters terminals are not searched at all, which also covers the empty query.
  if (query.size() < 2) return;
  for (const TerminalSessionPtr& session : open) {
    const QList<TerminalMatch> hits =
        cache ? cache->search(session->terminal(), query) : searchTerminalText(session->terminal(), query);
    for (const TerminalMatch& hit : hits) {
      const TerminalJump jump{session->id(), hit.line, hit.startColumn, hit.endColumn};
      // Subtracting the order keeps a session's hits in sequence: order 3 scores 6497, ahead of
      // order 4 at 6496. Equal orders from two sessions stay in session order through the stable
      // sort.
      out.append({PaletteKind::text, hit.text, l10n.text(kInSession, {{"session", session->title()}}),
                  [jumpTo = effects.jumpTo, jump] { return jumpTo(jump); }, kTextBase - hit.order});
    }
  }
}

void addSnippets(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
                 const PaletteSources& sources, const TerminalSessionPtr& current, const PaletteEffects& effects) {
  for (const SnippetItemPtr& snippet : sources.snippets) {
    // Label and script are scored as one text, so a snippet can be found by a command inside it.
    const std::optional<int> fuzzy = fuzzyScore(query, snippet->label() + QLatin1Char(' ') + snippet->script());
    if (!fuzzy) continue;
    PaletteCommand command{PaletteKind::snippet, snippet->label(), QString(), {}, kSnippetBase + *fuzzy};
    if (current) {
      command.detail = l10n.text(kRunInSession, {{"session", current->title()}});
      // Bound to the session that was current when the row was built, the one named in the detail,
      // even if another becomes current before it runs.
      command.action = [run = effects.runSnippet, current, id = snippet->id()] { return run(current, id); };
    } else {
      command.detail = l10n.text(kOpenSessionFirst);
      // The row is still listed to show the reason, but its action stays empty and must not be
      // called; PaletteController::runnable returns none for disabled rows.
      command.enabled = false;
    }
    out.append(std::move(command));
  }
}

void addThemes(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
               const PaletteEffects& effects) {
  // "system" is added by hand because it is a choice beside the themes in the table.
  QStringList ids{QStringLiteral("system")};
  for (const VoColors& theme : appThemes()) ids << theme.id;
  for (const QString& id : ids) {
    // The query is scored against the whole translated title, prefix included, so what matches
    // depends on the interface language.
    const QString title = l10n.text(kPaletteTheme, {{"theme", themeLabel(l10n, id)}});
    const std::optional<int> fuzzy = fuzzyScore(query, title);
    if (!fuzzy) continue;
    out.append({PaletteKind::theme, title, l10n.text(kAppearance), [set = effects.setTheme, id] { return set(id); },
                kThemeBase + *fuzzy});
  }
}

void addActions(QList<PaletteCommand>& out, const AppLocalizations& l10n, const QString& query,
                const PaletteEffects& effects) {
  struct Action {
    QString label;
    std::function<QCoro::Task<void>()> run;
  };
  QList<Action> actions{
      {l10n.text(kPaletteLocalTerminal), effects.openLocalTerminal},
      {l10n.text(kPaletteLockVault), effects.lockVault},
  };
  // Tested before wrapping: the lambda is never empty, so the check in the loop below could not
  // drop it. The same holds for openScreen.
  if (effects.openBrowserPage) {
    actions.append({l10n.text(kPaletteBrowser), [open = effects.openBrowserPage] { return open(std::nullopt); }});
  }
  if (effects.openScreen) {
    for (const ScreenCommand& command : workspaceCommands()) {
      actions.append(
          {l10n.text(*command.label), [show = effects.openScreen, open = command.open] { return show(open); }});
    }
  }
  actions.append({l10n.text(shell_texts::paletteSessionFiles), effects.toggleFiles});
  actions.append({l10n.text(editor_texts::openLocalFolder), effects.openLocalFolderInEditor});
  actions.append({l10n.text(shell_texts::paletteNewGroup), effects.newGroup});
  actions.append({l10n.text(shell_texts::paletteManageGroups), effects.manageGroups});
  for (const Action& action : actions) {
    // Callbacks put in the list unwrapped may be empty, which means the action is not offered.
    if (!action.run) continue;
    const std::optional<int> fuzzy = fuzzyScore(query, action.label);
    if (!fuzzy) continue;
    out.append({PaletteKind::action, action.label, l10n.text(kPaletteActions), action.run, kActionBase + *fuzzy});
  }
}

}  // namespace

QList<PaletteCommand> paletteCommands(const AppLocalizations& l10n, const QString& rawQuery,
                                      const PaletteSources& sources, const PaletteEffects& effects) {
  const QString query = rawQuery.trimmed();
  QList<PaletteCommand> commands;
  addDirect(commands, l10n, query, effects);
  addWeb(commands, l10n, query, effects);
  addHosts(commands, query, sources, effects);
  addHandoffs(commands, l10n, query, sources, effects);

  TerminalSessionPtr current;
  TerminalSessions open;
  for (const TerminalSessionPtr& session : sources.sessions) {
    // The first session with the current id is taken; `current` stays null when no id is set or
    // none matches, which disables the snippet rows.
    if (sources.currentSessionId && session->id() == *sources.currentSessionId && !current) current = session;
    if (session->state() != LinkState::closed) open.append(session);
  }
  addSessions(commands, l10n, query, open, sources.currentSessionId, effects);
  addTerminalText(commands, l10n, query, open, sources.textCache.get(), effects);
  // Without a query the palette shows just hosts, handoffs and open sessions.
  if (!query.isEmpty()) {
    addSnippets(commands, l10n, query, sources, current, effects);
    addThemes(commands, l10n, query, effects);
    addActions(commands, l10n, query, effects);
  }

  // Stability matters: equal scores keep the order of the calls above. A host and a loosely
  // matching session, both at 5000 plus the same part, leave the host first.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const PaletteCommand& a, const PaletteCommand& b) { return a.score > b.score; });
  // Cut only after sorting, since kinds added late, such as sessions, can outrank many hosts added
  // before them.
  if (commands.size() > kPaletteMaxRows) commands.resize(kPaletteMaxRows);
  return commands;
}

}  // namespace quorindal
