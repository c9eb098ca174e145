#pragma once

#include "core/notifier.h"

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>

namespace quorindal {

// One run of an asynchronous job at a time: a call while a run is under way waits for that
// run (and sees its failure) instead of starting another; a call after it ends starts anew.
class SingleFlight {
 public:
  using Job = std::function<QCoro::Task<void>()>;

  SingleFlight();
  QCoro::Task<void> run(Job job);
  bool running() const;

 private:
  struct Run {
    Notifier<bool> done{false};
    std::exception_ptr error;
  };
  struct Slot {
    std::shared_ptr<Run> current;
  };
  static QCoro::Task<void> drive(Job job, std::shared_ptr<Run> run, std::shared_ptr<Slot> slot);

  // Shared with the run under way, which may outlive this object.
  std::shared_ptr<Slot> slot_;
};

}  // namespace quorindal
