#include "support/fake_keychain.h"

#include "core/signal_or_gone.h"

namespace quorindal::test {

void FakeKeychain::count(Op op) {
  ++calls_[op];
  if (failures_.contains(op)) throw KeychainException(failures_.value(op), QStringLiteral("fake keychain failure"));
}

QCoro::Task<std::optional<QString>> FakeKeychain::read(QString key) {
  count(Op::read);
  while (readsHeld_.value()) {
    QCoro::Task<bool> waiting = signalOrGone(&readsHeld_, &NotifierSignals::changed);
    if (!co_await std::move(waiting)) co_return std::nullopt;
  }
  if (!entries_.contains(key)) co_return std::nullopt;
  co_return entries_.value(key);
}

QCoro::Task<void> FakeKeychain::write(QString key, QString value) {
  count(Op::write);
  entries_.insert(key, value);
  co_return;
}

QCoro::Task<void> FakeKeychain::remove(QString key) {
  count(Op::remove);
  entries_.remove(key);
  co_return;
}

QCoro::Task<bool> FakeKeychain::containsKey(QString key) {
  count(Op::containsKey);
  co_return entries_.contains(key);
}

void FakeKeychain::failOn(Op op, QString code) { failures_.insert(op, std::move(code)); }

void FakeKeychain::clearFailures() { failures_.clear(); }

void FakeKeychain::failAll(QString code) {
  for (Op op : {Op::read, Op::write, Op::remove, Op::containsKey}) failures_.insert(op, code);
}

}  // namespace quorindal::test
