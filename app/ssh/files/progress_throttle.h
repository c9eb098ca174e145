#pragma once

#include <chrono>

namespace quorindal {

// Lets progress through at most ten times a second; the first report always passes.
class ProgressThrottle {
 public:
  static constexpr std::chrono::milliseconds kInterval{100};

  bool due() {
    const auto now = std::chrono::steady_clock::now();
    if (started_ && now - last_ < kInterval) return false;
    started_ = true;
    last_ = now;
    return true;
  }

 private:
  bool started_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace quorindal
