#include "ssh/terminal/terminal_utf8.h"

#include <algorithm>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal::terminal_utf8 {

Decoded decodeNearEnd(const char* p, const char* end) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x80) return {lead, 1};
  if (lead < 0xC2 || lead > 0xF4) return {kReplacement, 1};
  const int length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const qsizetype available = std::min<qsizetype>(length, end - p);
  // The bytes at hand, then continuation bytes: read as if more bytes came. A character broken
  // within the bytes at hand is broken whatever comes; else they are a start the next may
  // complete (or cut short, as the next input will tell).
  unsigned char whole[4] = {0x80, 0x80, 0x80, 0x80};
  std::copy(p, p + available, whole);
  const Decoded decoded = decodeMultiByte(whole);
  if (available == length || decoded.length < available) return decoded;
  return {0, 0};
}

qsizetype unfinishedLength(QByteArrayView bytes) {
  const char* const end = bytes.data() + bytes.size();
  // The last byte that is no continuation byte begins the last character.
  for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
    const char* const start = end - back;
    if (isContinuation(static_cast<unsigned char>(*start))) continue;
    return decode(start, end).length == 0 ? back : 0;
  }
  return 0;
}

qsizetype utf16Length(QByteArrayView bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  qsizetype units = bytes.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time, as signed bytes: continuation bytes 0x80-0xBF are -128 to -65,
  // four-byte leads 0xF0-0xF4 are -16 to -12.
  const __m128i continuationBelow = _mm_set1_epi8(-64);
  const __m128i fourByteAbove = _mm_set1_epi8(-17);
  const __m128i fourByteBelow = _mm_set1_epi8(-11);
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // ASCII, the bulk of most output, counts one unit a byte (and std::popcount is a library
    // call on a baseline x86-64 build).
    if (_mm_movemask_epi8(block) == 0) continue;
    const auto continuations = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(block, continuationBelow)));
    const auto fourByteLeads = unsigned(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(block, fourByteAbove), _mm_cmplt_epi8(block, fourByteBelow))));
    units += std::popcount(fourByteLeads) - std::popcount(continuations);
  }
#endif
  for (; p < end; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (isContinuation(byte)) --units;
    if (byte >= 0xF0 && byte <= 0xF4) ++units;
  }
  return units;
}

char* encode(char32_t codepoint, char* out) {
  if (codepoint < 0x80) {
    *out++ = char(codepoint);
  } else if (codepoint < 0x800) {
    *out++ = char(0xC0 | codepoint >> 6);
    *out++ = char(0x80 | (codepoint & 0x3F));
  } else if (codepoint < 0x10000) {
    *out++ = char(0xE0 | codepoint >> 12);
    *out++ = char(0x80 | (codepoint >> 6 & 0x3F));
    *out++ = char(0x80 | (codepoint & 0x3F));
  } else {
    *out++ = char(0xF0 | codepoint >> 18);
    *out++ = char(0x80 | (codepoint >> 12 & 0x3F));
    *out++ = char(0x80 | (codepoint >> 6 & 0x3F));
    *out++ = char(0x80 | (codepoint & 0x3F));
  }
  return out;
}

char* encodeText(QStringView text, char* out, char16_t* carried) {
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  const auto isLow = [](char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
  if (carried && *carried && p < end) {
    const char16_t high = std::exchange(*carried, 0);
    if (p < end && isLow(*p)) {
      out = encode(0x10000 + ((char32_t(high) - 0xD800) << 10) + (*p++ - 0xDC00), out);
    } else {
      out = encode(kReplacement, out);
    }
  }
  for (; p < end; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c < 0xE000) {
      if (isLow(char16_t(c))) {
        c = kReplacement;
      } else if (p + 1 < end && isLow(p[1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
      } else if (p + 1 == end && carried) {
        *carried = char16_t(c);
        break;
      } else {
        c = kReplacement;
      }
    }
    out = encode(c, out);
  }
  return out;
}

QByteArray fromText(QStringView text) {
  QByteArray bytes(text.size() * 3 + 4, Qt::Uninitialized);
  bytes.truncate(encodeText(text, bytes.data(), nullptr) - bytes.data());
  return bytes;
}

}  // namespace quorindal::terminal_utf8
