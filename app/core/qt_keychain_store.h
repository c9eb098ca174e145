#pragma once

#include "core/keychain_store.h"

namespace quorindal {

// KeychainStore over qtkeychain: the Secret Service (GNOME Keyring, KWallet) on Linux.
// Entries are grouped under one service name. qtkeychain's plain-text fallback stays off:
// without a secret service every operation fails rather than writing secrets to a file, and
// without a session bus it fails as "unavailable" before anything tries to start one.
class QtKeychainStore : public KeychainStore {
 public:
  explicit QtKeychainStore(QString service = QStringLiteral("quorindal"));

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;
  QCoro::Task<bool> containsKey(QString key) override;

 private:
  QString service_;
};

}  // namespace quorindal
