#pragma once

#include "core/clock.h"

#include <QCoroTask>

#include <chrono>
#include <functional>

namespace quorindal {

// Starts `start()` and waits for it at most `limit` on `clock`. True when it finished in
// time; false when the limit passed first, in which case the work goes on detached and its
// late end (or failure) is ignored. Rethrows what a task that finished in time threw.
QCoro::Task<bool> finishesWithin(Clock& clock, std::function<QCoro::Task<void>()> start,
                                 std::chrono::milliseconds limit);

}  // namespace quorindal
