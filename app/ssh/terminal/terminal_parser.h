#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <string>
#include <string_view>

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

// What the parser finds in the stream.
class TerminalParserHandler {
 public:
  virtual ~TerminalParserHandler() = default;
  // A run of printable ASCII characters (0x20-0x7E), the bulk of most output.
  virtual void printAscii(const char16_t* text, qsizetype length) = 0;
  // Other characters to show, in order.
  virtual void print(const char32_t* codepoints, qsizetype count) = 0;
  // A C0 or C1 control character.
  virtual void execute(char32_t control) = 0;
  virtual void escapeSequence(const TerminalSequence& sequence) = 0;
  virtual void controlSequence(const TerminalSequence& sequence) = 0;
  // The text of an operating system command (title, working directory …).
  virtual void operatingSystemCommand(std::u16string_view text) = 0;
  virtual void deviceControlString(const TerminalSequence& sequence, std::u16string_view data) = 0;
};

// The VT500-series parser (the DEC state diagram as a table), fed UTF-16 text. C1 controls
// are understood as their code points. Strings are bounded: a longer OSC or DCS string is
// dropped whole. Nothing it is given can make it loop, allocate without bound or fail.
class TerminalParser {
 public:
  static constexpr qsizetype kMaxStringLength = 4096;

  explicit TerminalParser(TerminalParserHandler& handler) : handler_(handler) {}

  // A surrogate pair split between two calls is joined.
  void feed(QStringView text);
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

 private:
  const char16_t* feedGround(const char16_t* p, const char16_t* end);
  const char16_t* feedParameters(const char16_t* p, const char16_t* end);
  void step(char32_t c);
  void enter(State next);
  void clear();
  void collect(char32_t c);
  void parameter(char32_t c);
  void startParameter(bool sub);
  void putString(char32_t c);

  TerminalParserHandler& handler_;
  State state_ = State::ground;
  TerminalSequence sequence_;
  bool parameterDropped_ = false;     // the current parameter did not fit
  bool intermediateDropped_ = false;  // too many intermediates: the sequence is not ours
  std::u16string string_;
  bool stringDropped_ = false;
  char16_t highSurrogate_ = 0;
};

}  // namespace quorindal
