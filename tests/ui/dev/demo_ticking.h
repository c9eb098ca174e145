#pragma once

// Runs a demo fake's task whose pauses end only as the manual clock moves.

#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QCoroTask>

namespace quorindal::demo {

template <class T>
T ticking(test::ManualClock& clock, QCoro::Task<T> task) {
  using namespace std::chrono_literals;
  return test::runTaskTicking(std::move(task), [&] { clock.advance(50ms); });
}

}  // namespace quorindal::demo
