#pragma once

// UTF-8 as a terminal reads it from a host: decoded straight into code points, one character
// at a time, with whatever the host sends. What does not make a well-formed character becomes
// U+FFFD as Unicode recommends (maximal subparts): the longest start of a character that the
// bytes make, cut short by a byte that cannot go on it (a lead byte whose continuation is
// missing), is one U+FFFD, and the byte that cut it is read again; a byte that begins nothing
// (a stray continuation byte, the lead of an overlong form, of a surrogate or of a value past
// U+10FFFF) is one U+FFFD on its own. Noncharacters decode as they are.

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

namespace quorindal::terminal_utf8 {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t codepoint;
  int length;  // bytes taken; 0: the character is cut by the end of the input
};

inline bool isContinuation(unsigned byte) { return (byte & 0xC0) == 0x80; }

// The character of two to four bytes that starts at `p`, with four bytes or more at hand (the
// usual case within a run of text): the end need not be looked at, and each byte is checked
// once. Three-byte characters (most of CJK) take a dozen instructions.
inline Decoded decodeMultiByte(const unsigned char* p) {
  const unsigned lead = p[0];
  // A continuation byte's six bits; a byte that is none gives more than six.
  const unsigned second = p[1] ^ 0x80u;
  if (lead < 0xE0) {
    // C0 and C1 could only begin overlong forms; 0x80-0xBF begin nothing.
    if (lead < 0xC2 || second > 0x3F) return {kReplacement, 1};
    return {(lead & 0x1F) << 6 | second, 2};
  }
  // The second byte tells whether the lead begins anything: an overlong form, a surrogate or a
  // value past U+10FFFF shows in the bits the first two bytes give.
  if (lead < 0xF0) {
    const char32_t head = (lead & 0x0F) << 12 | second << 6;
    if (second > 0x3F || head < 0x800 || (head >= 0xD800 && head < 0xE000)) return {kReplacement, 1};
    const unsigned third = p[2] ^ 0x80u;
    if (third > 0x3F) return {kReplacement, 2};
    return {head | third, 3};
  }
  // F5 and above could only begin values past U+10FFFF.
  const char32_t head = (lead & 0x07) << 18 | second << 12;
  if (second > 0x3F || lead > 0xF4 || head < 0x10000 || head > 0x10FFFF) return {kReplacement, 1};
  const unsigned third = p[2] ^ 0x80u;
  if (third > 0x3F) return {kReplacement, 2};
  const unsigned fourth = p[3] ^ 0x80u;
  if (fourth > 0x3F) return {kReplacement, 3};
  return {head | third << 6 | fourth, 4};
}

// The same near the end of the input, where a character may be cut.
Decoded decodeNearEnd(const char* p, const char* end);

// The character that starts at `p`, for p < end.
inline Decoded decode(const char* p, const char* end) {
  const auto lead = static_cast<unsigned char>(p[0]);
  if (lead < 0x80) return {lead, 1};
  if (end - p >= 4) return decodeMultiByte(reinterpret_cast<const unsigned char*>(p));
  return decodeNearEnd(p, end);
}

// The bytes at the end of `bytes` that begin a character the next bytes may complete (at most
// three); 0 when the end is a character's end or a byte that decodes as U+FFFD anyway.
qsizetype unfinishedLength(QByteArrayView bytes);

// The UTF-16 code units the text of `bytes` takes: one per character, two past U+FFFF. Counted
// from the bytes alone (a continuation byte adds none, a four-byte lead two), so that a
// character cut between two pieces counts the same; a stray continuation byte, which decodes
// as U+FFFD, is not counted.
qsizetype utf16Length(QByteArrayView bytes);

// `codepoint` (a scalar value) as UTF-8 at `out`; returns the end of what it wrote (1-4 bytes).
char* encode(char32_t codepoint, char* out);

// The UTF-8 of `text` at `out`, which has room for three bytes per unit and four more; a lone
// surrogate becomes U+FFFD. `carried` keeps a pair's first half across calls: one carried in
// is joined with the text's first unit, one that ends the text is carried out; without it the
// text ends there. Returns the end of what it wrote.
char* encodeText(QStringView text, char* out, char16_t* carried);
// The UTF-8 of the whole `text`, a lone surrogate as U+FFFD.
QByteArray fromText(QStringView text);

}  // namespace quorindal::terminal_utf8
