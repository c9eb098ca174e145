#pragma once

#include "ssh/terminal/terminal_parameter_window.h"
#include "ssh/terminal/terminal_utf8.h"

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {

// A control sequence as the parser collected it: an escape sequence, a CSI sequence, or the
// head of a device control string. Everything is bounded, whatever the host sends: extra
// parameters and intermediates are dropped and every value is clamped.
struct TerminalSequence {
  static constexpr int kMaxParameters = 32;
  static constexpr int kMaxIntermediates = 2;
  static constexpr int kMaxValue = 65535;

  char32_t final = 0;
  char leader = 0;  // the private marker of a CSI or DCS: '<', '=', '>' or '?'
  std::array<char, kMaxIntermediates> intermediates{};
  int intermediateCount = 0;
  // Parameters in order, sub-parameters (after ':') included; -1 when omitted.
  int size = 0;
  std::array<int, kMaxParameters> values{};
  // Bit i set: parameter i is a sub-parameter of the one before. A mask, so that a sequence
  // without any (nearly all) is told at once and the sub-parameters after one are counted
  // without a loop.
  quint32 subParameters = 0;
  static_assert(kMaxParameters <= 32, "one bit per parameter");

  // The parameter at `index`, or `fallback` when it is absent or omitted.
  int parameter(int index, int fallback) const {
    return index < size && values[size_t(index)] >= 0 ? values[size_t(index)] : fallback;
  }
  // A count: absent, omitted and 0 all mean 1.
  int count(int index) const { return std::max(parameter(index, 1), 1); }
  char intermediate() const { return intermediateCount > 0 ? intermediates[0] : 0; }
  bool isSubParameter(int index) const { return (subParameters >> index & 1) != 0; }
  // How many sub-parameters follow the parameter at `index`.
  int subParametersAfter(int index) const {
    return std::min(std::countr_one(quint64(subParameters) >> (index + 1)), size - index - 1);
  }
};

// The parameters of a plain control sequence from `p` on: digits and ';' read into `values`,
// each clamped, an omitted one -1. Returns the place of the first other byte (the final one of
// a plain sequence), `count` set with the last parameter kept; null at the end of the input or
// past kMaxParameters.
inline const char* readPlainParameters(const char* p, const char* const end, int* const values, int& count) {
  count = 0;
  int value = -1;
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const unsigned digit = c - unsigned('0');
    if (digit <= 9) {
      value = value < 0 ? int(digit) : std::min(value * 10 + int(digit), TerminalSequence::kMaxValue);
      continue;
    }
    if (c == ';') {
      if (count == TerminalSequence::kMaxParameters - 1) return nullptr;
      values[count++] = value;
      value = -1;
      continue;
    }
    if (count > 0 || value >= 0) values[count++] = value;
    return p;
  }
  return nullptr;
}

// What the parser finds in the stream: the handler a TerminalParser is made for has these
// member functions (called directly, so the model's line feeds cost no virtual call; this
// interface serves a handler that wants to be one).
class TerminalParserHandler {
 public:
  virtual ~TerminalParserHandler() = default;
  // A run of printable ASCII characters (0x20-0x7E), the bulk of most output.
  virtual void printAscii(const char* text, qsizetype length) = 0;
  // Other characters to show, in order.
  virtual void print(const char32_t* codepoints, qsizetype count) = 0;
  // UTF-8 text from `p` on, its first byte from 0x80 on: the handler may take at once the
  // characters it can place without more ado, decoding them itself, as if they came through
  // `print` (what non-ASCII output mostly is). Returns where it stopped: `p` when it took none.
  virtual const char* printText(const char* p, const char* /*end*/) { return p; }
  // A C0 or C1 control character.
  virtual void execute(char32_t control) = 0;
  // Right after a line feed, the text from `p` on: the handler may take whole lines of
  // printable ASCII, each ended by CR LF, as if they came one by one (what a flood of output
  // is), or else the printable ASCII the text starts with, as if it came through `printAscii`.
  // Returns where it stopped: `p` when it took none.
  virtual const char* printLines(const char* p, const char* /*end*/) { return p; }
  virtual void escapeSequence(const TerminalSequence& sequence) = 0;
  virtual void controlSequence(const TerminalSequence& sequence) = 0;
  // The text of an operating system command (title, working directory …).
  virtual void operatingSystemCommand(std::u16string_view text) = 0;
  virtual void deviceControlString(const TerminalSequence& sequence, std::u16string_view data) = 0;
};

// What the parser holds between calls, and its steps that tell the handler nothing.
class TerminalParserBase {
 public:
  static constexpr qsizetype kMaxStringLength = 4096;
  // A clipboard write (OSC 52, base64) may be longer: what a copy of a few screens takes.
  static constexpr qsizetype kMaxClipboardStringLength = 1 << 20;

  // The end of the run of printable ASCII (0x20-0x7E) that starts at `p`.
  static const char* asciiRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i belowSpace = _mm_set1_epi8(0x1F);
    const __m128i delete_ = _mm_set1_epi8(0x7F);
    for (; end - p >= 16; p += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Signed compares: bytes from 0x80 on are negative and fail the first one.
      const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, belowSpace), _mm_cmplt_epi8(bytes, delete_));
      const auto mask = unsigned(_mm_movemask_epi8(printable));
      if (mask != 0xFFFF) return p + std::countr_one(mask);
    }
#endif
    while (p < end && *p >= 0x20 && *p < 0x7F) ++p;
    return p;
  }

  void reset();

  enum class State : quint8 {
    ground,
    escape,
    escapeIntermediate,
    csiEntry,
    csiParameter,
    csiIntermediate,
    csiIgnore,
    dcsEntry,
    dcsParameter,
    dcsIntermediate,
    dcsPassthrough,
    dcsIgnore,
    oscString,
    ignoredString,  // SOS, PM and APC strings
  };
  // What a transition does.
  enum class Action : quint8 {
    none,
    print,
    execute,
    collect,
    param,
    escDispatch,
    csiDispatch,
    put,  // DCS data and OSC text alike
  };
  // The DEC state diagram: the action in the high nibble, the next state in the low one
  // (kStay: no transition).
  static constexpr quint8 kStay = 0x0F;
  static quint8 transition(State state, char32_t c);

 protected:
  // Ready for a new sequence (inline: once per sequence).
  void clear() {
    sequence_.final = 0;
    sequence_.leader = 0;
    sequence_.intermediateCount = 0;
    sequence_.size = 0;
    sequence_.subParameters = 0;
    parameterDropped_ = false;
    intermediateDropped_ = false;
  }
  const char* collectParameters(const char* p, const char* end);
  const char* collectParametersOneByOne(const char* p, const char* end);
  // The value of a number of `length` digits at `p`, clamped.
  static int longParameter(const char* p, int length) {
    int value = 0;
    for (int i = 0; i < length; ++i) value = std::min(value * 10 + int(p[i] - '0'), TerminalSequence::kMaxValue);
    return value;
  }
  // The parameters after the colons among `separators` (bits of a window, the parameter before
  // the first at `index`) are sub-parameters.
  void markSubParameters(unsigned separators, unsigned colons, int index) {
    for (; separators != 0; separators &= separators - 1) {
      ++index;
      if ((colons >> std::countr_zero(separators) & 1) != 0) sequence_.subParameters |= 1u << index;
    }
  }
  void collect(char32_t c);
  void parameter(char32_t c);
  void startParameter(bool sub);
  void putString(char32_t c);
  // Takes the new state, making ready what it collects.
  void enterState(State next);

  State state_ = State::ground;
  TerminalSequence sequence_;
  bool parameterDropped_ = false;     // the current parameter did not fit
  bool intermediateDropped_ = false;  // too many intermediates: the sequence is not ours
  std::u16string string_;
  bool stringDropped_ = false;
  // The first bytes of a character the last input cut, completed by the next.
  std::array<char, 3> partial_{};
  int partialLength_ = 0;
  char16_t highSurrogate_ = 0;  // of text, the first half of a pair the last text cut
};

// The parameters of a CSI sequence from `p` on, up to the first byte that is neither a digit
// nor a separator. Returns where it stopped.
//
// Colourful output is mostly parameters, so they are read 16 bytes at a time where they can
// be: a window tells its digits and separators at once and the values of all its numbers
// (TerminalParameterWindow), a lone parameter is read in one step. The rest (a parameter the
// end of the input cuts, more than a window's worth of parameters past the 16th, what an
// earlier input left unfinished) goes byte by byte. Plain sequences whole in the input do not
// come here: TerminalParser reads them in one loop of its own.
inline const char* TerminalParserBase::collectParameters(const char* p, const char* const end) {
#if defined(__SSE2__)
  int* const values = sequence_.values.data();
  const int count = sequence_.size;
  if (parameterDropped_ || (count > 0 && values[count - 1] >= 0)) return collectParametersOneByOne(p, end);
  int index = count == 0 ? 0 : count - 1;  // of the parameter being read
  // Room for a window, and for as many parameters as a window starts.
  while (end - p >= 16 && index <= TerminalSequence::kMaxParameters - 17) {
    const TerminalParameterWindow window(p);
    const int length = std::countr_one(window.digits | window.separators);
    if (length == 0) break;
    const unsigned separators = window.separators & ((1u << length) - 1);
    if (separators == 0 && length < 16) {
      // One parameter (what most sequences have): its number at once.
      values[index] = length > 4 ? longParameter(p, length) : TerminalParameterWindow::shortNumber(p, length);
      sequence_.size = index + 1;
      return p + length;
    }
    if ((window.colons & separators) != 0) markSubParameters(separators, window.colons, index);
    quint16 numbers[16];
    window.numbers(numbers);
    // Each parameter ends at a separator, the last one where the parameters end.
    const auto valueBefore = [&](int start, int at) {
      const auto digitCount = unsigned(at - start);
      if (digitCount - 1 < 4) return int(numbers[at - 1]);
      return digitCount == 0 ? -1 : longParameter(p + start, int(digitCount));
    };
    int start = 0;
    for (unsigned rest = separators; rest != 0; rest &= rest - 1) {
      const int at = std::countr_zero(rest);
      values[index++] = valueBefore(start, at);
      start = at + 1;
    }
    sequence_.size = index + 1;
    if (length < 16) {
      values[index] = valueBefore(start, length);
      return p + length;
    }
    // The window ends inside a parameter: the next one starts with it.
    values[index] = -1;
    if (start == 0) break;  // sixteen digits and more
    p += start;
  }
#endif
  return collectParametersOneByOne(p, end);
}

// The VT500-series parser (the DEC state diagram as a table), fed the host's UTF-8 bytes and
// telling `Handler` what it finds (see TerminalParserHandler). The bytes are decoded here,
// straight into code points (terminal_utf8.h: a malformed byte shows as U+FFFD); C1 controls
// are understood as their code points. Strings are bounded: a longer OSC or DCS string is
// dropped whole. Nothing it is given can make it loop, allocate without bound or fail.
template <class Handler>
class TerminalParser : public TerminalParserBase {
 public:
  explicit TerminalParser(Handler& handler) : handler_(handler) {}

  // A character cut between two calls is completed by the second. Returns the bytes taken: all
  // of them, unless the handler asked to pause (see `pausing`).
  qsizetype feed(QByteArrayView bytes);
  // Text as its UTF-8 would be; a lone surrogate is U+FFFD, a pair cut between calls is joined.
  void feed(QStringView text);

 private:
  const char* feedBytes(const char* p, const char* end);
  // A handler with `pauseRequested()` may stop the parser after a sequence, a line feed or a
  // character of the general path: it has done the work it was given for now, and `feed`
  // returns what it took. Asked only after work that can be large, so text pays nothing.
  bool pausing() const {
    if constexpr (requires(const Handler& h) { h.pauseRequested(); }) {
      return handler_.pauseRequested();
    } else {
      return false;
    }
  }
  const char* feedGround(const char* p, const char* end);
  const char* shortEscapeSequence(const char* p, const char* end);
  const char* shortControlSequence(const char* p, const char* end);
  const char* feedParameters(const char* p, const char* end);
  const char* printCharacters(const char* p, const char* end, qsizetype most);
  const char* feedCharacter(const char* p, const char* end);
  const char* completePartial(const char* p, const char* end);
  void step(char32_t c);
  void enter(State next);

  static constexpr qsizetype kRunLength = 256;

  Handler& handler_;
};

// Text and the controls between it, the bulk of most output, without the table: runs of
// printable ASCII go out whole, other text decoded in runs, C0 controls at once, and ESC [
// goes straight to the CSI parameters. Returns where it stopped: the end, or a byte for the
// general path (in whatever state a sequence left).
template <class Handler>
const char* TerminalParser<Handler>::feedGround(const char* p, const char* const end) {
  for (;;) {
    const char* const run = asciiRunEnd(p, end);
    if (run != p) {
      handler_.printAscii(p, run - p);
      p = run;
      if (p == end) return p;
    }
    auto c = static_cast<unsigned char>(*p);
    // In the ground state every C0 control but ESC is executed and changes no state. They
    // often come in pairs (CR LF): the next is taken at once, without looking for text.
    while (c < 0x20 && c != 0x1B) {
      ++p;
      handler_.execute(c);
      if (p == end) return p;
      if (c == '\n') {
        if (pausing()) return p;  // a scroll within margins moves cells
        p = handler_.printLines(p, end);
        if (p == end) return p;
      }
      c = static_cast<unsigned char>(*p);
    }
    if (c >= 0x80) {
      // What the handler does not place at once goes the general way: a run when it placed
      // nothing, else the one character it stopped at (a wrap, a combining mark) before it
      // takes over again.
      const char* const placed = handler_.printText(p, end);
      const char* const text = printCharacters(placed, end, placed == p ? kRunLength : 1);
      if (text == p) return p;  // a C1 control, or a character the end cuts
      p = text;
      if (p == end) return p;
      continue;
    }
    if (c >= 0x20) {
      if (c < 0x7F) continue;
      return p;
    }
    // Sequences, one after another (what full-screen programs send between their text): the
    // next is taken at once, without looking for text.
    do {
      if (p + 1 == end) return p;
      if (p[1] != '[') {
        const char* const next = shortEscapeSequence(p + 1, end);
        if (next == nullptr) return p;
        p = next;
      } else if (const char* const next = shortControlSequence(p + 2, end); next != nullptr) {
        // A CSI sequence between text, what colourful output is made of, is read here at once.
        p = next;
      } else {
        clear();
        state_ = State::csiEntry;
        p = feedParameters(p + 2, end);
        if (state_ != State::ground) return p;
      }
      if (p == end || pausing()) return p;
    } while (*p == 0x1B);
  }
}

// An escape sequence from `p` on (the byte after ESC), when it is a final byte alone or after
// one intermediate, both at hand (what programs send between their CSI sequences, ESC ( B
// above all). Returns where it ended; null for anything else, left to the table.
template <class Handler>
const char* TerminalParser<Handler>::shortEscapeSequence(const char* p, const char* const end) {
  auto c = static_cast<unsigned char>(*p);
  char intermediate = 0;
  if (c - 0x20u <= 0x0Fu) {
    if (p + 1 == end) return nullptr;
    intermediate = char(c);
    c = static_cast<unsigned char>(*++p);
  } else if (c == '[' || c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
    return nullptr;  // the openings of sequences and strings
  }
  if (c - 0x30u > 0x4Eu) return nullptr;
  clear();
  sequence_.intermediates[0] = intermediate;
  sequence_.intermediateCount = intermediate != 0 ? 1 : 0;
  sequence_.final = c;
  handler_.escapeSequence(sequence_);
  return p + 1;
}

// A CSI sequence from `p` on (the byte after ESC [) that is whole in the input and plain: an
// optional private marker, then digits and ';' up to the final byte, what nearly all sequences
// are. Read in one loop and dispatched. Returns where it ended; null for anything else (a
// sub-parameter, an intermediate, a control inside, too many parameters, the end of the
// input), which the general path then reads from the start: nothing was kept.
template <class Handler>
const char* TerminalParser<Handler>::shortControlSequence(const char* p, const char* const end) {
  if (p == end) return nullptr;
  char leader = 0;
  if (static_cast<unsigned char>(*p) - 0x3Cu <= 3u) leader = *p++;
  int count = 0;
  p = readPlainParameters(p, end, sequence_.values.data(), count);
  if (!p) return nullptr;
  const auto c = static_cast<unsigned char>(*p);
  if (c - 0x40u > 0x3Eu) return nullptr;
  clear();
  sequence_.leader = leader;
  sequence_.size = count;
  sequence_.final = c;
  handler_.controlSequence(sequence_);
  return p + 1;
}

// Text that is not all ASCII (CJK, emoji, accents), decoded straight into code points and
// printed in runs of at most `most` up to the next control. Returns where it stopped: at a
// control, a C1 control, a character the end cuts, or the end.
template <class Handler>
const char* TerminalParser<Handler>::printCharacters(const char* p, const char* const end, qsizetype most) {
  char32_t run[kRunLength];
  qsizetype count = 0;
  while (p < end && count < most) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      if (byte < 0x20 || byte == 0x7F) break;
      run[count++] = byte;
      ++p;
      continue;
    }
    const terminal_utf8::Decoded decoded = terminal_utf8::decode(p, end);
    if (decoded.length == 0 || decoded.codepoint < 0xA0) break;
    p += decoded.length;
    // Noncharacters: the screen keeps these values for itself.
    const bool noncharacter = decoded.codepoint == 0xFFFE || decoded.codepoint == 0xFFFF;
    run[count++] = noncharacter ? terminal_utf8::kReplacement : decoded.codepoint;
  }
  if (count > 0) handler_.print(run, count);
  return p;
}

// CSI parameters, the bulk of colourful output, without the table. Returns where it stopped.
template <class Handler>
const char* TerminalParser<Handler>::feedParameters(const char* p, const char* const end) {
  const char* const start = p;
  p = collectParameters(p, end);
  if (p != start) state_ = State::csiParameter;
  // A final character right after the parameters ends the sequence.
  if (p < end && *p >= 0x40 && *p <= 0x7E) {
    sequence_.final = char32_t(*p++);
    state_ = State::ground;
    if (!intermediateDropped_) handler_.controlSequence(sequence_);
  }
  return p;
}

template <class Handler>
qsizetype TerminalParser<Handler>::feed(QByteArrayView bytes) {
  if (highSurrogate_) {
    highSurrogate_ = 0;
    step(terminal_utf8::kReplacement);  // text ended on a lone high surrogate
  }
  return feedBytes(bytes.data(), bytes.data() + bytes.size()) - bytes.data();
}

template <class Handler>
const char* TerminalParser<Handler>::feedBytes(const char* p, const char* const end) {
  if (partialLength_ > 0) p = completePartial(p, end);
  while (p < end) {
    if (state_ == State::ground) {
      p = feedGround(p, end);
      if (p == end || pausing()) break;
    } else if (pausing()) {
      break;
    }
    if (state_ == State::csiEntry || state_ == State::csiParameter) {
      p = feedParameters(p, end);
      if (p == end) break;
      if (state_ == State::ground) continue;
    }
    p = feedCharacter(p, end);
  }
  return p;
}

// One character through the table. Returns where the next begins; the end when the end cuts
// this one, whose bytes are kept for the next input.
template <class Handler>
const char* TerminalParser<Handler>::feedCharacter(const char* p, const char* const end) {
  const terminal_utf8::Decoded decoded = terminal_utf8::decode(p, end);
  if (decoded.length == 0) {
    partialLength_ = int(end - p);
    std::copy(p, end, partial_.begin());
    return end;
  }
  const bool noncharacter = decoded.codepoint == 0xFFFE || decoded.codepoint == 0xFFFF;
  step(noncharacter ? terminal_utf8::kReplacement : decoded.codepoint);
  return p + decoded.length;
}

// The bytes kept from the last input, with what this one brings, read as if they had come
// together. Returns where the rest of the input begins.
template <class Handler>
const char* TerminalParser<Handler>::completePartial(const char* p, const char* const end) {
  while (partialLength_ > 0 && p < end) {
    // A character is at most four bytes: the kept ones and the first new ones tell it.
    std::array<char, 4> joined{};
    const auto kept = qsizetype(partialLength_);
    const qsizetype added = std::min<qsizetype>(qsizetype(joined.size()) - kept, end - p);
    std::copy(partial_.begin(), partial_.begin() + kept, joined.begin());
    std::copy(p, p + added, joined.begin() + kept);
    partialLength_ = 0;
    const char* const next = feedCharacter(joined.data(), joined.data() + kept + added);
    const qsizetype taken = next - joined.data();
    if (taken >= kept) return p + std::min(taken - kept, added);
    // A malformed start took a kept byte alone: the other kept bytes are read again.
    partialLength_ = int(kept - taken);
    std::copy(joined.begin() + taken, joined.begin() + kept, partial_.begin());
  }
  return p;
}

template <class Handler>
void TerminalParser<Handler>::feed(QStringView text) {
  constexpr qsizetype kPiece = 1024;
  char bytes[kPiece * 3 + 4];
  for (qsizetype at = 0; at < text.size(); at += kPiece) {
    char* const end =
        terminal_utf8::encodeText(text.sliced(at, std::min(kPiece, text.size() - at)), bytes, &highSurrogate_);
    feedBytes(bytes, end);
  }
}

template <class Handler>
void TerminalParser<Handler>::step(char32_t c) {
  const quint8 value = transition(state_, c);
  const auto action = Action(value >> 4);
  const quint8 next = value & 0x0F;
  switch (action) {
    case Action::none:
      break;
    case Action::print:
      handler_.print(&c, 1);
      break;
    case Action::execute:
      handler_.execute(c);
      break;
    case Action::collect:
      collect(c);
      break;
    case Action::param:
      parameter(c);
      break;
    case Action::escDispatch:
      sequence_.final = c;
      if (!intermediateDropped_) handler_.escapeSequence(sequence_);
      break;
    case Action::csiDispatch:
      sequence_.final = c;
      if (!intermediateDropped_) handler_.controlSequence(sequence_);
      break;
    case Action::put:
      putString(c);
      break;
  }
  if (next != kStay) {
    // Entering the passthrough state takes the DCS final character.
    if (State(next) == State::dcsPassthrough && state_ != State::dcsPassthrough) sequence_.final = c;
    enter(State(next));
  }
}

template <class Handler>
void TerminalParser<Handler>::enter(State next) {
  // Leaving a string hands it over.
  if (state_ == State::oscString && !stringDropped_) handler_.operatingSystemCommand(string_);
  if (state_ == State::dcsPassthrough && !stringDropped_ && !intermediateDropped_) {
    handler_.deviceControlString(sequence_, string_);
  }
  enterState(next);
}

}  // namespace quorindal
