#include "ssh/terminal/terminal_input.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace quorindal {
namespace {

constexpr int S = kTerminalShift;
constexpr int A = kTerminalAlt;
constexpr int C = kTerminalControl;

TEST(TerminalInput, KeysFollowTheModesAndModifiers) {
  TerminalInputModes normal;
  TerminalInputModes application;
  application.applicationCursorKeys = true;
  application.applicationKeypad = true;
  TerminalInputModes newline;
  newline.newlineMode = true;
  struct Case {
    TerminalKeyPress key;
    int modifiers;
    const TerminalInputModes& modes;
    QString sent;
  };
  using enum TerminalKey;
  const Case cases[] = {
      {{enter}, 0, normal, "\r"},
      {{enter}, A, normal, "\x1b\r"},
      {{enter}, C, normal, "\x1b[13;5u"},
      {{enter}, 0, newline, "\r\n"},
      {{tab}, 0, normal, "\t"},
      {{tab}, S, normal, "\x1b[Z"},
      {{tab}, S | C, normal, "\x1b[1;6Z"},
      {{tab}, C, normal, "\x1b[9;5u"},
      {{backspace}, 0, normal, "\x7f"},
      {{backspace}, A, normal, "\x1b\x7f"},
      {{escape}, 0, normal, "\x1b"},
      {{up}, 0, normal, "\x1b[A"},
      {{up}, 0, application, "\x1bOA"},
      {{right}, C, application, "\x1b[1;5C"},
      {{home}, 0, application, "\x1bOH"},
      {{end}, S, normal, "\x1b[1;2F"},
      {{deleteKey}, 0, normal, "\x1b[3~"},
      {{pageUp}, A, normal, "\x1b[5;3~"},
      {{function, 1}, 0, normal, "\x1bOP"},
      {{function, 4}, C, normal, "\x1b[1;5S"},
      {{function, 5}, 0, normal, "\x1b[15~"},
      {{function, 12}, S, normal, "\x1b[24;2~"},
      {{function, 13}, 0, normal, ""},
      {{keypad7}, 0, normal, "7"},
      {{keypad7}, 0, application, "\x1bOw"},
      {{keypadEnter}, 0, normal, "\r"},
      {{keypadEnter}, 0, application, "\x1bOM"},
      {{keypadMinus}, S, normal, "\x1b[45;2u"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent.toStdString());
    EXPECT_EQ(terminal_input::key(c.key, c.modifiers, c.modes), c.sent);
  }
}

TEST(TerminalInput, CharactersWithModifiers) {
  struct Case {
    char32_t character;
    int modifiers;
    QString sent;
  };
  const Case cases[] = {
      {U'a', 0, "a"},
      {U'A', S, "A"},
      {U'a', A,
       "\x1b"
       "a"},
      {U'a', C, "\x01"},
      {U'z', C | A, "\x1b\x1a"},
      {U' ', C, QString(QChar(0))},
      {U' ', S, "\x1b[32;2u"},
      {U'1', C, "\x1b[49;5u"},
      {U'A', C | S, "\x1b[65;5u"},
      {U'é', 0, "é"},
      {U'😀', A, "\x1b😀"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent.toStdString());
    EXPECT_EQ(terminal_input::character(c.character, c.modifiers), c.sent);
  }
}

TEST(TerminalInput, FocusReportsOnlyWhenAskedFor) {
  TerminalInputModes modes;
  EXPECT_EQ(terminal_input::focus(true, modes), "");
  modes.focusReports = true;
  EXPECT_EQ(terminal_input::focus(true, modes), "\x1b[I");
  EXPECT_EQ(terminal_input::focus(false, modes), "\x1b[O");
}

// Press the left button at row 4 column 9, drag to row 5 column 10, release; then a right
// click with Shift and Ctrl, the wheel with Alt, and a press far out at row 299 column 249.
TEST(TerminalInput, MouseReportsFollowModeAndEncoding) {
  struct Case {
    const char* name;
    TerminalMouseMode mode;
    TerminalMouseEncoding encoding;
    QStringList sent;
  };
  using Mode = TerminalMouseMode;
  using Encoding = TerminalMouseEncoding;
  const QString farX10 = QStringLiteral("\x1b[M!~~");
  const Case cases[] = {
      {"none", Mode::none, Encoding::sgr, {"", "", "", "", "", "", "", "", ""}},
      {"click, SGR",
       Mode::click,
       Encoding::sgr,
       {"", "\x1b[<0;10;5M", "", "\x1b[<0;11;6m", "\x1b[<22;11;6M", "\x1b[<2;11;6m", "\x1b[<73;11;6M", "",
        "\x1b[<1;250;300M"}},
      {"drag, SGR",
       Mode::drag,
       Encoding::sgr,
       {"", "\x1b[<0;10;5M", "\x1b[<32;11;6M", "\x1b[<0;11;6m", "\x1b[<22;11;6M", "\x1b[<2;11;6m", "\x1b[<73;11;6M", "",
        "\x1b[<1;250;300M"}},
      {"move, SGR",
       Mode::move,
       Encoding::sgr,
       {"\x1b[<35;10;5M", "\x1b[<0;10;5M", "\x1b[<32;11;6M", "\x1b[<0;11;6m", "\x1b[<22;11;6M", "\x1b[<2;11;6m",
        "\x1b[<73;11;6M", "\x1b[<35;250;300M", "\x1b[<1;250;300M"}},
      {"drag, X10",
       Mode::drag,
       Encoding::x10,
       {"", "\x1b[M *%", "\x1b[M@+&", "\x1b[M#+&", "\x1b[M6+&", "\x1b[M#+&", "\x1b[Mi+&", "", farX10}},
      {"click, urxvt",
       Mode::click,
       Encoding::urxvt,
       {"", "\x1b[32;10;5M", "", "\x1b[35;11;6M", "\x1b[54;11;6M", "\x1b[35;11;6M", "\x1b[105;11;6M", "",
        "\x1b[33;250;300M"}},
      {"click, UTF-8",
       Mode::click,
       Encoding::utf8,
       {"", "\x1b[M *%", "", "\x1b[M#+&", "\x1b[M6+&", "\x1b[M#+&", "\x1b[Mi+&", "",
        QStringLiteral("\x1b[M!") + QChar(250 + 32) + QChar(300 + 32)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalInputModes modes;
    modes.mouseMode = c.mode;
    modes.mouseEncoding = c.encoding;
    TerminalMouseInput mouse;
    const QStringList sent{
        mouse.move(4, 9, 0, modes),
        mouse.button(1, true, 0, modes),
        mouse.move(5, 10, 0, modes),
        mouse.button(1, false, 0, modes),
        mouse.button(3, true, S | C, modes),
        mouse.button(3, false, 0, modes),
        mouse.button(5, true, A, modes) + mouse.button(5, false, A, modes),
        mouse.move(299, 249, 0, modes),
        mouse.button(2, true, 0, modes),
    };
    EXPECT_EQ(sent, c.sent);
  }
}

}  // namespace
}  // namespace quorindal
