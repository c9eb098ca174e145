#pragma once

#include "core/clock.h"

#include <map>

namespace quorindal::test {

// A clock that only moves when the test says so. Scheduled calls fire, in time order,
// during advance(); a call scheduled while advancing fires in the same advance when due.
class ManualClock : public Clock {
 public:
  explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  QDateTime now() const override { return now_; }
  ScheduledCallHandle schedule(std::chrono::milliseconds delay, std::function<void()> call) override;

  void advance(std::chrono::milliseconds by);
  void set(QDateTime to);  // moves wall time without firing timers (a clock jump)
  int pendingCalls() const;

 private:
  struct Entry;
  QDateTime now_;
  std::chrono::milliseconds elapsed_{0};
  std::multimap<std::pair<std::chrono::milliseconds, quint64>, std::shared_ptr<Entry>> queue_;
  quint64 nextSequence_ = 0;
};

}  // namespace quorindal::test
