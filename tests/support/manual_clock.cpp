#include "support/manual_clock.h"

#include <utility>

namespace quorindal::test {

// As the system clock's timer does, a call that fired or was cancelled lets go of what it
// captured: a holder of the handle (a race keeping its timer) would otherwise keep the call, and
// the call its holder, for good.
struct ManualClock::Entry : ScheduledCall {
  std::function<void()> call;
  bool active = true;
  void cancel() override {
    active = false;
    call = nullptr;
  }
  bool isActive() const override { return active; }
};

ManualClock::ManualClock(QDateTime start) : now_(start.toUTC()) {}

// Calls that never fired go with the clock, though a holder may keep their handles.
ManualClock::~ManualClock() {
  for (auto& [due, entry] : queue_) entry->cancel();
}

ScheduledCallHandle ManualClock::schedule(std::chrono::milliseconds delay, std::function<void()> call) {
  auto entry = std::make_shared<Entry>();
  entry->call = std::move(call);
  queue_.emplace(std::make_pair(elapsed_ + std::max(delay, std::chrono::milliseconds(0)), nextSequence_++), entry);
  return entry;
}

void ManualClock::advance(std::chrono::milliseconds by) {
  const auto target = elapsed_ + by;
  while (!queue_.empty() && queue_.begin()->first.first <= target) {
    auto node = queue_.extract(queue_.begin());
    now_ = now_.addMSecs((node.key().first - elapsed_).count());
    elapsed_ = node.key().first;
    if (node.mapped()->active) {
      node.mapped()->active = false;
      // Taken out first: the call may cancel its own handle while it runs.
      const std::function<void()> call = std::exchange(node.mapped()->call, nullptr);
      call();
    }
  }
  now_ = now_.addMSecs((target - elapsed_).count());
  elapsed_ = target;
}

void ManualClock::set(QDateTime to) { now_ = to.toUTC(); }

int ManualClock::pendingCalls() const {
  int count = 0;
  for (const auto& [key, entry] : queue_) count += entry->active ? 1 : 0;
  return count;
}

}  // namespace quorindal::test
