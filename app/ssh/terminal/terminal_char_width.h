#pragma once

#include <array>
#include <cstdint>

namespace quorindal {

namespace terminal_width {
// The widths of the Basic Multilingual Plane, two bits each, built at compile time.
extern const std::array<std::uint8_t, 0x10000 / 4> kBmp;
int astral(char32_t codepoint);
}  // namespace terminal_width

// The cells a printed character takes: 0 for combining marks and format characters (they
// join the character before them), 2 for East Asian wide and fullwidth characters and
// emoji, else 1. Follows the C library's wcwidth, which programs on the host use to place
// the cursor.
inline int terminalCharWidth(char32_t codepoint) {
  if (codepoint < 0x300) return 1;
  if (codepoint <= 0xFFFF) return (terminal_width::kBmp[codepoint >> 2] >> ((codepoint & 3) * 2)) & 3;
  return terminal_width::astral(codepoint);
}

}  // namespace quorindal
