#include "support/pty_client.h"

#include "support/run_task.h"

namespace quorindal::test {

PtyClient::PtyClient(PtySpawner& spawner, const LocalShell& shell, int columns, int rows)
    : process(runTask(spawner.spawn(columns, shell, rows))) {
  QObject::connect(process.get(), &PtyProcess::output, [this](const QByteArray& block) { seen += block; });
}

bool PtyClient::waitFor(const QByteArray& text, std::chrono::milliseconds limit) {
  return waitUntil([&] { return seen.contains(text); }, limit);
}

bool PtyClient::waitForExit(std::chrono::milliseconds limit) {
  return waitUntil([&] { return process->hasExited(); }, limit);
}

}  // namespace quorindal::test
