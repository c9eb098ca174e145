/*
 * Packs the width ranges, which must be sorted by first codepoint, into a two-bit table at compile
 * time, and binary-searches the same ranges for codepoints past it.
 */
#include "ssh/terminal/terminal_char_width.h"

#include "ssh/terminal/terminal_char_width_ranges.h"

#include <algorithm>

namespace quorindal::terminal_width {
namespace {

constexpr std::array<std::uint8_t, kTabled / 4> buildFirstPlanes() {
  std::array<std::uint8_t, kTabled / 4> bits{};
  for (auto& byte : bits) byte = 0x55;  // 1 everywhere
  for (const Range& range : kRanges) {
    if (range.first >= kTabled) break;
    const char32_t last = std::min<char32_t>(range.last, kTabled - 1);
    for (char32_t c = range.first; c <= last; ++c) {
      const int shift = int(c & 3) * 2;
      // Clears the default 1 first, since ORing 2 onto it would give 3; 0x301 lands in byte 0xC0,
      // shift 2.
      bits[c >> 2] = std::uint8_t((bits[c >> 2] & ~(3 << shift)) | (range.width << shift));
    }
  }
  return bits;
}

}  // namespace

constinit const std::array<std::uint8_t, kTabled / 4> kFirstPlanes = buildFirstPlanes();

int astral(char32_t codepoint) {
  const auto* found = std::upper_bound(kRanges.begin(), kRanges.end(), codepoint,
                                       [](char32_t value, const Range& range) { return value < range.first; });
  // No range starts at or before the codepoint, so stepping back would leave the array.
  if (found == kRanges.begin()) return 1;
  --found;
  // Codepoints in a gap between ranges are narrow.
  return codepoint <= found->last ? found->width : 1;
}

}  // namespace quorindal::terminal_width
