/*
 * Remembers the multiplexer found by one search and passes session commands on to it, with the
 * user's shell read anew from the spawner for each command. Until resolve() has finished, and
 * after forget(), the commands give their empty answers.
 */
#include "ssh/local/local_multiplexer_commands.h"

namespace quorindal {

LocalMultiplexerCommands::LocalMultiplexerCommands(LocalPrograms& programs, PtySpawner& spawner)
    : programs_(programs), spawner_(spawner) {}

QCoro::Task<void> LocalMultiplexerCommands::resolve() {
  if (resolved_) co_return;
  // Set before the wait, so a second call during the search does not start another. That call
  // returns at once, when multiplexer_ may still be empty: resolved() alone does not mean the
  // search has ended.
  resolved_ = true;
  auto resolving = LocalMultiplexer::resolve(programs_);
  multiplexer_ = co_await std::move(resolving);
}

void LocalMultiplexerCommands::forget() {
  resolved_ = false;
  multiplexer_.reset();
}

// Each command works on a copy: forget() may drop the multiplexer while it runs.
QCoro::Task<QList<RemoteSessionInfo>> LocalMultiplexerCommands::list() {
  if (!multiplexer_) co_return QList<RemoteSessionInfo>{};
  const LocalMultiplexer multiplexer = *multiplexer_;
  auto listing = multiplexer.list(programs_, spawner_.shell());
  co_return co_await std::move(listing);
}

QCoro::Task<bool> LocalMultiplexerCommands::kill(QString sessionId) {
  if (!multiplexer_) co_return false;
  const LocalMultiplexer multiplexer = *multiplexer_;
  auto killing = multiplexer.kill(programs_, std::move(sessionId), spawner_.shell());
  co_return co_await std::move(killing);
}

QCoro::Task<bool> LocalMultiplexerCommands::hasOtherClients(QString sessionId) {
  if (!multiplexer_) co_return false;
  const LocalMultiplexer multiplexer = *multiplexer_;
  auto asking = multiplexer.hasOtherClients(programs_, std::move(sessionId), spawner_.shell());
  co_return co_await std::move(asking);
}

}  // namespace quorindal
