/*
 * Turns the open sessions, editor sessions and hosts into one flat list of entries, without
 * touching a menu itself. buildDesktopMenu appends group after group and has collapseSeparators
 * tidy the borders between them. An entry's key names what it stands for; toChannel packs that key
 * with the kind, texts and symbol into a map, while trayLabel makes the one-line text for the
 * tray. The only shared state is the constant separator, so the result depends on the inputs
 * alone.
 */
#include "ui/app/desktop_menu.h"

#include "l10n/app_localizations.h"
#include "ssh/local/local_terminal_session.h"
#include "ssh/session/terminal_session.h"

#include <QSet>

#include <algorithm>

namespace quorindal {

namespace {

constexpr int kRecentHosts = 10;

// No separator first, none twice in a row, none last.
QList<DesktopMenuEntry> collapseSeparators(const QList<DesktopMenuEntry>& entries) {
  // An entry is judged against the last one kept, not the last one read, so a run of any length
  // shrinks to one. Separator, A, separator, separator, B, separator becomes A, separator, B,
  // separator here; the loop at the end then drops the last.
  QList<DesktopMenuEntry> kept;
  for (const DesktopMenuEntry& entry : entries) {
    if (entry.kind == DesktopMenuKind::separator &&
        (kept.isEmpty() || kept.last().kind == DesktopMenuKind::separator)) {
      continue;
    }
    kept << entry;
  }
  while (!kept.isEmpty() && kept.last().kind == DesktopMenuKind::separator) kept.removeLast();
  return kept;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new kind lacks a name. A value outside
// the enum gives an empty string.
QString kindName(DesktopMenuKind kind) {
  switch (kind) {
    case DesktopMenuKind::show:
      return QStringLiteral("show");
    case DesktopMenuKind::quit:
      return QStringLiteral("quit");
    case DesktopMenuKind::separator:
      return QStringLiteral("separator");
    case DesktopMenuKind::header:
      return QStringLiteral("header");
    case DesktopMenuKind::terminal:
      return QStringLiteral("terminal");
    case DesktopMenuKind::localTerminal:
      return QStringLiteral("localTerminal");
    case DesktopMenuKind::editor:
      return QStringLiteral("editor");
    case DesktopMenuKind::recentHost:
      return QStringLiteral("recentHost");
    case DesktopMenuKind::newLocalTerminal:
      return QStringLiteral("newLocalTerminal");
    case DesktopMenuKind::newConnection:
      return QStringLiteral("newConnection");
  }
  return {};
}

// Local and remote sessions share one prefix, so the key alone does not tell them apart. The
// default suits kinds without an id: a new kind that carries one needs its own case, or all its
// entries would share a key.
QString DesktopMenuEntry::key() const {
  switch (kind) {
    case DesktopMenuKind::terminal:
    case DesktopMenuKind::localTerminal:
      return QStringLiteral("session:") + id;
    case DesktopMenuKind::editor:
      return QStringLiteral("editor:") + id;
    case DesktopMenuKind::recentHost:
      return QStringLiteral("host:") + id;
    case DesktopMenuKind::separator:
      return QStringLiteral("sep");
    default:
      return kindName(kind);
  }
}

QString DesktopMenuEntry::sfSymbol() const {
  switch (kind) {
    case DesktopMenuKind::show:
      return QStringLiteral("macwindow");
    case DesktopMenuKind::quit:
      return QStringLiteral("power");
    case DesktopMenuKind::terminal:
      return QStringLiteral("terminal");
    case DesktopMenuKind::localTerminal:
      return QStringLiteral("desktopcomputer");
    case DesktopMenuKind::editor:
      return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case DesktopMenuKind::recentHost:
      return QStringLiteral("server.rack");
    case DesktopMenuKind::newLocalTerminal:
      return QStringLiteral("plus.rectangle.on.rectangle");
    case DesktopMenuKind::newConnection:
      return QStringLiteral("plus");
    case DesktopMenuKind::separator:
    case DesktopMenuKind::header:
      return {};
  }
  return {};
}

QVariantMap DesktopMenuEntry::toChannel() const {
  return {{QStringLiteral("key"), key()},         {QStringLiteral("kind"), kindName(kind)},
          {QStringLiteral("title"), title},       {QStringLiteral("subtitle"), subtitle},
          {QStringLiteral("symbol"), sfSymbol()}, {QStringLiteral("enabled"), enabled}};
}

// A default entry already is a separator, because kind starts as one; changing that default would
// change this entry too.
const DesktopMenuEntry& desktopMenuSeparator() {
  static const DesktopMenuEntry separator{};
  return separator;
}

// Filled by position, and all six fields are strings: the order must match the struct's, since a
// swap would still compile and show the wrong labels.
DesktopMenuLabels DesktopMenuLabels::of(const AppLocalizations& texts) {
  return {texts.trayShowApp(),         texts.trayQuitApp(),         texts.actionLocalTerminal(),
          texts.actionNewConnection(), texts.editorSessionPrefix(), texts.trayNoSession()};
}

QList<DesktopMenuEntry> buildDesktopMenu(const QList<DesktopEditorRef>& editors, const QList<HostItemPtr>& hosts,
                                         const DesktopMenuLabels& labels, bool localTerminalSupported,
                                         const QList<std::shared_ptr<TerminalSession>>& sessions,
                                         bool includeShowAndQuit) {
  QList<DesktopMenuEntry> entries;
  if (includeShowAndQuit) {
    entries << DesktopMenuEntry{DesktopMenuKind::show, {}, labels.trayShowApp, {}, true} << desktopMenuSeparator();
  }
  // Hosts with a terminal session are collected here so that the recent group does not offer them
  // again. Editors add nothing to it, so a host open only in an editor can still appear there.
  QSet<QString> openHosts;
  bool anyOpen = false;
  for (const std::shared_ptr<TerminalSession>& session : sessions) {
    if (!session) continue;
    anyOpen = true;
    if (const auto* local = dynamic_cast<const LocalTerminalSession*>(session.get())) {
      entries << DesktopMenuEntry{DesktopMenuKind::localTerminal, session->id(), session->title(), local->shell(),
                                  true};
      continue;
    }
    entries << DesktopMenuEntry{DesktopMenuKind::terminal, session->id(), session->title(), session->endpoint(), true};
    if (const std::optional<QString> hostId = session->hostId()) openHosts.insert(*hostId);
  }
  for (const DesktopEditorRef& editor : editors) {
    anyOpen = true;
    entries << DesktopMenuEntry{DesktopMenuKind::editor, editor.id,
                                labels.editorSessionPrefix + QStringLiteral(" · ") + editor.title, editor.hostTitle,
                                true};
  }
  // The flag is needed because entries already holds Show and a separator in the tray's menu. A
  // list of nothing but null sessions ends up here as well.
  if (!anyOpen) entries << DesktopMenuEntry{DesktopMenuKind::header, {}, labels.trayNoSession, {}, false};

  QList<HostItemPtr> recent;
  for (const HostItemPtr& host : hosts) {
    // Leaving out hosts without a connection time is what lets the sort below dereference that
    // time unchecked.
    if (host && host->lastConnectedAt() && !openHosts.contains(host->id())) recent << host;
  }
  std::stable_sort(recent.begin(), recent.end(), [](const HostItemPtr& a, const HostItemPtr& b) {
    return *a->lastConnectedAt() > *b->lastConnectedAt();
  });
  // The cut comes after the sort, so of 12 hosts the two used longest ago drop out. Without the
  // size test, resize would pad a shorter list with null hosts, which the loop below dereferences.
  if (recent.size() > kRecentHosts) recent.resize(kRecentHosts);
  if (!recent.isEmpty()) entries << desktopMenuSeparator();
  for (const HostItemPtr& host : recent) {
    const QString user = host->username().value_or(QString());
    // User ada on machine box reads ada@box; a missing and an empty user name both leave just box.
    const QString subtitle = user.isEmpty() ? host->address() : user + QLatin1Char('@') + host->address();
    entries << DesktopMenuEntry{DesktopMenuKind::recentHost, host->id(), host->label(), subtitle, true};
  }

  entries << desktopMenuSeparator();
  if (localTerminalSupported) {
    entries << DesktopMenuEntry{DesktopMenuKind::newLocalTerminal, {}, labels.actionLocalTerminal, {}, true};
  }
  entries << DesktopMenuEntry{DesktopMenuKind::newConnection, {}, labels.actionNewConnection, {}, true};
  if (includeShowAndQuit) {
    entries << desktopMenuSeparator() << DesktopMenuEntry{DesktopMenuKind::quit, {}, labels.trayQuitApp, {}, true};
  }
  return collapseSeparators(entries);
}

QString trayLabel(const DesktopMenuEntry& entry) {
  if (entry.subtitle.isEmpty() || entry.kind == DesktopMenuKind::editor) return entry.title;
  return entry.title + QStringLiteral("  ") + entry.subtitle;
}

}  // namespace quorindal
