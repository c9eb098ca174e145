#pragma once

#include "core/clock.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace quorindal {

// Waits for `task` at most `limit` on `clock`: true when it ended in time (its errors are
// swallowed), false when the limit passed first; the task then goes on by itself.
// Closes `object` (whose close() is a task) and keeps it alive until that is done; errors
// are dropped.
template <class T>
QCoro::Task<void> closeQuietly(std::shared_ptr<T> object) {
  try {
    QCoro::Task<void> closing = object->close();
    co_await std::move(closing);
  } catch (...) {
  }
}

QCoro::Task<bool> completesWithin(Clock& clock, QCoro::Task<void> task, std::chrono::milliseconds limit);

}  // namespace quorindal
