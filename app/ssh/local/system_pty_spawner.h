#pragma once

#include "core/clock.h"
#include "ssh/local/pty.h"

#include <optional>

namespace quorindal {

// Local terminals over forkpty; the pseudo-terminal is watched on the UI event loop.
// `clock` times the grace period between SIGHUP and SIGKILL.
class SystemPtySpawner : public PtySpawner {
 public:
  explicit SystemPtySpawner(Clock& clock = Clock::system());

  bool supported() const override { return true; }
  // Resolved once from this process's environment and the user's real home folder.
  LocalShell shell() override;
  QCoro::Task<std::shared_ptr<PtyProcess>> spawn(int columns, std::optional<LocalShell> shell, int rows) override;

  // The synchronous core of spawn(); throws PtyException.
  std::shared_ptr<PtyProcess> start(int columns, const LocalShell& shell, int rows);

 private:
  Clock& clock_;
  std::optional<LocalShell> shell_;
};

}  // namespace quorindal
