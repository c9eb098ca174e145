#pragma once

#include <QRandomGenerator>

#include <chrono>
#include <functional>

namespace quorindal {

// How long a session waits before its next connection attempt: 0.5 s doubling per attempt up
// to 15 s, spread by ±25 % so that many sessions dropped together do not return together.
class ReconnectBackoff {
 public:
  static constexpr std::chrono::milliseconds kBase{500};
  static constexpr std::chrono::milliseconds kMax{15000};
  static constexpr double kJitter = 0.25;

  // `unitRandom` gives a real number in [0, 1) on each call.
  explicit ReconnectBackoff(std::function<double()> unitRandom);
  // Draws from `random`, which must outlive the backoff (the system generator for sessions).
  explicit ReconnectBackoff(QRandomGenerator& random);

  // `attempt` counts from 1; lower values wait like 1, higher ones stop growing at 15 s.
  std::chrono::milliseconds delayFor(int attempt) const;

 private:
  std::function<double()> unitRandom_;
};

}  // namespace quorindal
