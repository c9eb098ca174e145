#pragma once

#include "vault/quick_unlock_store.h"

#include <QByteArray>
#include <QCoroTask>

#include <functional>
#include <optional>

namespace quorindal::test {

// Keeps the quick-unlock key in memory and records what the vault asked of it.
class FakeQuickUnlockStore : public QuickUnlockStore {
 public:
  QCoro::Task<void> enable(QByteArray vaultKey, QuickUnlockMode mode) override;
  QCoro::Task<void> disable() override;
  QCoro::Task<QuickUnlockMode> storedMode() override;
  QCoro::Task<bool> isEnabled() override;
  // No prompt: the key comes back whenever one is stored.
  QCoro::Task<std::optional<QByteArray>> read(QString reason) override;
  QCoro::Task<std::optional<QByteArray>> readWithoutPrompt() override;
  QCoro::Task<QuickUnlockInfo> info() override;

  std::optional<QByteArray> key;
  QuickUnlockMode mode = QuickUnlockMode::off;
  bool failDisable = false;
  // Runs while a read of the key is under way, before it answers (the wait on a keychain).
  std::function<void()> whileReading;

 private:
  std::optional<QByteArray> copyOfKey() const;
};

}  // namespace quorindal::test
