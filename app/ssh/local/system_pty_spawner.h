#pragma once

#include "core/clock.h"
#include "core/lifetime.h"
#include "ssh/local/pty.h"

#include <optional>

namespace quorindal {

// Local terminals: a shell in its own session on a new pseudo-terminal, started with posix_spawn
// on a worker thread and then watched on the caller's event loop; a shell whose spawner went
// while it started is killed. `clock` times the grace period between SIGHUP and SIGKILL.
class SystemPtySpawner : public PtySpawner {
 public:
  explicit SystemPtySpawner(Clock& clock = Clock::system());

  bool supported() const override { return true; }
  // Resolved once from this process's environment and the user's real home folder.
  LocalShell shell() override;
  QCoro::Task<std::shared_ptr<PtyProcess>> spawn(int columns, std::optional<LocalShell> shell, int rows) override;

  // spawn() on the caller's thread, which it holds until the shell runs; throws PtyException.
  std::shared_ptr<PtyProcess> start(int columns, const LocalShell& shell, int rows);

 private:
  Clock& clock_;
  std::optional<LocalShell> shell_;
  Lifetime life_;
};

}  // namespace quorindal
