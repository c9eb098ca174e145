/*
 * Opens a vault and log for each test, finishing each step before the next, and reads the log back
 * as plain lines.
 */
#include "ssh/manager/session_vault_fixture.h"

namespace quorindal::test {

SessionVaultTest::SessionVaultTest() {
  vault = std::make_unique<LocalVault>("test-device", quickUnlock, "Unlock", store, clock);
  runTask(vault->init());
  runTask(vault->create(kPassword));
  log = std::make_unique<ConnectionLogImpl>(dir.filePath("connection_log.json"), clock);
  runTask(log->init());
}

// Runs while the vault, store and folder still exist, since members are destroyed after this body.
SessionVaultTest::~SessionVaultTest() { settle(); }

QStringList SessionVaultTest::logged(const QString& eventPrefix) const {
  QStringList lines;
  const QList<LogEntry> entries = log->recent();
  // recent() gives the newest entry first, hence the reverse walk.
  for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
    if (it->event.startsWith(eventPrefix)) lines.append(it->event + ": " + it->detail.value_or(QString()));
  }
  return lines;
}

}  // namespace quorindal::test
