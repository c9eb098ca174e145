#pragma once

#include <QtGlobal>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {

#if defined(__SSE2__)
// Sixteen bytes of a CSI sequence's parameters looked at together, the way colourful output is
// parsed fast: which bytes are digits, separators (';' or ':') and colons, one bit per byte
// (the first in bit 0), found in a vector register without a branch per byte.
struct TerminalParameterWindow {
  // Sixteen bytes must be readable at `p`.
  explicit TerminalParameterWindow(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A digit is at most 9 above '0', unsigned: a byte below '0' wraps around.
    const __m128i above9 = _mm_subs_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8('0')), _mm_set1_epi8(9));
    digits = bits(_mm_cmpeq_epi8(above9, _mm_setzero_si128()));
    separators = bits(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), _mm_set1_epi8(';')));  // ':' | 1 is ';'
    colons = bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')));
  }

  unsigned digits;
  unsigned separators;
  unsigned colons;

  // The value of the `length` (0 to 4) decimal digits at `p`, where four bytes must be
  // readable; 0 for none. The parameters of colourful output have one to three digits in an
  // order no branch predictor learns, so this takes no branch: the four bytes as lanes of one
  // word, the digits moved to the top (the leading lanes zero), then pairs of lanes summed as
  // d0 * 10 + d1 and the two pairs as p0 * 100 + p1, each step one multiplication.
  static int shortNumber(const char* p, int length) {
    static_assert(std::endian::native == std::endian::little);
    quint32 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const quint64 lanes = bytes ^ 0x3030'3030u;  // a digit's lane becomes 0-9
    const quint64 digits = (lanes << (32 - 8 * length)) & 0xFFFF'FFFF;
    const quint64 pairs = (digits * 10 + (digits >> 8)) & 0x00FF'00FF;
    return int((pairs * 100 + (pairs >> 16)) & 0xFFFF);
  }

 private:
  static unsigned bits(__m128i lanes) { return unsigned(_mm_movemask_epi8(lanes)); }
};
#endif

}  // namespace quorindal
