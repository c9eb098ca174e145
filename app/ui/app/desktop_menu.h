#pragma once

// The tray and dock menus, built from what is open: terminal sessions, editor sessions and the
// hosts used last. Pure: the lifecycle hands the inputs in and shows the entries.

#include "vault/host_item.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace quorindal {

class AppLocalizations;
class TerminalSession;

// Each value's name goes to the program as the entry's kind.
enum class DesktopMenuKind {
  show,
  quit,
  separator,
  header,
  terminal,
  localTerminal,
  editor,
  recentHost,
  newLocalTerminal,
  newConnection,
};

QString kindName(DesktopMenuKind kind);

struct DesktopMenuEntry {
  DesktopMenuKind kind = DesktopMenuKind::separator;
  QString id;  // session, editor session or host id; empty for the fixed entries
  QString title;
  QString subtitle;
  bool enabled = true;

  // "session:<id>", "editor:<id>", "host:<id>", "sep", else the kind's name.
  QString key() const;
  // The system symbol the dock shows beside the entry (empty for none).
  QString sfSymbol() const;
  // {"key", "kind", "title", "subtitle", "symbol", "enabled"}, as the program receives it.
  QVariantMap toChannel() const;

  friend bool operator==(const DesktopMenuEntry&, const DesktopMenuEntry&) = default;
};

// The one separator entry.
const DesktopMenuEntry& desktopMenuSeparator();

struct DesktopMenuLabels {
  QString trayShowApp;
  QString trayQuitApp;
  QString actionLocalTerminal;
  QString actionNewConnection;
  QString editorSessionPrefix;
  QString trayNoSession;

  static DesktopMenuLabels of(const AppLocalizations& texts);
};

// One open editor session as the menus see it.
struct DesktopEditorRef {
  QString id;
  QString title;      // its folder's name
  QString hostTitle;  // the machine it works on
};

// Show, the sessions and editors (or a disabled "No open session"), up to ten hosts used last
// that are not open, Local terminal (when supported) and New connection…, Quit; single
// separators between the groups. The dock's menu leaves Show and Quit out.
QList<DesktopMenuEntry> buildDesktopMenu(const QList<DesktopEditorRef>& editors, const QList<HostItemPtr>& hosts,
                                         const DesktopMenuLabels& labels, bool localTerminalSupported,
                                         const QList<std::shared_ptr<TerminalSession>>& sessions,
                                         bool includeShowAndQuit = true);

// The label of an entry in the tray's menu: the title, or the title, two spaces and the subtitle
// (never for an editor).
QString trayLabel(const DesktopMenuEntry& entry);

}  // namespace quorindal
