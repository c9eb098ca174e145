#pragma once

// A local vault over a real vault.json in a temporary support folder, with a manual clock
// and a fake for the quick-unlock keychain entries.

#include "support/fake_quick_unlock_store.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"
#include "vault/vault_items.h"

#include <gtest/gtest.h>

#include <QList>

#include <memory>
#include <optional>

namespace quorindal::test {

inline constexpr const char* kPassword = "correct horse battery staple";

class LocalVaultTest : public ::testing::Test {
 protected:
  LocalVaultTest();
  ~LocalVaultTest() override;

  // A second vault over the same folder, as after a restart; replaces `vault`.
  void restart();
  // The vault key, opened from vault.json with the password.
  QByteArray vaultKey(const QString& password = QString::fromLatin1(kPassword));
  // Writes a document straight to vault.json (then restart() to load it).
  void writeDocument(const VaultDocument& document);
  VaultDocument readDocument();

  HostItemPtr host(const QString& label, const QString& address = QStringLiteral("10.0.0.5"));

  // Runs the task and returns the VaultException it threw (fails the test when none).
  template <class T>
  VaultException vaultError(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
    } catch (const VaultException& error) {
      return error;
    }
    ADD_FAILURE() << "no VaultException";
    return VaultException("none");
  }

  TempSupportDir dir;
  ManualClock clock;
  FakeQuickUnlockStore quickUnlock;
  std::unique_ptr<FileVaultStore> store;
  std::unique_ptr<LocalVault> vault;
};

}  // namespace quorindal::test
