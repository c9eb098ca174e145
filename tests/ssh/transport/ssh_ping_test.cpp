// Keep-alive pings over a path that stops carrying the client's bytes: the ping waits for its
// answer without holding the connection's I/O thread, so the other channels keep working.
#include "support/ssh_through_fault_proxy.h"

#include "core/timeout_exception.h"
#include "ssh/transport/ssh_transport.h"
#include "support/run_task.h"

#include <QObject>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;
using SteadyClock = std::chrono::steady_clock;

std::chrono::milliseconds pingSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
}

// Where a started task's end is recorded, so the test can go on while it waits.
struct PingOutcome {
  bool ended = false;
  bool timedOut = false;
  std::optional<QString> failure;
};

QCoro::Task<void> recordPing(SshTransport& transport, std::chrono::milliseconds limit, PingOutcome& outcome) {
  try {
    QCoro::Task<void> pinging = transport.ping(limit);
    co_await std::move(pinging);
  } catch (const TimeoutException&) {
    outcome.timedOut = true;
  } catch (const std::exception& error) {
    outcome.failure = QString::fromUtf8(error.what());
  }
  outcome.ended = true;
}

class SshPingThroughStalledPath : public test::SshThroughFaultProxy {};

TEST_F(SshPingThroughStalledPath, AnOutstandingPingHoldsNoOtherChannelAndIsAnsweredOnceThePathMovesAgain) {
  const auto talking = runTask(transport_->openProcess("sleep 0.5; echo late"), 30s);
  QByteArray said;
  QObject::connect(talking.get(), &SshProcess::stdoutData, [&said](const QByteArray& block) { said += block; });

  proxy_.stallClient();
  const auto stalled = SteadyClock::now();
  PingOutcome outcome;
  QCoro::Task<void> pinging = recordPing(*transport_, 20s, outcome);
  waitUntil([] { return false; }, 200ms);
  ASSERT_FALSE(outcome.ended);

  // A ping that held the thread until its answer took every other job only after it.
  const auto asked = SteadyClock::now();
  const auto forward = runTask(transport_->openLocalForward("127.0.0.1", 0, "127.0.0.1", 9), 30s);
  EXPECT_LT(pingSince(asked), 1000ms);
  ASSERT_TRUE(waitUntil([&] { return said == "late\n"; }, 5s)) << said.toStdString();
  EXPECT_LT(pingSince(stalled), 3000ms);
  EXPECT_FALSE(outcome.ended);

  proxy_.pass();
  ASSERT_TRUE(waitUntil([&] { return outcome.ended; }, 10s));
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_FALSE(outcome.failure) << outcome.failure->toStdString();
  runTask(transport_->ping(5s), 10s);
}

TEST_F(SshPingThroughStalledPath, APingWithoutAnswerTimesOutAndALaterOneIsAnswered) {
  proxy_.stallClient();
  const auto start = SteadyClock::now();
  EXPECT_THROW(runTask(transport_->ping(300ms), 10s), TimeoutException);
  // Within its limit and the I/O thread's idle wait, not the session's.
  EXPECT_LT(pingSince(start), 2500ms);

  proxy_.pass();
  // The first request's late answer or a new one's: either is a round trip.
  runTask(transport_->ping(5s), 10s);
  runTask(transport_->ping(5s), 10s);
  EXPECT_EQ(runTask(transport_->exec("true", std::nullopt, 10s), 20s).exitCode, 0);
}

TEST_F(SshPingThroughStalledPath, ARemoteForwardAskedWhileAPingIsOutGetsItsOwnAnswer) {
  proxy_.stallClient();
  PingOutcome outcome;
  QCoro::Task<void> pinging = recordPing(*transport_, 20s, outcome);
  waitUntil([] { return false; }, 100ms);
  // libssh has one global request out at a time: the forward's request must not read the
  // ping's refusal as its own.
  QCoro::Task<std::shared_ptr<ForwardHandle>> opening = transport_->openRemoteForward("127.0.0.1", 0, "127.0.0.1", 9);
  waitUntil([] { return false; }, 200ms);
  proxy_.pass();
  const std::shared_ptr<ForwardHandle> forward = runTask(std::move(opening), 30s);
  ASSERT_TRUE(forward);
  EXPECT_GT(forward->boundPort(), 0);
  ASSERT_TRUE(waitUntil([&] { return outcome.ended; }, 10s));
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_FALSE(outcome.failure);
  runTask(forward->close(), 10s);
  runTask(transport_->ping(5s), 10s);
}

TEST_F(SshPingThroughStalledPath, APingOutWhenTheConnectionEndsFailsAsEnded) {
  proxy_.stallClient();
  PingOutcome outcome;
  QCoro::Task<void> pinging = recordPing(*transport_, 20s, outcome);
  waitUntil([] { return false; }, 100ms);
  proxy_.reset();
  ASSERT_TRUE(waitUntil([&] { return outcome.ended; }, 10s));
  EXPECT_FALSE(outcome.timedOut);
  EXPECT_TRUE(outcome.failure);
}

}  // namespace
}  // namespace quorindal
