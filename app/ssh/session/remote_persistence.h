#pragma once

#include "ssh/session/active_persistence.h"
#include "ssh/session/remote_session_info.h"
#include "vault/vault_enums.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

// Everything the engine says to tmux or screen, on a host or on this computer, and
// everything it reads back. Every command is one text for a POSIX shell; ids and names are
// quoted whenever they are not plain words, so no text from outside can change a command.
class RemotePersistence {
 public:
  // The private tmux server every session is created on, and the earlier ones still searched
  // (in this order) for sessions to attach to, never to create.
  static QString socket() { return QStringLiteral("quorindal"); }
  static QStringList earlierSockets() { return {QStringLiteral("mirabelt"), QStringLiteral("pellacor")}; }

  // PATH=" … " with the places multiplexers are installed outside the default path.
  static QString searchPathExtension();

  // Session ids: 12 characters of "abcdefghijklmnopqrstuvwxyz234567".
  static QString newSessionId(QRandomGenerator& random = *QRandomGenerator::system());
  static bool isValidSessionId(const QString& text);
  static QString sessionName(const QString& id);  // "vo-" + id, unquoted

  // `text` unchanged when it is a plain word ([A-Za-z0-9_.=-]+), else single-quoted.
  static QString shellWord(const QString& text);

  static QString tmuxBaseFor(const QString& socket);
  static QString tmuxCreate(const QString& id, int columns, int rows);
  static QString tmuxAttach(const QString& id, bool detachOthers, const QString& socket = RemotePersistence::socket());
  // Attaches to the session only when it exists (never makes one), detaching other clients;
  // once the host has found it, and before attaching, prints tmuxFoundMarker on a line of its
  // own. This and tmuxHasSessionPlain hold no quotes, so they pass through `sh -c '…'`
  // (remoteShellCommand).
  static QString tmuxAttachExisting(const QString& id, const QString& socket);
  static QByteArray tmuxFoundMarker(const QString& id);
  // tmuxHasSession's check.
  static QString tmuxHasSessionPlain(const QString& id, const QString& socket);
  static QString tmuxHasSession(const QString& id, const QString& socket = RemotePersistence::socket());
  static QString tmuxListSessions(const QString& socket = RemotePersistence::socket());
  static QString tmuxListClients(const QString& id, const QString& socket = RemotePersistence::socket());
  static QString tmuxKill(const QString& id, const QString& socket = RemotePersistence::socket());
  static QString tmuxCapturePane(const QString& id, const QString& socket);
  static QString tmuxSetWindowSizeLatest(const QString& socket);

  static QString screenAttach(const QString& id);
  static QString screenAttachShared(const QString& id);
  static QString screenKill(const QString& id);
  static QString screenHasOtherClients(const QString& id);
  static QString screenList();                         // "screen -ls 2>/dev/null; true"
  static QString screenHasSession(const QString& id);  // exit status 0 when present

  // The script that finds out which multiplexer a host offers for the host's choice;
  // none for `none`, whose answer is `ActivePersistence::none` at once.
  static std::optional<QString> probeScript(SessionPersistence choice);

  static ActivePersistence parseDetect(const QString& probeOutput);
  static QList<RemoteSessionInfo> parseTmuxList(const QString& output);
  static QList<RemoteSessionInfo> parseScreenList(const QString& output);

  // Captured pane text as terminal input: CR LF line ends, trailing blank lines dropped.
  static QString scrollbackToTerminal(const QString& captured);
};

}  // namespace quorindal
