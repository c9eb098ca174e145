#pragma once

#include "support/sanitizer_slowdown.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quorindal::test {

struct TaskTimedOut : std::runtime_error {
  TaskTimedOut() : std::runtime_error("task did not finish within its time limit") {}
};

namespace detail {

template <typename T>
struct TaskState {
  QEventLoop loop;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
  std::exception_ptr error;
  bool done = false;
};

// Takes everything by value: the state outlives a timed-out wait, so a late resume is harmless.
template <typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<TaskState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      state->result = true;
    } else {
      state->result.emplace(co_await std::move(task));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
  state->loop.quit();
}

}  // namespace detail

// Runs a task to completion on a local Qt event loop. Rethrows what the task threw;
// throws TaskTimedOut when it has not finished within `limit`. The default guards against a
// hang, so the sanitizer build gets its slowdown: a vault's key derivation under load would
// otherwise be given up, and its late end reach a fixture already gone.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10 * kSanitizerSlowdown)) {
  auto state = std::make_shared<detail::TaskState<T>>();
  auto driver = std::make_shared<QCoro::Task<void>>(detail::drive<T>(std::move(task), state));
  if (!state->done) {
    // Gone with the wait: a timer left pending would hold the state until the limit.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &state->loop, &QEventLoop::quit);
    deadline.start(limit);
    state->loop.exec();
  }
  if (!state->done) {
    // Leave the driver running detached; it holds the state it writes to.
    throw TaskTimedOut();
  }
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->result);
}

// Runs a task whose waits end only when the test moves time: between turns of the event loop
// it calls `tick` (say, advancing a ManualClock), at most `maxTicks` times. Rethrows what the
// task threw; throws TaskTimedOut when it is still running after the last tick.
template <typename T>
T runTaskTicking(QCoro::Task<T> task, const std::function<void()>& tick, int maxTicks = 1000) {
  auto state = std::make_shared<detail::TaskState<T>>();
  auto driver = std::make_shared<QCoro::Task<void>>(detail::drive<T>(std::move(task), state));
  for (int ticks = 0; !state->done && ticks < maxTicks; ++ticks) {
    QCoreApplication::processEvents();
    if (state->done) break;
    tick();
  }
  QCoreApplication::processEvents();
  if (!state->done) throw TaskTimedOut();
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->result);
}

// Spins the event loop until `condition` holds or `limit` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace quorindal::test
