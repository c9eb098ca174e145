#pragma once

#include "core/clock.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>

#include <chrono>
#include <memory>
#include <optional>

namespace quorindal {

// Waits for `task` at most `limit` on `clock`. True when it ended in time, rethrowing what it
// threw; false when the limit passed first: the task then goes on by itself and its late end or
// failure is ignored. Callers that do not care about a failure pass ignoringFailure(task).
QCoro::Task<bool> completesWithin(Clock& clock, QCoro::Task<void> task, std::chrono::milliseconds limit);

namespace task_within_detail {
// Waits without reading a result, which a cancelled future does not have.
template <class T>
QCoro::Task<void> finished(QFuture<T> future) {
  QFuture<void> ended(future);
  co_await ended;
}
}  // namespace task_within_detail

// The same for work running elsewhere (an I/O thread): its result, or none when the limit passed
// first or the work ended without one (its promise went unfulfilled, as when the thread that
// held it ended). Rethrows what the future holds.
template <class T>
QCoro::Task<std::optional<T>> completesWithin(Clock& clock, QFuture<T> future, std::chrono::milliseconds limit) {
  QCoro::Task<void> waiting = task_within_detail::finished(future);
  QCoro::Task<bool> bounded = completesWithin(clock, std::move(waiting), limit);
  const bool inTime = co_await std::move(bounded);
  if (!inTime || future.resultCount() == 0) co_return std::nullopt;
  co_return future.result();
}

// Closes `object` (whose close() is a task) and keeps it alive until that is done; errors
// are dropped.
template <class T>
QCoro::Task<void> closeQuietly(std::shared_ptr<T> object) {
  try {
    QCoro::Task<void> closing = object->close();
    co_await std::move(closing);
  } catch (...) {
    // Dropped on purpose: the object is let go either way.
  }
}

}  // namespace quorindal
