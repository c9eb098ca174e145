#pragma once

#include "ssh/local/local_multiplexer.h"
#include "ssh/local/local_programs.h"
#include "ssh/local/pty.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace quorindal {

// The local multiplexer of this computer, found once, and the session commands run through it
// in the user's own shell environment. Without a multiplexer the commands answer an empty list
// or false. Both objects given must outlive this one.
class LocalMultiplexerCommands {
 public:
  LocalMultiplexerCommands(LocalPrograms& programs, PtySpawner& spawner);

  // Looks for the multiplexer unless that was done already; `resolved` is set at the start.
  QCoro::Task<void> resolve();
  // Forgets what was found, so the next resolve() looks again (after an install).
  void forget();
  const std::optional<LocalMultiplexer>& multiplexer() const { return multiplexer_; }
  bool resolved() const { return resolved_; }

  QCoro::Task<QList<RemoteSessionInfo>> list();
  QCoro::Task<bool> kill(QString sessionId);
  QCoro::Task<bool> hasOtherClients(QString sessionId);

 private:
  LocalPrograms& programs_;
  PtySpawner& spawner_;
  std::optional<LocalMultiplexer> multiplexer_;
  bool resolved_ = false;
};

}  // namespace quorindal
