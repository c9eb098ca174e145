#pragma once

#include "ssh/local/local_programs.h"
#include "ssh/local/pty.h"
#include "ssh/session/active_persistence.h"
#include "ssh/session/remote_session_info.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace quorindal {

// The tmux or screen of this computer that keeps persistent local terminals alive. It speaks
// the same commands the engine sends to hosts (the private tmux socket "quorindal", sessions
// named "vo-" and the session id), so a local terminal can be left and taken up again from
// this computer or from another device that reaches it over SSH.
class LocalMultiplexer {
 public:
  LocalMultiplexer(ActivePersistence kind, QString executable);

  ActivePersistence kind() const { return kind_; }  // tmux or screen
  const QString& executable() const { return executable_; }

  // tmux, else a screen that is not too old, else none.
  static QCoro::Task<std::optional<LocalMultiplexer>> resolve(LocalPrograms& programs);
  // Before 4.6, screen lacks what attaching from several places needs.
  static bool isAncientScreen(const std::optional<QString>& versionLine);

  // The shell to start on the pseudo-terminal: "/bin/sh" "-c" with a command that attaches to
  // the session of `sessionId`, creating it with the given size when it is missing (tmux
  // never detaches other clients; its window follows the latest one).
  LocalShell attachCommand(const QString& sessionId, int columns, int rows, const LocalShell& userShell) const;
  // The user's environment with the multiplexer's own folder in front of PATH when missing
  // there, so the plain "tmux" and "screen" of the commands find the program detected.
  std::map<QString, QString> environmentFrom(const LocalShell& userShell) const;

  // Never raise: a command that cannot run gives an empty list or false.
  QCoro::Task<QList<RemoteSessionInfo>> list(LocalPrograms& programs, LocalShell userShell) const;
  QCoro::Task<bool> kill(LocalPrograms& programs, QString sessionId, LocalShell userShell) const;
  // The local terminal itself is one of the clients.
  QCoro::Task<bool> hasOtherClients(LocalPrograms& programs, QString sessionId, LocalShell userShell) const;

  bool operator==(const LocalMultiplexer&) const = default;

 private:
  QCoro::Task<LocalRunResult> runCommand(LocalPrograms& programs, const QString& command,
                                         const LocalShell& userShell) const;

  ActivePersistence kind_;
  QString executable_;
};

}  // namespace quorindal
