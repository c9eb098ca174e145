#include "core/single_flight.h"

#include <QCoroSignal>

namespace quorindal {

SingleFlight::SingleFlight() : slot_(std::make_shared<Slot>()) {}

bool SingleFlight::running() const { return slot_->current != nullptr; }

QCoro::Task<void> SingleFlight::run(Job job) {
  std::shared_ptr<Run> run = slot_->current;
  if (!run) {
    run = std::make_shared<Run>();
    slot_->current = run;
    drive(std::move(job), run, slot_);  // runs on by itself; everyone waits on `done`
  }
  if (!run->done.value()) co_await qCoro(&run->done, &NotifierSignals::changed);
  if (run->error) std::rethrow_exception(run->error);
}

QCoro::Task<void> SingleFlight::drive(Job job, std::shared_ptr<Run> run, std::shared_ptr<Slot> slot) {
  try {
    auto running = job();
    co_await std::move(running);
  } catch (...) {
    run->error = std::current_exception();
  }
  // Cleared before the waiters wake, so one that calls again starts a new run.
  if (slot->current == run) slot->current.reset();
  run->done.set(true);
}

}  // namespace quorindal
