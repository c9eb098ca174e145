#include "core/bounded_task.h"

#include "core/notifier.h"

#include <QCoroSignal>

#include <exception>
#include <memory>

namespace quorindal {
namespace {

struct RaceState {
  NotifierSignals settled;  // the task ended, or the limit passed
  bool finished = false;
  std::exception_ptr error;
};

// Owns the task until it ends; the shared state outlives a wait that gave up on it.
QCoro::Task<void> drive(QCoro::Task<void> task, std::shared_ptr<RaceState> state) {
  try {
    co_await std::move(task);
  } catch (...) {
    state->error = std::current_exception();
  }
  state->finished = true;
  Q_EMIT state->settled.changed();
}

}  // namespace

QCoro::Task<bool> finishesWithin(Clock& clock, std::function<QCoro::Task<void>()> start,
                                 std::chrono::milliseconds limit) {
  auto state = std::make_shared<RaceState>();
  QCoro::Task<void> work = start();
  drive(std::move(work), state);  // not awaited: it may outlive this wait
  if (!state->finished) {
    const ScheduledCallHandle timer = clock.schedule(limit, [state] { Q_EMIT state->settled.changed(); });
    co_await qCoro(&state->settled, &NotifierSignals::changed);
    timer->cancel();
  }
  if (!state->finished) co_return false;
  if (state->error) std::rethrow_exception(state->error);
  co_return true;
}

}  // namespace quorindal
