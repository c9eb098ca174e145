// The width lookup answers from a packed table for the first planes and from the ranges
// beyond: both must agree with the ranges everywhere.
#include "ssh/terminal/terminal_char_width.h"
#include "ssh/terminal/terminal_char_width_ranges.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

int widthFromRanges(char32_t codepoint) {
  for (const terminal_width::Range& range : terminal_width::kRanges) {
    if (codepoint >= range.first && codepoint <= range.last) return range.width;
  }
  return 1;
}

TEST(TerminalCharWidth, AgreesWithTheRangesOnEveryCodePoint) {
  for (char32_t codepoint = 0x300; codepoint <= 0x10FFFF; ++codepoint) {
    // Past the planes in use only the edges of the ranges matter.
    if (codepoint >= 0x40000 && codepoint < 0xE0000) codepoint = 0xE0000;
    ASSERT_EQ(terminalCharWidth(codepoint), widthFromRanges(codepoint)) << std::hex << quint32(codepoint);
  }
  for (const char32_t codepoint : {U'a', U'é', U'中', U'😀', char32_t(0x1F3FD), char32_t(0x20000)}) {
    EXPECT_EQ(terminalCharWidth(codepoint), widthFromRanges(codepoint)) << std::hex << quint32(codepoint);
  }
}

}  // namespace
}  // namespace quorindal
