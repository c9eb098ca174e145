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
    const __m128i aboveZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    digitLanes_ = _mm_cmpeq_epi8(_mm_subs_epu8(aboveZero, _mm_set1_epi8(9)), _mm_setzero_si128());
    digitValues_ = _mm_and_si128(aboveZero, digitLanes_);
    digits = bits(digitLanes_);
    separators = bits(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), _mm_set1_epi8(';')));  // ':' | 1 is ';'
    colons = bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':')));
  }

  unsigned digits;
  unsigned separators;
  unsigned colons;

  // For each byte that is a digit, the value of the number it ends, read as if it had at most
  // four digits (the caller reads a longer one itself): every number of the window at once,
  // in vector registers. The last two digits of each are d[i] + 10 * d[i - 1] (a byte before
  // a number's first digit counts 0), the two before them come in times 100 where the two
  // bytes before are digits too.
  void numbers(quint16* out) const {
    const __m128i before = _mm_slli_si128(digitValues_, 1);
    const __m128i twice = _mm_add_epi8(before, before);
    const __m128i four = _mm_add_epi8(twice, twice);
    const __m128i pairs = _mm_add_epi8(digitValues_, _mm_add_epi8(_mm_add_epi8(four, four), twice));
    const __m128i twoDigitsBefore = _mm_and_si128(_mm_slli_si128(digitLanes_, 1), _mm_slli_si128(digitLanes_, 2));
    const __m128i high = _mm_and_si128(_mm_slli_si128(pairs, 2), twoDigitsBefore);
    const __m128i zero = _mm_setzero_si128();
    __m128i hundred = _mm_set1_epi16(100);
    // Kept opaque: g++ turns the multiplications by a known 100 into seven shifts and adds each.
    __asm__("" : "+x"(hundred));
    const auto number = [&](__m128i low, __m128i high) { return _mm_add_epi16(low, _mm_mullo_epi16(high, hundred)); };
    auto* const lanes = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(lanes, number(_mm_unpacklo_epi8(pairs, zero), _mm_unpacklo_epi8(high, zero)));
    _mm_storeu_si128(lanes + 1, number(_mm_unpackhi_epi8(pairs, zero), _mm_unpackhi_epi8(high, zero)));
  }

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

  __m128i digitLanes_;   // 0xFF for a digit
  __m128i digitValues_;  // a digit's value, 0 for any other byte
};
#endif

}  // namespace quorindal
