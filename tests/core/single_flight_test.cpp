#include "core/single_flight.h"

#include "support/manual_clock.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;
using test::runTask;

// A job that waits for the clock, counts its runs and fails when told to.
struct Job {
  ManualClock& clock;
  int runs = 0;
  bool fail = false;

  QCoro::Task<void> operator()() {
    ++runs;
    const bool failing = fail;
    co_await sleepFor(clock, 1s);
    if (failing) throw std::runtime_error("refresh failed");
  }
};

TEST(SingleFlight, CallersDuringARunShareItAndItsOutcome) {
  ManualClock clock;
  Job job{clock};
  SingleFlight flight;
  auto run = [&] { return flight.run([&] { return job(); }); };

  for (const bool failing : {false, true}) {
    SCOPED_TRACE(failing ? "failing run" : "succeeding run");
    job.runs = 0;
    job.fail = failing;
    int finished = 0;
    int failed = 0;
    auto caller = [&]() -> QCoro::Task<void> {
      try {
        auto waiting = run();
        co_await std::move(waiting);
        ++finished;
      } catch (const std::runtime_error&) {
        ++failed;
      }
    };
    auto first = caller();
    auto second = caller();
    EXPECT_TRUE(flight.running());
    EXPECT_EQ(job.runs, 1);
    EXPECT_EQ(finished + failed, 0);
    clock.advance(1s);
    EXPECT_TRUE(test::waitUntil([&] { return (failing ? failed : finished) == 2; }, 1s));
    EXPECT_EQ(finished + failed, 2);
    EXPECT_FALSE(flight.running());
  }

  // After a run ends, the next call starts a new one.
  job.fail = false;
  auto third = run();
  EXPECT_EQ(job.runs, 2);
  clock.advance(1s);
  runTask(std::move(third));
}

}  // namespace
}  // namespace quorindal
