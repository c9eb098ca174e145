// The I/O thread's contract: nothing it runs throws out of it, and nobody waits for it to end.
#include "ssh/transport/ssh_io_thread.h"

#include "support/run_task.h"

#include <QCoroFuture>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Wraps the future in a task, the form runTask takes.
QCoro::Task<int> await(QFuture<int> future) { co_return co_await future; }

int runOn(SshIoThread& io, std::function<int()> job) { return runTask(await(io.run<int>(std::move(job))), 5s); }

TEST(SshIoThread, LettingGoWhileAJobIsStuckReturnsAtOnceAndTheThreadEndsAfterIt) {
  // The job and the test share ownership of the gate, so it outlives whichever finishes first.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
  };
  auto gate = std::make_shared<Gate>();
  std::shared_ptr<SshIoThread> io = SshIoThread::start();
  std::atomic<bool> ranAfter{false};
  io->post([gate] {
    std::unique_lock lock(gate->mutex);
    // The condition also covers a gate opened before the job gets here: the wait then returns at
    // once.
    gate->opened.wait(lock, [&] { return gate->open; });  // a libssh call that hangs
  });
  io->post([&ranAfter] { ranAfter = true; });

  const auto start = std::chrono::steady_clock::now();
  // This drops the test's reference while the job is still blocked; joining the thread here would
  // hang, since the gate opens only further down.
  io.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
  EXPECT_FALSE(SshIoThread::waitForAll(50ms));

  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  EXPECT_TRUE(SshIoThread::waitForAll(5s));
  EXPECT_TRUE(ranAfter);  // the jobs still queued ran before it ended
}

TEST(SshIoThread, AFailingPollerOrJobEndsOnlyItself) {
  std::shared_ptr<SshIoThread> io = SshIoThread::start();
  std::atomic<int> healthyTurns{0};
  std::atomic<int> failingTurns{0};
  // Written and later read only on the I/O thread, the reading through runOn, so it needs no lock.
  std::string failure;
  runOn(*io, [&] {
    io->addPoller(
        [&](std::vector<pollfd>&) {
          ++failingTurns;
          // The throw removes this poller after one turn, which is why its count stays at 1 while
          // the healthy one goes on.
          throw std::runtime_error("cannot resolve no-such-host.invalid");
          return false;
        },
        [&](const std::string& reason) { failure = reason; });
    io->addPoller([&](std::vector<pollfd>&) {
      ++healthyTurns;
      return false;
    });
    return 0;
  });
  io->post([] { throw std::runtime_error("a job that throws"); });
  for (int i = 0; i < 3; ++i) {
    io->wake();
    // Waiting for each result proves the thread survived the throwing job and keeps the three
    // wake-ups from merging into one turn.
    EXPECT_EQ(runOn(*io, [] { return 7; }), 7);
  }
  EXPECT_EQ(failingTurns, 1);
  EXPECT_GE(healthyTurns, 3);
  EXPECT_EQ(runOn(*io, [&] { return int(failure.size()); }),
            int(std::string("cannot resolve no-such-host.invalid").size()));
  // The pollers refer to this test's locals, so the thread must have ended before they go out of
  // scope.
  io.reset();
  EXPECT_TRUE(SshIoThread::waitForAll(5s));
}

}  // namespace
}  // namespace quorindal
