#include "ssh/session/remote_persistence.h"

#include "ssh/editor/git_clone.h"
#include "vault/session_ids.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace quorindal {

namespace {

constexpr qint64 kMaxUnixSeconds = std::numeric_limits<qint64>::max() / 1000000;

const QLatin1String kNamePrefix("vo-");
constexpr qsizetype kIdLength = SessionIds::length;

bool isShellSafe(const QString& text) {
  if (text.isEmpty()) return false;
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char('=') || c == QLatin1Char('-');
  });
}

QString quotedName(const QString& id) { return RemotePersistence::shellWord(RemotePersistence::sessionName(id)); }

// "=" makes tmux match the name exactly instead of as a prefix; always quoted.
QString exactTarget(const QString& id) {
  return GitClone::quote(QLatin1Char('=') + RemotePersistence::sessionName(id));
}

// The same as a plain word (a session name is one), for commands that go through `sh -c '…'`.
QString plainExactTarget(const QString& id) {
  return RemotePersistence::shellWord(QLatin1Char('=') + RemotePersistence::sessionName(id));
}

// A pane command resolves a bare "=name" as a window or pane name and finds nothing; the
// colon makes it the session's active pane.
QString exactPaneTarget(const QString& id) {
  return GitClone::quote(QLatin1Char('=') + RemotePersistence::sessionName(id) + QLatin1Char(':'));
}

// The id of an engine session name ("vo-" + valid id), or none.
std::optional<QString> idOfName(const QString& name) {
  if (!name.startsWith(kNamePrefix)) return std::nullopt;
  const QString id = name.mid(kNamePrefix.size());
  if (!RemotePersistence::isValidSessionId(id)) return std::nullopt;
  return id;
}

QString withoutTrailingSpace(const QString& line) {
  qsizetype end = line.size();
  while (end > 0 && line.at(end - 1).isSpace()) --end;
  return line.left(end);
}

// The fields of one listing line. tmux 3 prints control characters of a format as "_"
// when the client's locale is not UTF-8 (a bare ssh command often has no locale at all),
// so a line without tabs is split by the known shape of the engine's session names.
QStringList listingFields(const QString& line) {
  if (line.contains(QLatin1Char('\t'))) return line.split(QLatin1Char('\t'));
  const qsizetype nameLength = kNamePrefix.size() + kIdLength;
  if (line.startsWith(QLatin1String("w_"))) {
    const QString name = line.mid(2, nameLength);
    if (line.size() < 2 + nameLength + 1 || line.at(2 + nameLength) != QLatin1Char('_')) return {line};
    return {QStringLiteral("w"), name, line.mid(2 + nameLength + 1)};
  }
  return line.split(QLatin1Char('_'));
}

// A window named after its shell says nothing of the session. Nor does "tmux": a pane whose
// program has not started yet (tmux forked it and it has not run the shell) is named after tmux
// itself, and a listing taken then would title the session "tmux" for good.
bool isShellWindowName(const QString& name) {
  static const QStringList shells{"zsh",  "bash", "sh",    "fish", "dash",  "ksh",
                                  "tcsh", "csh",  "login", "-zsh", "-bash", "tmux"};
  return shells.contains(name);
}

}  // namespace

QString RemotePersistence::searchPathExtension() {
  return QStringLiteral(
      "PATH=\"$PATH:/opt/homebrew/bin:/usr/local/bin:/home/linuxbrew/.linuxbrew/bin:/snap/bin:"
      "$HOME/.local/opt/quorindal/bundle/bin:/Applications/Quorindal.app/Contents/MacOS\"");
}

QString RemotePersistence::newSessionId(QRandomGenerator& random) { return SessionIds::create(random); }

bool RemotePersistence::isValidSessionId(const QString& text) { return SessionIds::isValid(text); }

QString RemotePersistence::sessionName(const QString& id) { return kNamePrefix + id; }

QString RemotePersistence::shellWord(const QString& text) { return isShellSafe(text) ? text : GitClone::quote(text); }

QString RemotePersistence::tmuxBaseFor(const QString& socket) {
  return QStringLiteral("env ") + searchPathExtension() + QStringLiteral(" tmux -L ") + shellWord(socket) +
         QStringLiteral(" -f /dev/null");
}

QString RemotePersistence::tmuxCreate(const QString& id, int columns, int rows) {
  return tmuxBaseFor(socket()) +
         QStringLiteral(
             " start-server \\; set -g status off \\; set -g mouse on \\; set -g history-limit 50000 \\;"
             " set -g escape-time 0 \\; new-session -d -s ") +
         quotedName(id) + QStringLiteral(" -x ") + QString::number(columns) + QStringLiteral(" -y ") +
         QString::number(rows);
}

QString RemotePersistence::tmuxAttach(const QString& id, bool detachOthers, const QString& socket) {
  // -u: the client writes UTF-8 whatever the host's locale says (tmux would print `_`).
  return tmuxBaseFor(socket) + QStringLiteral(" -u new-session -A") +
         (detachOthers ? QStringLiteral(" -D") : QString()) + QStringLiteral(" -s ") + quotedName(id);
}

QString RemotePersistence::tmuxAttachExisting(const QString& id, const QString& socket) {
  // One channel: the check, the marker, then tmux in place of sh.
  return tmuxHasSessionPlain(id, socket) + QStringLiteral(" && echo ") + QString::fromLatin1(tmuxFoundMarker(id)) +
         QStringLiteral(" && exec ") + tmuxBaseFor(socket) + QStringLiteral(" -u attach-session -d -t ") +
         plainExactTarget(id);
}

QByteArray RemotePersistence::tmuxFoundMarker(const QString& id) {
  return (sessionName(id) + QStringLiteral(":found")).toLatin1();
}

QString RemotePersistence::tmuxHasSessionPlain(const QString& id, const QString& socket) {
  return tmuxBaseFor(socket) + QStringLiteral(" has-session -t ") + plainExactTarget(id) +
         QStringLiteral(" 2>/dev/null");
}

QString RemotePersistence::tmuxHasSession(const QString& id, const QString& socket) {
  return tmuxBaseFor(socket) + QStringLiteral(" has-session -t ") + exactTarget(id) + QStringLiteral(" 2>/dev/null");
}

QString RemotePersistence::tmuxListSessions(const QString& socket) {
  return tmuxBaseFor(socket) +
         QStringLiteral(" list-sessions -F '#{session_name}\t#{session_created}\t#{session_attached}' 2>/dev/null; ") +
         tmuxBaseFor(socket) +
         QStringLiteral(" list-windows -a -F 'w\t#{session_name}\t#{window_name}' 2>/dev/null; true");
}

QString RemotePersistence::tmuxListClients(const QString& id, const QString& socket) {
  return tmuxBaseFor(socket) + QStringLiteral(" list-clients -t ") + exactTarget(id);
}

QString RemotePersistence::tmuxKill(const QString& id, const QString& socket) {
  return tmuxBaseFor(socket) + QStringLiteral(" kill-session -t ") + exactTarget(id);
}

QString RemotePersistence::tmuxCapturePane(const QString& id, const QString& socket) {
  return tmuxBaseFor(socket) + QStringLiteral(" capture-pane -p -e -J -S -2000 -t ") + exactPaneTarget(id);
}

QString RemotePersistence::tmuxSetWindowSizeLatest(const QString& socket) {
  return tmuxBaseFor(socket) + QStringLiteral(" set -g window-size latest");
}

QString RemotePersistence::screenAttach(const QString& id) { return QStringLiteral("screen -xRR ") + quotedName(id); }

QString RemotePersistence::screenAttachShared(const QString& id) {
  return QStringLiteral("screen -x ") + quotedName(id);
}

QString RemotePersistence::screenKill(const QString& id) {
  return QStringLiteral("screen -S ") + quotedName(id) + QStringLiteral(" -X quit");
}

QString RemotePersistence::screenHasOtherClients(const QString& id) {
  return QStringLiteral("screen -ls ") + quotedName(id) + QStringLiteral(" 2>/dev/null | grep -qi 'multi'");
}

QString RemotePersistence::screenList() { return QStringLiteral("screen -ls 2>/dev/null; true"); }

QString RemotePersistence::screenHasSession(const QString& id) {
  const QString name = quotedName(id);
  return QStringLiteral("screen -ls ") + name + QStringLiteral(" 2>/dev/null | grep -qF -- ") + name;
}

std::optional<QString> RemotePersistence::probeScript(SessionPersistence choice) {
  switch (choice) {
    case SessionPersistence::auto_:
      return searchPathExtension() +
             QStringLiteral(
                 "; tmux -V >/dev/null 2>&1 && echo tmux || { command -v screen >/dev/null 2>&1 && echo screen "
                 "|| echo none; }");
    case SessionPersistence::tmux:
      return searchPathExtension() + QStringLiteral("; tmux -V >/dev/null 2>&1 && echo tmux || echo none");
    case SessionPersistence::screen:
      return searchPathExtension() + QStringLiteral("; command -v screen >/dev/null 2>&1 && echo screen || echo none");
    case SessionPersistence::none:
      break;
  }
  return std::nullopt;
}

ActivePersistence RemotePersistence::parseDetect(const QString& probeOutput) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  const QStringList words = probeOutput.trimmed().split(space, Qt::SkipEmptyParts);
  if (words.isEmpty()) return ActivePersistence::none;
  if (words.last() == QLatin1String("tmux")) return ActivePersistence::tmux;
  if (words.last() == QLatin1String("screen")) return ActivePersistence::screen;
  return ActivePersistence::none;
}

QList<RemoteSessionInfo> RemotePersistence::parseTmuxList(const QString& output) {
  QList<RemoteSessionInfo> sessions;
  QHash<QString, qsizetype> indexById;
  QHash<QString, QString> firstWindowByName;
  for (const QString& rawLine : output.split(QLatin1Char('\n'))) {
    const QString line = withoutTrailingSpace(rawLine);
    if (line.isEmpty()) continue;
    const QStringList fields = listingFields(line);
    if (fields.first() == QLatin1String("w")) {
      if (fields.size() >= 3 && fields[1].startsWith(kNamePrefix) && !firstWindowByName.contains(fields[1])) {
        firstWindowByName.insert(fields[1], fields.mid(2).join(QLatin1Char('\t')));
      }
      continue;
    }
    if (fields.size() < 2) continue;
    const std::optional<QString> id = idOfName(fields.first());
    if (!id) continue;

    RemoteSessionInfo info{.sessionId = *id};
    bool ok = false;
    const qint64 created = fields[1].toLongLong(&ok);
    // Seconds since 1970; a value whose microseconds would not fit is not a time.
    if (ok && created >= 1 && created <= kMaxUnixSeconds) info.createdAt = Timestamp::fromMicros(created * 1000000);
    if (fields.size() >= 3) {
      const int attached = fields[2].toInt(&ok);
      if (ok) info.attachedClients = attached;
    }
    if (const auto found = indexById.constFind(*id); found != indexById.constEnd()) {
      sessions[*found] = info;
    } else {
      indexById.insert(*id, sessions.size());
      sessions.append(info);
    }
  }
  for (RemoteSessionInfo& info : sessions) {
    const auto window = firstWindowByName.constFind(sessionName(info.sessionId));
    if (window == firstWindowByName.constEnd()) continue;
    const QString title = window->trimmed();
    if (!title.isEmpty() && !isShellWindowName(title)) info.title = title;
  }
  return sessions;
}

QList<RemoteSessionInfo> RemotePersistence::parseScreenList(const QString& output) {
  // screen 4 prints the creation date in parentheses before the state; the state is the
  // last parenthesised field of the line.
  static const QRegularExpression entry(
      QStringLiteral("^\\s*\\d+\\.(vo-[a-z2-7]+)\\s+\\(([^)]*)\\)(?:[ \\t]+\\(([^)]*)\\))*"),
      QRegularExpression::MultilineOption);
  QList<RemoteSessionInfo> sessions;
  for (const QRegularExpressionMatch& match : entry.globalMatch(output)) {
    const std::optional<QString> id = idOfName(match.captured(1));
    if (!id) continue;
    const QString state = (match.hasCaptured(3) ? match.captured(3) : match.captured(2)).toLower();
    const bool attached = state.contains(QLatin1String("attached")) && !state.startsWith(QLatin1String("detached"));
    sessions.append(RemoteSessionInfo{.sessionId = *id, .attachedClients = attached ? 1 : 0});
  }
  return sessions;
}

QString RemotePersistence::scrollbackToTerminal(const QString& captured) {
  QStringList lines = captured.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return {};
  return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace quorindal
