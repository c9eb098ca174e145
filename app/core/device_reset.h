#pragma once

// What signing out or wiping this device runs: an ordered list of steps (stop remote access,
// take this computer offline, revoke links, close sessions, and on a wipe clear what this device
// keeps). Every step runs, each within a time limit: one that fails or hangs is reported on
// standard error and the next one runs, so a wipe always clears the device's data.

#include "core/clock.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

namespace quorindal {

struct DeviceResetStep {
  QString name;  // for the report: "close_sessions", "clear_connection_log" …
  std::function<QCoro::Task<void>()> run;
  bool onlyWhenWiping = false;
};

class DeviceReset {
 public:
  static constexpr std::chrono::milliseconds kDefaultStepLimit{15000};

  explicit DeviceReset(Clock& clock, std::chrono::milliseconds stepLimit = kDefaultStepLimit)
      : clock_(clock), stepLimit_(stepLimit) {}

  void add(DeviceResetStep step) { steps_.append(std::move(step)); }
  QStringList stepNames() const;

  // Runs the steps in order; returns the names of those that failed or ran out of time.
  QCoro::Task<QStringList> run(bool wipe);

 private:
  Clock& clock_;
  std::chrono::milliseconds stepLimit_;
  QList<DeviceResetStep> steps_;
};

}  // namespace quorindal
