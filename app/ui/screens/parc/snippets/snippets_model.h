#pragma once

// What the snippets list shows and where a snippet runs: the search over label, script and
// tags, the script cell, and the session of the navigation that receives a snippet.

#include "ssh/manager/session_manager.h"
#include "vault/snippet_item.h"

#include <QList>
#include <QString>

namespace quorindal {

class NavController;

// The snippets a query keeps, in the vault's order: all of them for a blank query, else those
// whose label, script and tags fuzzy-match it.
QList<SnippetItemPtr> filterSnippets(const QList<SnippetItemPtr>& snippets, const QString& query);

// The script on one line, every line break turned into a space.
QString scriptOnOneLine(const QString& script);

// Types the snippet into the active session (the one the main area shows, else the one shown
// last) when it is open and connected and brings that session to
// the front; false (nothing sent) without a connected active session.
bool runSnippetInActiveSession(const SnippetItem& snippet, NavController& nav,
                               const QList<TerminalSessionPtr>& sessions);

}  // namespace quorindal
