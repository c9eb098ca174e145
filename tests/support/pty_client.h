#pragma once

#include "ssh/local/pty.h"

#include <QByteArray>

#include <chrono>
#include <memory>

namespace quorindal::test {

// A process started on a real pseudo-terminal, with everything it printed so far.
struct PtyClient {
  std::shared_ptr<PtyProcess> process;
  QByteArray seen;

  PtyClient(PtySpawner& spawner, const LocalShell& shell, int columns = 80, int rows = 24);

  bool waitFor(const QByteArray& text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
};

}  // namespace quorindal::test
