#pragma once

#include <QCoroTask>

namespace quorindal {

// Runs `task` on its own and drops whatever it throws: for writes whose failure must never
// change the caller (live records, log flushes). Nothing waits for the result.
inline QCoro::Task<void> ignoringFailure(QCoro::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    // Dropped on purpose: see above.
  }
}

}  // namespace quorindal
