/*
 * Checks the waiting times between reconnect attempts and their display as seconds. Most delay
 * tests pass a lambda in place of the random source, so that each expected value is exact; one
 * runs a real generator and checks ranges instead. The last test covers the text form of a
 * duration.
 */
#include "ssh/session/reconnect_backoff.h"
#include "ssh/session/seconds_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorindal {
namespace {

using namespace std::chrono_literals;

// The largest value a [0, 1) source can give.
constexpr double kAlmostOne = 1.0 - std::numeric_limits<double>::epsilon();

struct DelayCase {
  int attempt;
  double random;
  std::chrono::milliseconds expected;
};

// The delay is base * (0.75 + 0.5 * random), with the base doubling from 500 ms up to 15 s and the
// result held between those two. Attempt 3 with 0.3 gives 2000 * 0.9 = 1800 ms.
TEST(ReconnectBackoff, DoublesFromHalfASecondWithAQuarterOfJitterWithinItsBounds) {
  const DelayCase cases[] = {
      // The low jitter of attempt 1 would go below 500 ms: clamped.
      {1, 0.0, 500ms},
      {1, 0.5, 500ms},
      {1, kAlmostOne, 625ms},
      {2, 0.0, 750ms},
      {2, 0.5, 1000ms},
      {2, kAlmostOne, 1250ms},
      {3, 0.0, 1500ms},
      {3, kAlmostOne, 2500ms},
      {4, 0.5, 4000ms},
      {5, 0.0, 6000ms},
      {5, kAlmostOne, 10000ms},
      // From attempt 6 the 15 s cap holds, and the high jitter cannot pass it.
      {6, 0.0, 11250ms},
      {6, 0.5, 15000ms},
      {6, kAlmostOne, 15000ms},
      {31, 0.0, 11250ms},
      {100, 0.0, 11250ms},
      {std::numeric_limits<int>::max(), 0.0, 11250ms},
      // Attempts below 1 wait like the first.
      {0, kAlmostOne, 625ms},
      {-7, 0.0, 500ms},
      {std::numeric_limits<int>::min(), kAlmostOne, 625ms},
      // 0.3 gives 0.9 of 2,000 ms.
      {3, 0.3, 1800ms},
  };
  for (const DelayCase& c : cases) {
    const ReconnectBackoff backoff([&c] { return c.random; });
    EXPECT_EQ(backoff.delayFor(c.attempt), c.expected) << "attempt " << c.attempt << ", random " << c.random;
  }
}

TEST(ReconnectBackoff, EachDelayDrawsAFreshRandomNumber) {
  const double draws[] = {0.0, kAlmostOne, 0.5};
  int next = 0;
  // One draw per call is expected: a second draw inside delayFor would shift the sequence and
  // change the three results.
  const ReconnectBackoff backoff([&] { return draws[next++ % 3]; });
  EXPECT_EQ(backoff.delayFor(3), 1500ms);
  EXPECT_EQ(backoff.delayFor(3), 2500ms);
  EXPECT_EQ(backoff.delayFor(3), 2000ms);
}

TEST(ReconnectBackoff, RealGeneratorStaysInsideEveryAttemptsRange) {
  // The fixed seed makes each run draw the same numbers.
  QRandomGenerator random(20261214);
  const ReconnectBackoff backoff(random);
  const std::pair<std::chrono::milliseconds, std::chrono::milliseconds> ranges[] = {
      {500ms, 625ms},    {750ms, 1250ms},    {1500ms, 2500ms},  {3000ms, 5000ms},
      {6000ms, 10000ms}, {11250ms, 15000ms}, {11250ms, 15000ms}};
  for (int attempt = 1; attempt <= 7; ++attempt) {
    // Start values outside the possible delays, so the first delay replaces both.
    std::chrono::milliseconds low = 1h, high = 0ms;
    for (int i = 0; i < 2000; ++i) {
      const auto delay = backoff.delayFor(attempt);
      low = std::min(low, delay);
      high = std::max(high, delay);
    }
    const auto [min, max] = ranges[attempt - 1];
    EXPECT_GE(low, min) << attempt;
    EXPECT_LE(high, max) << attempt;
    // The jitter really spreads: most of the range is used.
    EXPECT_GT(high - low, (max - min) * 3 / 4) << attempt;
  }
}

// The form is chosen before rounding: 9960 ms is under ten seconds, keeps its decimal and reads
// "10.0", while 10000 ms reads "10".
TEST(SecondsText, OneDecimalUnderTenSecondsAndWholeSecondsFromThere) {
  const std::pair<std::chrono::milliseconds, const char*> cases[] = {
      {0ms, "0.0"},     {400ms, "0.4"},  {1500ms, "1.5"}, {9940ms, "9.9"},
      {9960ms, "10.0"}, {10000ms, "10"}, {12300ms, "12"}, {125600ms, "126"},
  };
  for (const auto& [duration, text] : cases) EXPECT_EQ(secondsText(duration), text) << duration.count();
}

}  // namespace
}  // namespace quorindal
