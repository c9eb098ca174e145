#include "core/clock.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

#include <QThread>

#include <vector>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using quorindal::test::ManualClock;
using quorindal::test::runTask;

TEST(ManualClock, FiresDueCallsInTimeOrderAndSkipsCancelled) {
  ManualClock clock;
  const QDateTime start = clock.now();
  std::vector<int> fired;
  clock.schedule(300ms, [&] { fired.push_back(3); });
  clock.schedule(100ms, [&] {
    fired.push_back(1);
    clock.schedule(50ms, [&] { fired.push_back(2); });  // due inside the same advance
  });
  auto cancelled = clock.schedule(200ms, [&] { fired.push_back(99); });
  cancelled->cancel();

  clock.advance(250ms);
  EXPECT_EQ(fired, (std::vector<int>{1, 2}));
  EXPECT_EQ(clock.now(), start.addMSecs(250));
  clock.advance(50ms);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(clock.pendingCalls(), 0);
}

namespace {
QCoro::Task<int> sleepThenAnswer(quorindal::Clock& clock) {
  co_await quorindal::sleepFor(clock, 20ms);
  co_return 42;
}
QCoro::Task<void> throwAfterSleep(quorindal::Clock& clock) {
  co_await quorindal::sleepFor(clock, 1ms);
  throw std::runtime_error("boom");
}
}  // namespace

TEST(RunTask, ReturnsResultRethrowsAndTimesOut) {
  EXPECT_EQ(runTask(sleepThenAnswer(quorindal::Clock::system())), 42);
  EXPECT_THROW(runTask(throwAfterSleep(quorindal::Clock::system())), std::runtime_error);

  ManualClock stopped;  // never advanced: the sleep cannot end
  EXPECT_THROW(runTask(sleepThenAnswer(stopped), 50ms), quorindal::test::TaskTimedOut);
  stopped.advance(20ms);  // the task given up on ends late, and nothing is left suspended
}

namespace {
// Cancels its call when it goes with its thread, as a terminal's output worker does.
class CancellingCallHolder : public QObject {
 public:
  ~CancellingCallHolder() override {
    if (call) call->cancel();
  }
  quorindal::ScheduledCallHandle call;
};
}  // namespace

// LeakSanitizer sees the fault: a timer cancelled while its thread finishes stayed allocated.
TEST(SystemClock, ACallCancelledAsItsThreadEndsLeavesNoTimerBehind) {
  QThread thread;
  auto* holder = new CancellingCallHolder;
  holder->moveToThread(&thread);
  QObject::connect(&thread, &QThread::finished, holder, &QObject::deleteLater);
  thread.start();
  bool fired = false;
  QMetaObject::invokeMethod(
      holder, [holder, &fired] { holder->call = quorindal::Clock::system().schedule(1h, [&fired] { fired = true; }); },
      Qt::BlockingQueuedConnection);
  thread.quit();
  ASSERT_TRUE(thread.wait(5000));
  EXPECT_FALSE(fired);
}
