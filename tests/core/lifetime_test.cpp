/*
 * Exercises guards that let a coroutine find out, after a wait, whether its owner still exists and
 * whether its request is still the newest. Loader takes a guard before it suspends and asks it
 * before touching its own members again. A manual clock decides when each wait ends, so the tests
 * can destroy the owner or start a second request in between.
 */
#include "core/lifetime.h"

#include "support/manual_clock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// An owner whose coroutine waits on a timer and then writes into the owner.
class Loader {
 public:
  explicit Loader(Clock& clock) : clock_(clock) {}

  QCoro::Task<void> load(int* resumed) {
    // Taken before the wait and kept in the coroutine frame, so it can still be asked once this
    // object is destroyed.
    const LifetimeGuard guard = life_.guard();
    SleepAwaiter waiting = sleepFor(clock_, 100ms);
    co_await waiting;
    // The counter belongs to the caller, so it may be written before the guard is asked.
    ++*resumed;
    if (guard.gone()) co_return;
    rows_->push_back(1);  // freed memory if the owner went
  }

  // Latest-wins: a newer search makes the older one drop its answer.
  QCoro::Task<void> search(int query) {
    // Renewing turns the guards of earlier searches stale although the owner lives on.
    const LifetimeGuard guard = life_.renew();
    SleepAwaiter waiting = sleepFor(clock_, 100ms);
    co_await waiting;
    // A guard is stale after its lifetime ended too, so this one check covers both cases.
    if (guard.stale()) co_return;
    shown_ = query;
  }

  int rows() const { return int(rows_->size()); }
  int shown() const { return shown_; }

 private:
  Clock& clock_;
  std::unique_ptr<std::vector<int>> rows_ = std::make_unique<std::vector<int>>();
  int shown_ = 0;
  Lifetime life_;
};

TEST(Lifetime, ACoroutineWhoseOwnerWentWhileItWaitedResumesIntoNothing) {
  test::ManualClock clock;
  int resumed = 0;
  auto loader = std::make_unique<Loader>(clock);
  loader->load(&resumed);
  auto kept = std::make_unique<Loader>(clock);
  kept->load(&resumed);

  loader.reset();  // while its coroutine waits
  clock.advance(100ms);

  EXPECT_EQ(resumed, 2) << "both coroutines ran on after their wait";
  EXPECT_EQ(kept->rows(), 1) << "the owner that stayed got its row";
}

TEST(Lifetime, ARenewedGenerationMakesOlderRequestsStale) {
  test::ManualClock clock;
  Loader loader(clock);
  loader.search(1);
  clock.advance(50ms);
  loader.search(2);
  // The first search began at 0 ms and is due at 100; the second began at 50 and is due at 150.
  clock.advance(50ms);  // the first answer arrives, stale
  EXPECT_EQ(loader.shown(), 0);
  clock.advance(50ms);
  EXPECT_EQ(loader.shown(), 2);
}

TEST(Lifetime, GuardsAnswerForTheirGeneration) {
  Lifetime life;
  const LifetimeGuard first = life.guard();
  const LifetimeGuard renewed = life.renew();
  const LifetimeGuard ofFirst = life.guardOf(first.generation());
  struct Case {
    const char* name;
    const LifetimeGuard& guard;
    bool gone;
    bool stale;
  };
  const Case alive[] = {
      {"the current generation", renewed, false, false},
      {"an older generation", first, false, true},
      {"a guard made for an older generation", ofFirst, false, true},
  };
  for (const Case& c : alive) {
    EXPECT_EQ(c.guard.gone(), c.gone) << c.name;
    EXPECT_EQ(c.guard.stale(), c.stale) << c.name;
  }
  life.end();
  EXPECT_TRUE(renewed.gone());
  EXPECT_TRUE(renewed.stale());
  EXPECT_TRUE(LifetimeGuard().gone()) << "a guard of nothing";
}

}  // namespace
}  // namespace quorindal
