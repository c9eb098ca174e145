#include "core/task_within.h"

#include <coroutine>
#include <exception>
#include <memory>

namespace quorindal {
namespace {

// Shared by the task's runner, the timer and the waiting coroutine; whichever of the first two
// comes first resumes the waiter, once.
struct Outcome {
  bool settled = false;
  bool inTime = false;
  std::exception_ptr error;  // what the task threw, when it ended in time
  std::coroutine_handle<> waiter;
  ScheduledCallHandle timer;

  void settle(bool completed, std::exception_ptr failure = nullptr) {
    if (settled) return;
    settled = true;
    inTime = completed;
    error = std::move(failure);
    if (timer) timer->cancel();
    if (std::coroutine_handle<> resume = std::exchange(waiter, {})) resume.resume();
  }
};

struct OutcomeAwaiter {
  std::shared_ptr<Outcome> outcome;
  bool await_ready() const noexcept { return outcome->settled; }
  void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
  bool await_resume() const {
    if (outcome->error) std::rethrow_exception(outcome->error);
    return outcome->inTime;
  }
};

// Owns the task until it ends; the outcome outlives a wait that gave up on it.
QCoro::Task<void> runToEnd(QCoro::Task<void> task, std::shared_ptr<Outcome> outcome) {
  std::exception_ptr failure;
  try {
    co_await std::move(task);
  } catch (...) {
    failure = std::current_exception();
  }
  outcome->settle(true, std::move(failure));
}

}  // namespace

QCoro::Task<bool> completesWithin(Clock& clock, QCoro::Task<void> task, std::chrono::milliseconds limit) {
  auto outcome = std::make_shared<Outcome>();
  runToEnd(std::move(task), outcome);
  if (!outcome->settled) {
    std::weak_ptr<Outcome> weak = outcome;
    outcome->timer = clock.schedule(limit, [weak] {
      if (const std::shared_ptr<Outcome> pending = weak.lock()) pending->settle(false);
    });
  }
  OutcomeAwaiter settled{outcome};
  co_return co_await settled;
}

}  // namespace quorindal
