/*
 * Parses terminal control sequences with a table: for a state and a code point, transition looks
 * up one byte that packs an action with the next state. enterState switches the state and clears
 * what the new sequence or string will refill. Meanwhile collect and parameter fill sequence_, and
 * putString fills string_, each within a fixed limit beyond which input is dropped and a flag
 * remembers it. collectParametersOneByOne does the work of parameter for a whole run of bytes. All
 * of this is kept in members, so a sequence may be split between two pieces of input.
 */
#include "ssh/terminal/terminal_parser.h"

#include <algorithm>

namespace quorindal {
namespace {

using State = TerminalParserBase::State;
using Action = TerminalParserBase::Action;

// One entry per state and input class.
constexpr int kClasses = 0xA1;  // code points 0x00-0x9F, then everything from 0xA0 on
// Must equal the number of State values, since each one indexes a row of the table.
constexpr int kStates = 14;
constexpr quint8 kStay = TerminalParserBase::kStay;
using TransitionTable = std::array<std::array<quint8, kClasses>, kStates>;

// The action takes the high four bits and the next state the low four, which hold the states 0 to
// 13; kStay has to fit there too without equalling any of them.
constexpr quint8 entry(Action action, quint8 next = kStay) { return quint8(quint8(action) << 4 | next); }
constexpr quint8 to(State state) { return quint8(state); }

// Later ranges overwrite earlier ones, so order matters. In the escape state, 0x30 to 0x7E is
// first filled with escDispatch, then '[' (0x5B) is replaced by the step to csiEntry; swapping the
// two lines would lose CSI sequences.
constexpr TransitionTable buildTable() {
  TransitionTable table{};
  const auto range = [&](State state, int first, int last, quint8 value) {
    for (int c = first; c <= last; ++c) table[size_t(state)][size_t(c)] = value;
  };
  // Leaves out 0x18, 0x1A and 0x1B, which the last loop sets for every state.
  const auto c0 = [&](State state, quint8 value) {
    range(state, 0x00, 0x17, value);
    range(state, 0x19, 0x19, value);
    range(state, 0x1C, 0x1F, value);
  };
  // Whatever no later line sets does nothing and keeps the state, as DEL (0x7F) does in every
  // state.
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
  // A byte from '<' to '?' counts only directly after the CSI; once in csiParameter, the same byte
  // sends the sequence to csiIgnore.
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

  // A malformed sequence is swallowed up to its final byte without a dispatch, so its tail is not
  // printed as text. Control characters inside it are still executed.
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

  // Control characters are data here, whereas oscString skips them, apart from BEL and those
  // handled in every state.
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

// Built at compile time, so a range reaching outside the table fails to compile.
constexpr TransitionTable kTable = buildTable();

}  // namespace

void TerminalParserBase::reset() {
  state_ = State::ground;
  clear();
  string_.clear();
  stringDropped_ = false;
  partialLength_ = 0;
  highSurrogate_ = 0;
}

// Code points from 0xA0 up share the last column: U+00E9 and U+1F600 both look up class 0xA0.
quint8 TerminalParserBase::transition(State state, char32_t c) {
  return kTable[size_t(state)][size_t(std::min<char32_t>(c, kClasses - 1))];
}

// The parameter and intermediate states clear nothing, so bytes gathered on the way to them last
// until the dispatch. A string is cleared on entering its state, not on leaving, and so can still
// be read after its end.
void TerminalParserBase::enterState(State next) {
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

// Gives the same result as calling parameter for each byte, but works on local copies written back
// at the end. Stops at the first byte that is no digit, ';' or ':' and returns its position. A
// number cut by the end of the input goes on from its stored value: "12" and then "3" gives 123.
const char* TerminalParserBase::collectParametersOneByOne(const char* p, const char* const end) {
  int count = sequence_.size;
  int* const values = sequence_.values.data();
  bool dropped = parameterDropped_;
  while (p < end) {
    // A byte below '0' wraps around to a huge unsigned value, so one comparison checks both ends
    // of the range.
    unsigned digit = unsigned(*p) - '0';
    if (digit <= 9) {
      if (count == 0) {
        values[0] = -1;
        count = 1;
      }
      // A whole number at once; a dropped parameter's digits go nowhere.
      int value = std::max(values[count - 1], 0);
      do {
        // Clamped at each digit, not once at the end, so a long run of digits cannot grow without
        // bound; kMaxValue * 10 + 9 has to fit in an int.
        value = std::min(value * 10 + int(digit), TerminalSequence::kMaxValue);
        ++p;
      } while (p < end && (digit = unsigned(*p) - '0') <= 9);
      if (!dropped) values[count - 1] = value;
      continue;
    }
    const char c = *p;
    if (c != ';' && c != ':') break;
    if (count == 0) {
      values[0] = -1;
      count = 1;
    }
    if (count == TerminalSequence::kMaxParameters) {
      dropped = true;
    } else {
      values[count] = -1;
      // Marks the value after the colon, not the one before: "4:3" stores 4 and 3 and sets bit 1.
      // One bit per parameter means kMaxParameters can be 32 at most.
      if (c == ':') sequence_.subParameters |= 1u << count;
      ++count;
    }
    ++p;
  }
  sequence_.size = count;
  parameterDropped_ = dropped;
  return p;
}

// The leader has its own field and uses up no intermediate slot. Intermediates beyond the limit
// are not stored, only noted in intermediateDropped_.
void TerminalParserBase::collect(char32_t c) {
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

void TerminalParserBase::parameter(char32_t c) {
  // The first byte opens parameter 0 even when it is a separator, so ";5" yields an omitted value
  // and then 5.
  if (sequence_.size == 0 && !parameterDropped_) startParameter(false);
  if (c == ';' || c == ':') {
    startParameter(c == ':');
    return;
  }
  if (parameterDropped_) return;
  int& value = sequence_.values[size_t(sequence_.size - 1)];
  // The -1 of a fresh parameter counts as 0 here: "38" goes from -1 to 3 to 38.
  value = std::min((value < 0 ? 0 : value * 10) + int(c - '0'), TerminalSequence::kMaxValue);
}

void TerminalParserBase::startParameter(bool sub) {
  if (sequence_.size == TerminalSequence::kMaxParameters) {
    parameterDropped_ = true;
    return;
  }
  // -1 marks a parameter without digits, which keeps it distinct from a written 0: "1;;3" becomes
  // 1, -1, 3.
  sequence_.values[size_t(sequence_.size)] = -1;
  if (sub) sequence_.subParameters |= 1u << sequence_.size;
  ++sequence_.size;
}

void TerminalParserBase::putString(char32_t c) {
  if (stringDropped_) return;
  const qsizetype units = c >= 0x10000 ? 2 : 1;
  const qsizetype size = qsizetype(string_.size()) + units;
  // An oversized string is discarded whole, not cut short, and the rest of it is ignored until a
  // new string begins or reset is called. Only an OSC string starting with "52;" may grow past
  // kMaxStringLength, up to the clipboard limit.
  if (size > kMaxStringLength &&
      (size > kMaxClipboardStringLength || state_ != State::oscString || !string_.starts_with(u"52;"))) {
    stringDropped_ = true;
    string_.clear();
    return;
  }
  if (c >= 0x10000) {
    // Splits the code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give 0xD83D and lower ten bits 0x200 give 0xDE00.
    string_ += char16_t(0xD800 + ((c - 0x10000) >> 10));
    string_ += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    string_ += char16_t(c);
  }
}

}  // namespace quorindal
