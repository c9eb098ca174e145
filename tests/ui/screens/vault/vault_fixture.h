#pragma once

// A real local vault in a temporary support folder, with quick unlock over the Secret Service
// store on a fake keychain and a fake device authenticator, and the recovery actions over it.

#include "engine/engine_recovery_actions.h"
#include "support/failing_writes.h"
#include "support/fake_keychain.h"
#include "support/fake_local_auth.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/secure_quick_unlock_store.h"
#include "vault/vault_exception.h"

#include <QDir>

#include <memory>

namespace quorindal::test {

inline const QString kMasterPassword = QStringLiteral("correct horse battery staple");

struct VaultFixture {
  VaultFixture() { restart(); }

  // The vault as after a restart of the application: loaded again from its folder.
  void restart() {
    recovery.reset();
    vault.reset();
    store = std::make_unique<FileVaultStore>(dir.path());
    vault = std::make_unique<LocalVault>("test-pc", quickUnlock, "Unlock Quorindal", *store, clock);
    try {
      runTask(vault->init());
    } catch (const std::exception&) {
      // a damaged file: the vault reports it
    }
    recovery = std::make_unique<EngineRecoveryActions>(*vault);
  }
  QString create() { return runTask(vault->create(kMasterPassword)); }

  // Saves fail while it lives: the vault file cannot be replaced, whoever runs the test.
  struct WriteBlock {
    explicit WriteBlock(const TempSupportDir& dir) : failing(dir.path(), FailingWrites::Step::rename) {}
    FailingWrites failing;
  };

  TempSupportDir dir;
  ManualClock clock;
  FakeKeychain keychain;
  FakeLocalAuth localAuth;
  SecureQuickUnlockStore quickUnlock{keychain, localAuth};
  std::unique_ptr<FileVaultStore> store;
  std::unique_ptr<LocalVault> vault;
  std::unique_ptr<EngineRecoveryActions> recovery;
};

// The code of the VaultException a task throws; "none" when it succeeds.
template <class T>
QString vaultCodeOf(QCoro::Task<T> task) {
  try {
    runTask(std::move(task));
  } catch (const VaultException& error) {
    return error.code();
  }
  return QStringLiteral("none");
}

}  // namespace quorindal::test
