#pragma once

// The time that relative times ("3 min ago") are read against: the state's clock, read again
// once a minute. The views that show one follow it, so that two of them never give two ages to
// the same moment, and none goes stale while nothing else of theirs changes.

#include "core/clock.h"
#include "core/notifier.h"
#include "core/timestamp.h"
#include "ui/app/provider_container.h"

namespace quorindal {

class WallMinute : public Notifier<Timestamp> {
 public:
  explicit WallMinute(Clock& clock);
  ~WallMinute() override;
  WallMinute(const WallMinute&) = delete;
  WallMinute& operator=(const WallMinute&) = delete;

 private:
  void tick();

  Clock& clock_;
  ScheduledCallHandle next_;
};

extern const Provider<WallMinute> wallMinuteProvider;

}  // namespace quorindal
