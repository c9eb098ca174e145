#include "support/fake_quick_unlock_store.h"

#include "core/crypto/bytes.h"

#include <stdexcept>

namespace quorindal::test {

QCoro::Task<void> FakeQuickUnlockStore::enable(QByteArray vaultKey, QuickUnlockMode newMode) {
  if (newMode == QuickUnlockMode::off) {
    co_await disable();
    co_return;
  }
  key = deepCopy(vaultKey);
  mode = newMode;
}

QCoro::Task<void> FakeQuickUnlockStore::disable() {
  if (failDisable) throw std::runtime_error("keychain unavailable");
  key.reset();
  mode = QuickUnlockMode::off;
  co_return;
}

QCoro::Task<QuickUnlockMode> FakeQuickUnlockStore::storedMode() { co_return mode; }

QCoro::Task<bool> FakeQuickUnlockStore::isEnabled() { co_return mode != QuickUnlockMode::off; }

QCoro::Task<std::optional<QByteArray>> FakeQuickUnlockStore::read(QString) {
  if (whileReading) whileReading();
  co_return copyOfKey();
}

QCoro::Task<std::optional<QByteArray>> FakeQuickUnlockStore::readWithoutPrompt() {
  if (whileReading) whileReading();
  co_return mode == QuickUnlockMode::automatic ? copyOfKey() : std::nullopt;
}

// As a keychain gives it: bytes of their own, which the vault zeroes after use.
std::optional<QByteArray> FakeQuickUnlockStore::copyOfKey() const {
  return key ? std::optional(deepCopy(*key)) : std::nullopt;
}

QCoro::Task<QuickUnlockInfo> FakeQuickUnlockStore::info() {
  co_return QuickUnlockInfo(false, QuickUnlockKind::none, true, mode);
}

}  // namespace quorindal::test
