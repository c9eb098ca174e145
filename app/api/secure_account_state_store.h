#pragma once

// Keeps the AccountState as one JSON text in the keychain under "quorindal.account". When the
// keychain fails once, the rest of the run works from memory (never a file), and one line on
// standard error says so. The entries of two earlier product versions are taken over once.

#include "api/account_state.h"
#include "core/lifetime.h"

#include <QCoroTask>

#include <optional>

namespace quorindal {

class KeychainStore;

class SecureAccountStateStore {
 public:
  static inline const QString kKey = QStringLiteral("quorindal.account");

  explicit SecureAccountStateStore(KeychainStore& keychain) : keychain_(keychain) {}

  QCoro::Task<std::optional<AccountState>> read();
  // Never fails.
  QCoro::Task<void> write(AccountState state);
  bool degraded() const { return degraded_; }

 private:
  void degrade(const std::exception& failure);
  QCoro::Task<std::optional<QString>> migrateLegacy();

  KeychainStore& keychain_;
  std::optional<AccountState> memory_;
  bool degraded_ = false;
  // A keychain may answer after the store went (the engine closed while the first read waited).
  Lifetime life_;
};

}  // namespace quorindal
