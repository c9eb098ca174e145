#pragma once

// The step a record editor's save ends with, once its fields passed their checks: the editor is
// busy while the record is stored; then it holds the stored record, so a further save replaces it
// rather than storing a second copy, and is no longer dirty.

#include "core/lifetime.h"
#include "core/notifier.h"

#include <QCoroTask>

#include <exception>
#include <functional>

namespace quorindal {

// `State` has `busy`, `dirty` and `stored`. True once stored. A failing store leaves the fields
// and the dirty flag as they were, for another try. An editor gone meanwhile is left alone:
// `state` and `store` are read only before the store starts, or while `life` says they are there.
template <typename State, typename Item>
QCoro::Task<bool> storeAndHold(Notifier<State>& state, const Lifetime& life,
                               const std::function<QCoro::Task<void>(Item)>& store, Item item) {
  const LifetimeGuard guard = life.guard();
  state.update([](State& s) { s.busy = true; });
  bool stored = false;
  try {
    QCoro::Task<void> storing = store(item);
    co_await std::move(storing);
    stored = true;
  } catch (const std::exception&) {
    // The vault's failure is not this editor's to report: the fields stay for another try.
  }
  if (guard.gone()) co_return stored;
  state.update([&](State& s) {
    s.busy = false;
    if (!stored) return;
    s.stored = item;
    s.dirty = false;
  });
  co_return stored;
}

}  // namespace quorindal
