#pragma once

// The one guard for coroutines and callbacks that may run after their owner went.
//
// A coroutine that waits (a server's reply, a timer, a closing transport) can resume after the
// object that started it was destroyed. Such an owner holds a `Lifetime`; each of its coroutines
// takes a `LifetimeGuard` before its first wait and asks it after every wait, before it touches
// the owner. A guard whose owner is gone makes the rest of the coroutine do nothing:
//
//   class HostsScreen : public QWidget {
//     QCoro::Task<void> remove(QString id) {
//       const LifetimeGuard guard = life_.guard();
//       QCoro::Task<void> removing = vault_.remove(id);  // a named task (docs/architecture.md)
//       co_await std::move(removing);
//       if (guard.gone()) co_return;  // the screen was closed meanwhile: touch nothing
//       list_->removeRow(id);
//     }
//     Lifetime life_;  // the last member, so that it ends before the others go
//   };
//
// An owner that acts on one request at a time (a connection attempt, a search as the user
// types) starts a new generation with `renew()`: guards of older generations are then `stale()`,
// so only the latest request acts on its answer.
//
// A destructor that does more than let members go (closes a transport, cancels waits) calls
// `end()` first: what it closes may resume a coroutine synchronously, and that coroutine must
// already find its owner gone. UI thread only.

#include <QtGlobal>

#include <memory>

namespace quorindal {

class LifetimeGuard {
 public:
  // A guard of nothing: always gone.
  LifetimeGuard() = default;

  // The owner was destroyed (or ended its lifetime).
  bool gone() const { return !state_ || !state_->alive; }
  // Gone, or the owner started a newer generation than this guard's.
  bool stale() const { return gone() || state_->generation != generation_; }
  quint64 generation() const { return generation_; }

 private:
  friend class Lifetime;
  struct State {
    bool alive = true;
    quint64 generation = 0;
  };
  LifetimeGuard(std::shared_ptr<const State> state, quint64 generation)
      : state_(std::move(state)), generation_(generation) {}

  std::shared_ptr<const State> state_;
  quint64 generation_ = 0;
};

class Lifetime {
 public:
  Lifetime() = default;
  ~Lifetime() { end(); }
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  // A guard of the current generation.
  LifetimeGuard guard() const { return {state_, state_->generation}; }
  // A guard of a given generation (one handed down to the steps of an earlier request).
  LifetimeGuard guardOf(quint64 generation) const { return {state_, generation}; }
  // Starts a new generation and returns its guard; every older guard is stale from now on.
  LifetimeGuard renew() {
    ++state_->generation;
    return guard();
  }
  quint64 generation() const { return state_->generation; }

  // Every guard reports its owner gone from now on; renew() still counts generations.
  void end() { state_->alive = false; }
  bool ended() const { return !state_->alive; }

 private:
  std::shared_ptr<LifetimeGuard::State> state_ = std::make_shared<LifetimeGuard::State>();
};

}  // namespace quorindal
