#include "core/task_within.h"

#include <coroutine>
#include <memory>

namespace quorindal {
namespace {

// Shared by the task's runner, the timer and the waiting coroutine; whichever of the first two
// comes first resumes the waiter, once.
struct Outcome {
  bool finished = false;
  bool inTime = false;
  std::coroutine_handle<> waiter;
  ScheduledCallHandle timer;

  void settle(bool completed) {
    if (finished) return;
    finished = true;
    inTime = completed;
    if (timer) timer->cancel();
    if (std::coroutine_handle<> resume = std::exchange(waiter, {})) resume.resume();
  }
};

struct OutcomeAwaiter {
  std::shared_ptr<Outcome> outcome;
  bool await_ready() const noexcept { return outcome->finished; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
  bool await_resume() const noexcept { return outcome->inTime; }
};

QCoro::Task<void> runToEnd(QCoro::Task<void> task, std::shared_ptr<Outcome> outcome) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
  outcome->settle(true);
}

}  // namespace

QCoro::Task<bool> completesWithin(Clock& clock, QCoro::Task<void> task, std::chrono::milliseconds limit) {
  auto outcome = std::make_shared<Outcome>();
  runToEnd(std::move(task), outcome);
  if (!outcome->finished) {
    std::weak_ptr<Outcome> weak = outcome;
    outcome->timer = clock.schedule(limit, [weak] {
      if (const std::shared_ptr<Outcome> pending = weak.lock()) pending->settle(false);
    });
  }
  OutcomeAwaiter settled{outcome};
  co_return co_await settled;
}

}  // namespace quorindal
