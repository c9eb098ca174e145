#pragma once

// Rebuilds a link status text every second while a retry is pending, so "retrying in 4 s"
// counts down. It ticks only while the status is retrying with a retry time and not waiting for
// the network; the timer belongs to this object and ends with it.

#include "core/clock.h"
#include "core/lifetime.h"
#include "core/timestamp.h"
#include "ssh/session/link_status.h"

#include <QObject>

#include <functional>

namespace quorindal {

class LinkCountdown : public QObject {
  Q_OBJECT

 public:
  // `show` is called with the status and the current time at once and at every tick.
  using Show = std::function<void(const LinkStatus& status, Timestamp now)>;

  LinkCountdown(Clock& clock, Show show, QObject* parent = nullptr);
  ~LinkCountdown() override;

  // Shows `status` now and ticks for it as long as it should.
  void setStatus(const LinkStatus& status);
  const LinkStatus& status() const { return status_; }
  bool isTicking() const { return timer_ != nullptr; }

  static bool shouldTick(const LinkStatus& status);

 private:
  void show();
  void schedule();
  void stop();

  Clock& clock_;
  Show show_;
  LinkStatus status_;
  ScheduledCallHandle timer_;
  Lifetime life_;  // ended first by the destructor
};

}  // namespace quorindal
