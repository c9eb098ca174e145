#pragma once

// An unlocked local vault over a real vault.json in a temporary support folder, the real
// connection log beside it, and a manual clock for both.

#include "core/connection_log_impl.h"
#include "support/fake_quick_unlock_store.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"

#include <gtest/gtest.h>

#include <QList>

#include <memory>

namespace quorindal::test {

class SessionVaultTest : public ::testing::Test {
 protected:
  static constexpr const char* kPassword = "session vault password";

  SessionVaultTest();
  ~SessionVaultTest() override;

  void put(VaultItemPtr item) { runTask(vault->upsert(std::move(item))); }
  void lockVault() { runTask(vault->lock()); }
  void unlockVault() { runTask(vault->unlock(kPassword)); }
  // Waits for every vault write started so far (writes that nobody awaits included).
  void settle() { runTask(vault->saveDocument()); }
  // The log's entries with `event`, oldest first, as "event: detail".
  QStringList logged(const QString& eventPrefix) const;

  TempSupportDir dir;
  ManualClock clock;
  FakeQuickUnlockStore quickUnlock;  // stays off: nothing enables it
  FileVaultStore store{dir.path()};
  std::unique_ptr<LocalVault> vault;
  std::unique_ptr<ConnectionLogImpl> log;
};

}  // namespace quorindal::test
