/*
 * Filters snippets for the list, flattens a script for its cell and sends a snippet to the active
 * session, without touching any widget.
 */
#include "ui/screens/parc/snippets/snippets_model.h"

#include "core/ignoring_failure.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/nav_controller.h"
#include "ui/shell/shell_navigation.h"
#include "ui/util/fuzzy_score.h"

namespace quorindal {

QList<SnippetItemPtr> filterSnippets(const QList<SnippetItemPtr>& snippets, const QString& query) {
  const QString q = query.trimmed();
  if (q.isEmpty()) return snippets;
  QList<SnippetItemPtr> kept;
  for (const SnippetItemPtr& snippet : snippets) {
    const QString text = snippet->label() + QLatin1Char(' ') + snippet->script() + QLatin1Char(' ') +
                         snippet->tags().join(QLatin1Char(' '));
    // The score decides whether a snippet stays; the result is not sorted by it.
    if (fuzzyScore(q, text)) kept.append(snippet);
  }
  return kept;
}

QString scriptOnOneLine(const QString& script) {
  QString line = script;
  // The pair goes first: "a\r\nb" becomes "a b", where replacing the two characters one by one
  // would leave two spaces.
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  line.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return line;
}

bool runSnippetInActiveSession(const SnippetItem& snippet, NavController& nav,
                               const QList<TerminalSessionPtr>& sessions) {
  const TerminalSessionPtr session = activeSession(nav.current(), sessions);
  // Checked before anything is sent or shown, so a refusal leaves the navigation where it was.
  if (!session || session->state() != LinkState::connected) return false;
  // Not awaited: the session looks the snippet up and types it on its own.
  ignoringFailure(session->runSnippet(snippet.id()));
  nav.openSession(session->id());
  return true;
}

}  // namespace quorindal
