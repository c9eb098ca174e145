#pragma once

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
  // Parameters in order, sub-parameters (after ':') included and flagged; -1 when omitted.
  int size = 0;
  std::array<int, kMaxParameters> values{};
  std::array<bool, kMaxParameters> subParameter{};

  // The parameter at `index`, or `fallback` when it is absent or omitted.
  int parameter(int index, int fallback) const {
    return index < size && values[size_t(index)] >= 0 ? values[size_t(index)] : fallback;
  }
  // A count: absent, omitted and 0 all mean 1.
  int count(int index) const { return std::max(parameter(index, 1), 1); }
  char intermediate() const { return intermediateCount > 0 ? intermediates[0] : 0; }
};

// What the parser finds in the stream: the handler a TerminalParser is made for has these
// member functions (called directly, so the model's line feeds cost no virtual call; this
// interface serves a handler that wants to be one).
class TerminalParserHandler {
 public:
  virtual ~TerminalParserHandler() = default;
  // A run of printable ASCII characters (0x20-0x7E), the bulk of most output.
  virtual void printAscii(const char16_t* text, qsizetype length) = 0;
  // Other characters to show, in order.
  virtual void print(const char32_t* codepoints, qsizetype count) = 0;
  // A C0 or C1 control character.
  virtual void execute(char32_t control) = 0;
  // Right after a line feed, the text from `p` on: the handler may take whole lines of
  // printable ASCII, each ended by CR LF, as if they came one by one (what a flood of output
  // is). Returns where it stopped: `p` when it took none.
  virtual const char16_t* printLines(const char16_t* p, const char16_t* /*end*/) { return p; }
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

  // The end of the run of printable ASCII (0x20-0x7E) that starts at `p`.
  static const char16_t* asciiRunEnd(const char16_t* p, const char16_t* end) {
#if defined(__SSE2__)
    const __m128i belowSpace = _mm_set1_epi16(0x1F);
    const __m128i delete_ = _mm_set1_epi16(0x7F);
    for (; end - p >= 8; p += 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Signed compares: units from 0x8000 on are negative and fail the first one.
      const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(units, belowSpace), _mm_cmplt_epi16(units, delete_));
      const auto mask = unsigned(_mm_movemask_epi8(printable));
      if (mask != 0xFFFF) return p + std::countr_one(mask) / 2;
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
  void clear();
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
  char16_t highSurrogate_ = 0;
};

// The VT500-series parser (the DEC state diagram as a table), fed UTF-16 text and telling
// `Handler` what it finds (see TerminalParserHandler). C1 controls are understood as their
// code points. Strings are bounded: a longer OSC or DCS string is dropped whole. Nothing it is
// given can make it loop, allocate without bound or fail.
template <class Handler>
class TerminalParser : public TerminalParserBase {
 public:
  explicit TerminalParser(Handler& handler) : handler_(handler) {}

  // A surrogate pair split between two calls is joined.
  void feed(QStringView text);

 private:
  const char16_t* feedGround(const char16_t* p, const char16_t* end);
  const char16_t* feedParameters(const char16_t* p, const char16_t* end);
  void step(char32_t c);
  void enter(State next);

  Handler& handler_;
};

// Text and the controls between it, the bulk of most output, without the table: runs of
// printable ASCII go out whole, C0 controls at once, and ESC [ goes straight to the CSI
// parameters. Returns where it stopped: the end, or a unit for the general path.
template <class Handler>
const char16_t* TerminalParser<Handler>::feedGround(const char16_t* p, const char16_t* const end) {
  for (;;) {
    const char16_t* const run = asciiRunEnd(p, end);
    if (run != p) {
      handler_.printAscii(p, run - p);
      p = run;
      if (p == end) return p;
    }
    char16_t c = *p;
    // In the ground state every C0 control but ESC is executed and changes no state. They
    // often come in pairs (CR LF): the next is taken at once, without looking for text.
    while (c < 0x20 && c != 0x1B) {
      ++p;
      handler_.execute(c);
      if (p == end) return p;
      if (c == u'\n') {
        p = handler_.printLines(p, end);
        if (p == end) return p;
      }
      c = *p;
    }
    if (c >= 0x20) {
      if (c < 0x7F) continue;
      return p;
    }
    if (p + 1 == end || p[1] != u'[') return p;
    clear();
    state_ = State::csiEntry;
    return p + 2;
  }
}

// CSI parameters, the bulk of colourful output, without the table. Returns where it stopped.
template <class Handler>
const char16_t* TerminalParser<Handler>::feedParameters(const char16_t* p, const char16_t* const end) {
  int count = sequence_.size;
  bool dropped = parameterDropped_;
  int* const values = sequence_.values.data();
  bool* const sub = sequence_.subParameter.data();
  const char16_t* const start = p;
  while (p < end) {
    unsigned digit = unsigned(*p) - u'0';
    if (digit <= 9) {
      if (count == 0) {
        values[0] = -1;
        sub[0] = false;
        count = 1;
      }
      // A whole number at once; a dropped parameter's digits go nowhere.
      int value = std::max(values[count - 1], 0);
      do {
        value = std::min(value * 10 + int(digit), TerminalSequence::kMaxValue);
        ++p;
      } while (p < end && (digit = unsigned(*p) - u'0') <= 9);
      if (!dropped) values[count - 1] = value;
      continue;
    }
    const char16_t c = *p;
    if (c != u';' && c != u':') break;
    if (count == 0) {
      values[0] = -1;
      sub[0] = false;
      count = 1;
    }
    if (count == TerminalSequence::kMaxParameters) {
      dropped = true;
    } else {
      values[count] = -1;
      sub[count] = c == u':';
      ++count;
    }
    ++p;
  }
  sequence_.size = count;
  parameterDropped_ = dropped;
  if (p != start) state_ = State::csiParameter;
  // A final character right after the parameters ends the sequence.
  if (p < end && *p >= 0x40 && *p <= 0x7E) {
    sequence_.final = *p++;
    state_ = State::ground;
    if (!intermediateDropped_) handler_.controlSequence(sequence_);
  }
  return p;
}

template <class Handler>
void TerminalParser<Handler>::feed(QStringView text) {
  const char16_t* p = text.utf16();
  const char16_t* const end = p + text.size();
  while (p < end) {
    if (!highSurrogate_) {
      if (state_ == State::ground) {
        p = feedGround(p, end);
        if (p == end) break;
      }
      if (state_ == State::csiEntry || state_ == State::csiParameter) {
        p = feedParameters(p, end);
        if (p == end) break;
        if (state_ == State::ground) continue;
      }
    }
    char32_t c = *p++;
    if (highSurrogate_) {
      const char32_t high = std::exchange(highSurrogate_, 0);
      if (c >= 0xDC00 && c < 0xE000) {
        c = 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00);
      } else {
        step(0xFFFD);  // a lone high surrogate; this unit is looked at on its own
      }
    }
    if (c >= 0xD800 && c < 0xE000) {
      if (c < 0xDC00) {
        highSurrogate_ = char16_t(c);
        continue;
      }
      c = 0xFFFD;  // a lone low surrogate
    } else if (c == 0xFFFE || c == 0xFFFF) {
      c = 0xFFFD;  // noncharacters: the screen keeps these values for itself
    }
    if (state_ == State::ground && c >= 0xA0) {
      // Other characters to show are gathered too, up to the next control or sequence.
      char32_t run[256];
      qsizetype count = 0;
      run[count++] = c;
      while (p < end && count < qsizetype(std::size(run))) {
        char32_t next = *p;
        if (next < 0x20 || next == 0x7F || (next >= 0x80 && next < 0xA0) || next == 0xFFFE || next == 0xFFFF) break;
        if (next >= 0xD800 && next < 0xE000) {
          // Only a whole surrogate pair joins the run.
          if (next >= 0xDC00 || p + 1 == end || p[1] < 0xDC00 || p[1] >= 0xE000) break;
          next = 0x10000 + ((next - 0xD800) << 10) + (p[1] - 0xDC00);
          ++p;
        }
        ++p;
        run[count++] = next;
      }
      handler_.print(run, count);
      continue;
    }
    step(c);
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
