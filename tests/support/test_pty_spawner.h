#pragma once

#include "ssh/local/system_pty_spawner.h"

namespace quorindal::test {

// The user's shell as the tests want it: /bin/sh as a login shell in `home`, with this
// process's environment (so a PrivateMultiplexer's folders reach tmux and screen).
LocalShell testUserShell(const QString& home);

// The real pseudo-terminal spawner with the tests' own user shell.
class TestPtySpawner : public SystemPtySpawner {
 public:
  explicit TestPtySpawner(LocalShell shell, Clock& clock = Clock::system())
      : SystemPtySpawner(clock), shell_(std::move(shell)) {}

  LocalShell shell() override { return shell_; }
  void setShell(LocalShell shell) { shell_ = std::move(shell); }

 private:
  LocalShell shell_;
};

}  // namespace quorindal::test
