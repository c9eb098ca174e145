#include "ssh/session/keep_alive.h"
#include "core/timeout_exception.h"
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <QList>

#include <optional>
#include <stdexcept>

namespace quorindal {
namespace {

using namespace std::chrono_literals;
using test::ManualClock;

// How the far end treats one ping.
struct Reply {
  enum Kind { answer, fail, silent } kind = answer;
  std::chrono::milliseconds after = 100ms;
};

QCoro::Task<void> pingReply(Clock& clock, Reply reply, std::chrono::milliseconds limit) {
  if (reply.kind == Reply::silent) {
    // As the transport does: no answer, so the limit runs out.
    co_await sleepFor(clock, limit);
    throw TimeoutException();
  }
  co_await sleepFor(clock, reply.after);
  if (reply.kind == Reply::fail) throw std::runtime_error("channel closed");
}

// A far end that answers its pings with `replies` in turn, again and again, recording the limits.
class FakeFarEnd {
 public:
  FakeFarEnd(ManualClock& clock, QList<Reply> replies) : clock_(clock), replies_(std::move(replies)) {}

  KeepAlive::Ping ping() {
    return [this](std::chrono::milliseconds limit) {
      limits.append(limit);
      const Reply reply = replies_[(limits.size() - 1) % replies_.size()];
      return pingReply(clock_, reply, limit);
    };
  }
  KeepAlive::OnDead onDead() {
    return [this](QString reason) {
      deaths.append(reason);
      diedAt = clock_.now();
    };
  }

  QList<std::chrono::milliseconds> limits;
  QStringList deaths;
  std::optional<QDateTime> diedAt;

 private:
  ManualClock& clock_;
  QList<Reply> replies_;
};

class KeepAliveTest : public ::testing::Test {
 protected:
  // Pings still out end (ignored) while their clock is still here, so none stays suspended.
  void TearDown() override {
    keepAlive.stop();
    clock.advance(5min);
  }

  ManualClock clock;
  KeepAlive keepAlive{clock};
};

struct LinkCase {
  const char* name;
  QList<Reply> replies;
  std::optional<std::chrono::milliseconds> deadAt;  // since start(); none: still alive at 5 min
  int pingsIn5Min = 0;                              // for a link that stays alive
};

TEST_F(KeepAliveTest, DeclaresTheLinkDeadAfterTwoMissedPingsAndOnlyThen) {
  const LinkCase cases[] = {
      {"answering", {{Reply::answer, 100ms}}, std::nullopt, 30},
      // The first ping goes at 10 s and is still out at 20 s and 30 s: dead 20 s after it was
      // sent, before its own 30 s limit.
      {"silent", {{Reply::silent}}, 30s},
      {"failing at once", {{Reply::fail, 50ms}}, 20050ms},
      // Answered 15 s after it was sent: one miss counted at 20 s, then forgiven.
      // No ping goes while one is out.
      {"late answers", {{Reply::answer, 15s}, {Reply::answer, 100ms}}, std::nullopt, 20},
      {"failures between answers", {{Reply::fail, 50ms}, {Reply::answer, 50ms}}, std::nullopt, 30},
      {"silent after two answers", {{Reply::answer, 100ms}, {Reply::answer, 100ms}, {Reply::silent}}, 50s},
      // A miss at the tick, then the ping itself fails: the second miss.
      {"slow failure", {{Reply::fail, 12s}}, 22s},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock caseClock;
    const QDateTime start = caseClock.now();
    KeepAlive alive(caseClock);
    FakeFarEnd end(caseClock, c.replies);
    alive.start(end.ping(), end.onDead());
    caseClock.advance(5min);
    const auto diedAt =
        end.diedAt ? std::optional(std::chrono::milliseconds(start.msecsTo(*end.diedAt))) : std::nullopt;
    EXPECT_EQ(diedAt, c.deadAt);
    EXPECT_EQ(end.deaths.size(), c.deadAt ? 1 : 0);
    if (c.deadAt) {
      EXPECT_EQ(end.deaths.value(0), "timeout");
      EXPECT_FALSE(alive.running());
      // A dead link sends nothing more.
      const auto sent = end.limits.size();
      caseClock.advance(1min);
      EXPECT_EQ(end.limits.size(), sent);
    } else {
      EXPECT_TRUE(alive.running());
      EXPECT_EQ(end.limits.size(), c.pingsIn5Min);
    }
    for (const auto limit : end.limits) EXPECT_EQ(limit, 30s);
    alive.stop();
    caseClock.advance(1min);  // what is still out ends before the case's clock goes
  }
}

TEST_F(KeepAliveTest, ALateAnswerClearsTheMissCountedAtTheTick) {
  FakeFarEnd end(clock, {{Reply::answer, 15s}, {Reply::answer, 100ms}});
  keepAlive.start(end.ping(), end.onDead());
  clock.advance(10s);
  EXPECT_TRUE(keepAlive.pingInFlight());
  clock.advance(10s);
  EXPECT_EQ(keepAlive.missedPings(), 1);
  clock.advance(5s);
  EXPECT_EQ(keepAlive.missedPings(), 0);
  EXPECT_FALSE(keepAlive.pingInFlight());
}

TEST_F(KeepAliveTest, StoppedOrReplacedRunsIgnoreTheirLateAnswers) {
  FakeFarEnd old(clock, {{Reply::fail, 5s}});
  keepAlive.start(old.ping(), old.onDead());
  clock.advance(10s);  // a ping is out
  keepAlive.stop();
  clock.advance(1min);
  EXPECT_TRUE(old.deaths.isEmpty());
  EXPECT_EQ(old.limits.size(), 1);
  EXPECT_EQ(clock.pendingCalls(), 0);

  // A new connection while the previous one's ping is still out: its failure is not a miss of
  // the new link.
  FakeFarEnd first(clock, {{Reply::fail, 9s}});
  keepAlive.start(first.ping(), first.onDead());
  clock.advance(10s);
  FakeFarEnd second(clock, {{Reply::answer, 100ms}});
  keepAlive.start(second.ping(), second.onDead());
  clock.advance(9s);
  EXPECT_EQ(keepAlive.missedPings(), 0);
  clock.advance(2min);
  EXPECT_TRUE(first.deaths.isEmpty());
  EXPECT_TRUE(second.deaths.isEmpty());
}

TEST_F(KeepAliveTest, AProbeIsOneShortPingWhoseFailureAloneKillsTheLink) {
  struct ProbeCase {
    const char* name;
    Reply reply;
    std::optional<std::chrono::milliseconds> deadAt;
  };
  const ProbeCase cases[] = {
      {"answered", {Reply::answer, 200ms}, std::nullopt},
      {"refused", {Reply::fail, 200ms}, 200ms},
      {"silent", {Reply::silent}, 3s},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock caseClock;
    KeepAlive alive(caseClock);
    FakeFarEnd end(caseClock, {c.reply});
    alive.start(end.ping(), end.onDead());
    const QDateTime probedAt = caseClock.now();
    alive.probe();
    alive.probe();  // one probe at a time
    EXPECT_TRUE(alive.probeInFlight());
    caseClock.advance(5s);
    ASSERT_EQ(end.limits.size(), 1);
    EXPECT_EQ(end.limits[0], 3s);
    EXPECT_FALSE(alive.probeInFlight());
    EXPECT_EQ(end.diedAt ? std::optional(std::chrono::milliseconds(probedAt.msecsTo(*end.diedAt))) : std::nullopt,
              c.deadAt);
  }
}

TEST_F(KeepAliveTest, ProbesNeedARunningLinkAndAStaleProbeChangesNothing) {
  keepAlive.probe();
  EXPECT_FALSE(keepAlive.probeInFlight());

  FakeFarEnd old(clock, {{Reply::fail, 2s}});
  keepAlive.start(old.ping(), old.onDead());
  keepAlive.probe();
  // The session reconnected before the probe's answer came.
  FakeFarEnd fresh(clock, {{Reply::answer, 100ms}});
  keepAlive.start(fresh.ping(), fresh.onDead());
  EXPECT_FALSE(keepAlive.probeInFlight());
  clock.advance(3s);
  EXPECT_TRUE(old.deaths.isEmpty());
  EXPECT_TRUE(fresh.deaths.isEmpty());
  EXPECT_TRUE(keepAlive.running());

  // The new link can be probed at once.
  keepAlive.probe();
  EXPECT_EQ(fresh.limits.size(), 1);
}

}  // namespace
}  // namespace quorindal
