/*
 * Turns an attempt number into a wait: doubling up to the cap, then random spread, then a clamp to
 * the base and the cap.
 */
#include "ssh/session/reconnect_backoff.h"

#include <algorithm>
#include <cmath>

namespace quorindal {

ReconnectBackoff::ReconnectBackoff(std::function<double()> unitRandom) : unitRandom_(std::move(unitRandom)) {}

ReconnectBackoff::ReconnectBackoff(QRandomGenerator& random)
    : ReconnectBackoff([&random] { return random.generateDouble(); }) {}

std::chrono::milliseconds ReconnectBackoff::delayFor(int attempt) const {
  const int n = std::clamp(attempt, 1, 31) - 1;
  const double capped = std::min(double(kBase.count()) * std::ldexp(1.0, n), double(kMax.count()));
  // A source that strays outside [0, 1) must not stretch the spread beyond ±25 %.
  const double r = std::clamp(unitRandom_(), 0.0, 1.0);
  const double factor = 1.0 + kJitter * (2.0 * r - 1.0);
  const long ms = std::lround(capped * factor);
  // Attempt 1 with a draw of 0 gives 375 ms, raised to 500; a capped 15000 with a draw of 1 gives
  // 18750, cut back.
  return std::chrono::milliseconds(std::clamp<long>(ms, kBase.count(), kMax.count()));
}

}  // namespace quorindal
