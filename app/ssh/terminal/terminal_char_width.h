#pragma once

#include <array>
#include <cstdint>

namespace quorindal {

namespace terminal_width {
// The widths of the first two planes (the multilingual one and the one of emoji), two bits
// each, built at compile time.
constexpr char32_t kTabled = 0x20000;
extern const std::array<std::uint8_t, kTabled / 4> kFirstPlanes;
int astral(char32_t codepoint);
}  // namespace terminal_width

// The width of a character of the first two planes (below terminal_width::kTabled), read
// from the table alone: for callers that know the range.
inline int terminalTabledCharWidth(char32_t codepoint) {
  return (terminal_width::kFirstPlanes[codepoint >> 2] >> ((codepoint & 3) * 2)) & 3;
}

// The cells a printed character takes: 0 for combining marks and format characters (they
// join the character before them), 2 for East Asian wide and fullwidth characters and
// emoji, else 1. Follows the C library's wcwidth, which programs on the host use to place
// the cursor.
inline int terminalCharWidth(char32_t codepoint) {
  if (codepoint < 0x300) return 1;
  if (codepoint < terminal_width::kTabled) return terminalTabledCharWidth(codepoint);
  return terminal_width::astral(codepoint);
}

}  // namespace quorindal
