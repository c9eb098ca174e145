#pragma once

namespace quorindal::test {

// How many times slower the sanitizer build runs the same code. A time limit that guards
// against a blow-up (a quadratic scan, a runaway derivation), not a benchmark, is scaled by it.
#ifdef __SANITIZE_ADDRESS__
inline constexpr int kSanitizerSlowdown = 5;
#else
inline constexpr int kSanitizerSlowdown = 1;
#endif

}  // namespace quorindal::test
