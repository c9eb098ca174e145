#include "core/task_within.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <gtest/gtest.h>

#include <stdexcept>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// Work that takes `duration` on the clock, then fails or not.
QCoro::Task<void> work(Clock& clock, std::chrono::milliseconds duration, bool fails, bool* ended) {
  if (duration > 0ms) co_await sleepFor(clock, duration);
  *ended = true;
  if (fails) throw std::runtime_error("broken");
}

TEST(CompletesWithinTest, TellsWhetherTheWorkEndedInTimeAndPassesOnItsFailure) {
  const struct {
    const char* what;
    std::chrono::milliseconds duration;
    bool fails;
    const char* outcome;  // "in time", "late" or "threw"
  } cases[] = {
      {"ends at once", 0ms, false, "in time"},         {"ends before the limit", 900ms, false, "in time"},
      {"fails at once", 0ms, true, "threw"},           {"fails before the limit", 900ms, true, "threw"},
      {"ends after the limit", 1500ms, false, "late"}, {"fails after the limit: ignored", 1500ms, true, "late"},
  };
  for (const auto& c : cases) {
    test::ManualClock clock;
    bool ended = false;
    QCoro::Task<void> task = work(clock, c.duration, c.fails, &ended);
    QCoro::Task<bool> bounded = completesWithin(clock, std::move(task), 1s);
    std::string outcome;
    try {
      outcome = test::runTaskTicking(std::move(bounded), [&] { clock.advance(100ms); }) ? "in time" : "late";
    } catch (const std::runtime_error&) {
      outcome = "threw";
    }
    EXPECT_EQ(outcome, c.outcome) << c.what;
    // Work given up on goes on by itself.
    clock.advance(2s);
    EXPECT_TRUE(ended) << c.what;
  }
}

TEST(CompletesWithinTest, AFutureGivesItsResultNoneWhenLateOrItsFailure) {
  test::ManualClock clock;
  QPromise<int> done;
  done.start();
  done.addResult(7);
  done.finish();
  EXPECT_EQ(test::runTask(completesWithin(clock, done.future(), 1s)), 7);

  QPromise<int> never;
  never.start();
  QCoro::Task<std::optional<int>> waiting = completesWithin(clock, never.future(), 1s);
  EXPECT_EQ(test::runTaskTicking(std::move(waiting), [&] { clock.advance(250ms); }), std::nullopt);

  QPromise<int> failing;
  failing.start();
  QCoro::Task<std::optional<int>> failed = completesWithin(clock, failing.future(), 1s);
  failing.setException(std::make_exception_ptr(QUnhandledException()));
  failing.finish();
  EXPECT_THROW(test::runTask(std::move(failed)), QUnhandledException);

  // Ended without a result, in time or after the limit: nothing is read from it.
  QFuture<int> unfulfilled;
  {
    QPromise<int> dropped;
    dropped.start();
    unfulfilled = dropped.future();
  }
  EXPECT_EQ(test::runTask(completesWithin(clock, unfulfilled, 1s)), std::nullopt);
  never.finish();
  QCoreApplication::processEvents();  // the wait given up on ends now
}

}  // namespace
}  // namespace quorindal
