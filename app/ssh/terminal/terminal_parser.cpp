#include "ssh/terminal/terminal_parser.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {
namespace {

using State = TerminalParser::State;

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

// One entry per state and input class: the action in the high nibble, the next state in the
// low one (kStay: no transition).
constexpr int kClasses = 0xA1;  // code points 0x00-0x9F, then everything from 0xA0 on
constexpr int kStates = 14;
constexpr quint8 kStay = 0x0F;
using Table = std::array<std::array<quint8, kClasses>, kStates>;

constexpr quint8 entry(Action action, quint8 next = kStay) { return quint8(quint8(action) << 4 | next); }
constexpr quint8 to(State state) { return quint8(state); }

constexpr Table buildTable() {
  Table table{};
  const auto range = [&](State state, int first, int last, quint8 value) {
    for (int c = first; c <= last; ++c) table[size_t(state)][size_t(c)] = value;
  };
  const auto c0 = [&](State state, quint8 value) {
    range(state, 0x00, 0x17, value);
    range(state, 0x19, 0x19, value);
    range(state, 0x1C, 0x1F, value);
  };
  for (int s = 0; s < kStates; ++s) {
    const State state = State(s);
    range(state, 0x00, kClasses - 1, entry(Action::none));
  }

  range(State::ground, 0x00, kClasses - 1, entry(Action::none));
  c0(State::ground, entry(Action::execute));
  range(State::ground, 0x20, 0x7E, entry(Action::print));
  range(State::ground, 0xA0, 0xA0, entry(Action::print));

  c0(State::escape, entry(Action::execute));
  range(State::escape, 0x20, 0x2F, entry(Action::collect, to(State::escapeIntermediate)));
  range(State::escape, 0x30, 0x7E, entry(Action::escDispatch, to(State::ground)));
  range(State::escape, 0x5B, 0x5B, entry(Action::none, to(State::csiEntry)));
  range(State::escape, 0x5D, 0x5D, entry(Action::none, to(State::oscString)));
  range(State::escape, 0x50, 0x50, entry(Action::none, to(State::dcsEntry)));
  range(State::escape, 0x58, 0x58, entry(Action::none, to(State::ignoredString)));
  range(State::escape, 0x5E, 0x5F, entry(Action::none, to(State::ignoredString)));
  range(State::escape, 0xA0, 0xA0, entry(Action::none, to(State::ground)));

  c0(State::escapeIntermediate, entry(Action::execute));
  range(State::escapeIntermediate, 0x20, 0x2F, entry(Action::collect));
  range(State::escapeIntermediate, 0x30, 0x7E, entry(Action::escDispatch, to(State::ground)));
  range(State::escapeIntermediate, 0xA0, 0xA0, entry(Action::none, to(State::ground)));

  c0(State::csiEntry, entry(Action::execute));
  range(State::csiEntry, 0x20, 0x2F, entry(Action::collect, to(State::csiIntermediate)));
  range(State::csiEntry, 0x30, 0x3B, entry(Action::param, to(State::csiParameter)));
  range(State::csiEntry, 0x3C, 0x3F, entry(Action::collect, to(State::csiParameter)));
  range(State::csiEntry, 0x40, 0x7E, entry(Action::csiDispatch, to(State::ground)));
  range(State::csiEntry, 0xA0, 0xA0, entry(Action::none, to(State::csiIgnore)));

  c0(State::csiParameter, entry(Action::execute));
  range(State::csiParameter, 0x30, 0x3B, entry(Action::param));
  range(State::csiParameter, 0x3C, 0x3F, entry(Action::none, to(State::csiIgnore)));
  range(State::csiParameter, 0x20, 0x2F, entry(Action::collect, to(State::csiIntermediate)));
  range(State::csiParameter, 0x40, 0x7E, entry(Action::csiDispatch, to(State::ground)));
  range(State::csiParameter, 0xA0, 0xA0, entry(Action::none, to(State::csiIgnore)));

  c0(State::csiIntermediate, entry(Action::execute));
  range(State::csiIntermediate, 0x20, 0x2F, entry(Action::collect));
  range(State::csiIntermediate, 0x30, 0x3F, entry(Action::none, to(State::csiIgnore)));
  range(State::csiIntermediate, 0x40, 0x7E, entry(Action::csiDispatch, to(State::ground)));
  range(State::csiIntermediate, 0xA0, 0xA0, entry(Action::none, to(State::csiIgnore)));

  c0(State::csiIgnore, entry(Action::execute));
  range(State::csiIgnore, 0x40, 0x7E, entry(Action::none, to(State::ground)));

  range(State::dcsEntry, 0x20, 0x2F, entry(Action::collect, to(State::dcsIntermediate)));
  range(State::dcsEntry, 0x30, 0x3B, entry(Action::param, to(State::dcsParameter)));
  range(State::dcsEntry, 0x3C, 0x3F, entry(Action::collect, to(State::dcsParameter)));
  range(State::dcsEntry, 0x40, 0x7E, entry(Action::none, to(State::dcsPassthrough)));
  range(State::dcsEntry, 0xA0, 0xA0, entry(Action::none, to(State::dcsIgnore)));

  range(State::dcsParameter, 0x30, 0x3B, entry(Action::param));
  range(State::dcsParameter, 0x3C, 0x3F, entry(Action::none, to(State::dcsIgnore)));
  range(State::dcsParameter, 0x20, 0x2F, entry(Action::collect, to(State::dcsIntermediate)));
  range(State::dcsParameter, 0x40, 0x7E, entry(Action::none, to(State::dcsPassthrough)));
  range(State::dcsParameter, 0xA0, 0xA0, entry(Action::none, to(State::dcsIgnore)));

  range(State::dcsIntermediate, 0x20, 0x2F, entry(Action::collect));
  range(State::dcsIntermediate, 0x30, 0x3F, entry(Action::none, to(State::dcsIgnore)));
  range(State::dcsIntermediate, 0x40, 0x7E, entry(Action::none, to(State::dcsPassthrough)));
  range(State::dcsIntermediate, 0xA0, 0xA0, entry(Action::none, to(State::dcsIgnore)));

  c0(State::dcsPassthrough, entry(Action::put));
  range(State::dcsPassthrough, 0x20, 0x7E, entry(Action::put));
  range(State::dcsPassthrough, 0xA0, 0xA0, entry(Action::put));

  range(State::oscString, 0x07, 0x07, entry(Action::none, to(State::ground)));  // BEL ends it, as in xterm
  range(State::oscString, 0x20, 0x7E, entry(Action::put));
  range(State::oscString, 0xA0, 0xA0, entry(Action::put));

  // Anywhere.
  for (int s = 0; s < kStates; ++s) {
    const State state = State(s);
    range(state, 0x18, 0x18, entry(Action::execute, to(State::ground)));
    range(state, 0x1A, 0x1A, entry(Action::execute, to(State::ground)));
    range(state, 0x1B, 0x1B, entry(Action::none, to(State::escape)));
    range(state, 0x80, 0x8F, entry(Action::execute, to(State::ground)));
    range(state, 0x91, 0x97, entry(Action::execute, to(State::ground)));
    range(state, 0x99, 0x9A, entry(Action::execute, to(State::ground)));
    range(state, 0x9C, 0x9C, entry(Action::none, to(State::ground)));
    range(state, 0x98, 0x98, entry(Action::none, to(State::ignoredString)));
    range(state, 0x9E, 0x9F, entry(Action::none, to(State::ignoredString)));
    range(state, 0x90, 0x90, entry(Action::none, to(State::dcsEntry)));
    range(state, 0x9D, 0x9D, entry(Action::none, to(State::oscString)));
    range(state, 0x9B, 0x9B, entry(Action::none, to(State::csiEntry)));
  }
  return table;
}

constexpr Table kTable = buildTable();

}  // namespace

void TerminalParser::reset() {
  state_ = State::ground;
  clear();
  string_.clear();
  stringDropped_ = false;
  highSurrogate_ = 0;
}

namespace {

// The end of the run of printable ASCII (0x20-0x7E) that starts at `p`.
const char16_t* asciiRunEnd(const char16_t* p, const char16_t* end) {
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

}  // namespace

// Text and the controls between it, the bulk of most output, without the table: runs of
// printable ASCII go out whole, C0 controls at once, and ESC [ goes straight to the CSI
// parameters. Returns where it stopped: the end, or a unit for the general path.
const char16_t* TerminalParser::feedGround(const char16_t* p, const char16_t* const end) {
  for (;;) {
    const char16_t* const run = asciiRunEnd(p, end);
    if (run != p) {
      handler_.printAscii(p, run - p);
      p = run;
      if (p == end) return p;
    }
    const char16_t c = *p;
    if (c >= 0x20) return p;
    if (c != 0x1B) {
      // In the ground state every C0 control but ESC is executed and changes no state.
      ++p;
      handler_.execute(c);
      if (p == end) return p;
      continue;
    }
    if (p + 1 == end || p[1] != u'[') return p;
    clear();
    state_ = State::csiEntry;
    return p + 2;
  }
}

// CSI parameters, the bulk of colourful output, without the table. Returns where it stopped.
const char16_t* TerminalParser::feedParameters(const char16_t* p, const char16_t* const end) {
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

void TerminalParser::feed(QStringView text) {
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

void TerminalParser::step(char32_t c) {
  const quint8 value = kTable[size_t(state_)][size_t(std::min<char32_t>(c, kClasses - 1))];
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

void TerminalParser::enter(State next) {
  // Leaving a string hands it over.
  if (state_ == State::oscString && !stringDropped_) handler_.operatingSystemCommand(string_);
  if (state_ == State::dcsPassthrough && !stringDropped_ && !intermediateDropped_) {
    handler_.deviceControlString(sequence_, string_);
  }
  state_ = next;
  switch (next) {
    case State::escape:
    case State::csiEntry:
    case State::dcsEntry:
      clear();
      break;
    case State::oscString:
    case State::dcsPassthrough:
      string_.clear();
      stringDropped_ = false;
      break;
    default:
      break;
  }
}

void TerminalParser::clear() {
  sequence_.final = 0;
  sequence_.leader = 0;
  sequence_.intermediateCount = 0;
  sequence_.size = 0;
  parameterDropped_ = false;
  intermediateDropped_ = false;
}

void TerminalParser::collect(char32_t c) {
  if (c >= 0x3C && c <= 0x3F) {
    sequence_.leader = char(c);
    return;
  }
  if (sequence_.intermediateCount == TerminalSequence::kMaxIntermediates) {
    intermediateDropped_ = true;
    return;
  }
  sequence_.intermediates[size_t(sequence_.intermediateCount++)] = char(c);
}

void TerminalParser::parameter(char32_t c) {
  if (sequence_.size == 0 && !parameterDropped_) startParameter(false);
  if (c == ';' || c == ':') {
    startParameter(c == ':');
    return;
  }
  if (parameterDropped_) return;
  int& value = sequence_.values[size_t(sequence_.size - 1)];
  value = std::min((value < 0 ? 0 : value * 10) + int(c - '0'), TerminalSequence::kMaxValue);
}

void TerminalParser::startParameter(bool sub) {
  if (sequence_.size == TerminalSequence::kMaxParameters) {
    parameterDropped_ = true;
    return;
  }
  sequence_.values[size_t(sequence_.size)] = -1;
  sequence_.subParameter[size_t(sequence_.size)] = sub;
  ++sequence_.size;
}

void TerminalParser::putString(char32_t c) {
  if (stringDropped_) return;
  const qsizetype units = c >= 0x10000 ? 2 : 1;
  if (qsizetype(string_.size()) + units > kMaxStringLength) {
    stringDropped_ = true;
    string_.clear();
    return;
  }
  if (c >= 0x10000) {
    string_ += char16_t(0xD800 + ((c - 0x10000) >> 10));
    string_ += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    string_ += char16_t(c);
  }
}

}  // namespace quorindal
