/*
 * Checks recovering a vault with its recovery key and replacing that key, using a real vault file
 * in a temporary folder. The tests change the vault through the actions, then restart to see which
 * password or key the saved file accepts.
 */
#include "engine/engine_recovery_actions.h"
#include "core/crypto/recovery_key.h"
#include "support/fake_quick_unlock_store.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/temp_support_dir.h"
#include "vault/file_vault_store.h"
#include "vault/local_vault.h"
#include "vault/vault_exception.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorindal {
namespace {

using test::runTask;

constexpr const char* kRecoveryPassword = "correct horse battery staple";

class EngineRecoveryActionsTest : public ::testing::Test {
 protected:
  EngineRecoveryActionsTest() { restart(); }
  // Stands for closing and reopening the program: the folder, clock and quick unlock store stay,
  // the rest is rebuilt from disk. The vault goes before the store it was built on, and the
  // actions come last because they take the new vault.
  void restart() {
    vault_.reset();
    store_ = std::make_unique<FileVaultStore>(dir_.path());
    vault_ = std::make_unique<LocalVault>("pc", quickUnlock_, "Unlock", *store_, clock_);
    runTask(vault_->init());
    actions_ = std::make_unique<EngineRecoveryActions>(*vault_);
  }
  // Turns a refusal into its code, or "none" if the task succeeds; exceptions of other kinds pass
  // through.
  template <class T>
  QString codeOf(QCoro::Task<T> task) {
    try {
      runTask(std::move(task));
    } catch (const VaultException& error) {
      return error.code();
    }
    return QStringLiteral("none");
  }

  test::TempSupportDir dir_;
  test::ManualClock clock_;
  test::FakeQuickUnlockStore quickUnlock_;
  std::unique_ptr<FileVaultStore> store_;
  std::unique_ptr<LocalVault> vault_;
  std::unique_ptr<EngineRecoveryActions> actions_;
};

TEST_F(EngineRecoveryActionsTest, RecoversTheLocalVaultUnderANewPassword) {
  EXPECT_FALSE(actions_->hasLocalRecovery()) << "no vault yet";
  const QString key = runTask(vault_->create(kRecoveryPassword));
  EXPECT_TRUE(actions_->hasLocalRecovery());
  runTask(vault_->lock());

  // A well-formed key that belongs to no vault is refused like a wrong password, whereas a
  // malformed one throws its own exception.
  EXPECT_EQ(codeOf(actions_->recoverLocal("a new long password", formatRecoveryKey(newRecoveryKey()))),
            "wrong_password");
  EXPECT_EQ(vault_->status().value(), VaultStatus::locked);
  EXPECT_THROW(runTask(actions_->recoverLocal("a new long password", "0000-1111")), RecoveryKeyFormatException);

  // Letter case in a typed key does not matter.
  runTask(actions_->recoverLocal("a new long password", key.toLower()));
  EXPECT_TRUE(vault_->isUnlocked());
  restart();
  EXPECT_EQ(codeOf(vault_->unlock(kRecoveryPassword)), "wrong_password");
  runTask(vault_->unlock("a new long password"));
}

TEST_F(EngineRecoveryActionsTest, RotationChecksTheMasterPasswordFirst) {
  // A missing vault and a locked one give the same code.
  EXPECT_EQ(codeOf(actions_->rotateRecoveryKey(kRecoveryPassword)), "locked") << "no vault yet";
  const QString first = runTask(vault_->create(kRecoveryPassword));

  EXPECT_EQ(codeOf(actions_->rotateRecoveryKey("not the password")), "wrong_password");
  runTask(vault_->lock());
  EXPECT_EQ(codeOf(actions_->rotateRecoveryKey(kRecoveryPassword)), "locked");
  restart();
  runTask(vault_->unlockWithRecoveryKey(first));  // still the key after both refusals

  const QString second = runTask(actions_->rotateRecoveryKey(kRecoveryPassword));
  EXPECT_NE(second, first);
  restart();
  // The replaced key stops working as soon as the new one is saved.
  EXPECT_EQ(codeOf(vault_->unlockWithRecoveryKey(first)), "wrong_password");
  runTask(vault_->unlockWithRecoveryKey(second));
}

}  // namespace
}  // namespace quorindal
