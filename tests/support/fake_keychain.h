#pragma once

#include "core/keychain_store.h"
#include "core/notifier.h"

#include <QMap>

namespace quorindal::test {

// An in-memory keychain. Each kind of operation can be made to fail with a
// KeychainException, so callers' failure paths can be driven.
class FakeKeychain : public KeychainStore {
 public:
  enum class Op { read, write, remove, containsKey };

  QCoro::Task<std::optional<QString>> read(QString key) override;
  QCoro::Task<void> write(QString key, QString value) override;
  QCoro::Task<void> remove(QString key) override;
  QCoro::Task<bool> containsKey(QString key) override;

  // Every later call of `op` throws KeychainException(code) until cleared.
  void failOn(Op op, QString code = QStringLiteral("failed"));
  void clearFailures();
  // Every operation fails, as on a computer without a keychain service.
  void failAll(QString code = QStringLiteral("unavailable"));
  // While held, reads wait, as a desktop's keychain does while it asks the user to unlock it.
  void holdReads(bool held) { readsHeld_.set(held); }

  // Direct access for arranging and checking state, bypassing failures.
  const QMap<QString, QString>& entries() const { return entries_; }
  void put(const QString& key, const QString& value) { entries_.insert(key, value); }
  int calls(Op op) const { return calls_.value(op); }

 private:
  void count(Op op);

  QMap<QString, QString> entries_;
  QMap<Op, QString> failures_;
  QMap<Op, int> calls_;
  Notifier<bool> readsHeld_{false};
};

}  // namespace quorindal::test
