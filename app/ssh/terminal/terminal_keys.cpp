/*
 * Maps Qt key codes to the terminal's named keys and to the control characters typed with Ctrl.
 * Both functions are plain lookups without state, and nullopt means the key is not in that lookup,
 * so a caller can try the next one.
 */
#include "ssh/terminal/terminal_keys.h"

#include <Qt>

namespace quorindal {

std::optional<TerminalKeyPress> terminalKeyOf(int qtKey, bool keypad) {
  using enum TerminalKey;
  // The keypad flag is tried first, as digits, operators and Enter share their Qt codes with the
  // main keys. Keypad arrows and Home are not in this switch and fall through to the same result
  // as the main ones.
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
      return TerminalKeyPress{TerminalKey(int(keypad0) + (qtKey - Qt::Key_0))};
    switch (qtKey) {
      case Qt::Key_Asterisk:
        return TerminalKeyPress{keypadMultiply};
      case Qt::Key_Plus:
        return TerminalKeyPress{keypadPlus};
      case Qt::Key_Comma:
        return TerminalKeyPress{keypadComma};
      case Qt::Key_Minus:
        return TerminalKeyPress{keypadMinus};
      case Qt::Key_Period:
        return TerminalKeyPress{keypadPeriod};
      case Qt::Key_Slash:
        return TerminalKeyPress{keypadDivide};
      case Qt::Key_Enter:
        return TerminalKeyPress{keypadEnter};
      case Qt::Key_Equal:
        return TerminalKeyPress{keypadEqual};
      default:
        break;
    }
  }
  // The number counts from 1, so Key_F5 carries 5.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return TerminalKeyPress{function, qtKey - Qt::Key_F1 + 1};
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return TerminalKeyPress{enter};
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab. It becomes tab here, and the Shift bit in the modifiers
    // is what later selects the back-tab sequence.
    case Qt::Key_Backtab:
      return TerminalKeyPress{tab};
    case Qt::Key_Backspace:
      return TerminalKeyPress{backspace};
    case Qt::Key_Escape:
      return TerminalKeyPress{escape};
    case Qt::Key_Up:
      return TerminalKeyPress{up};
    case Qt::Key_Down:
      return TerminalKeyPress{down};
    case Qt::Key_Left:
      return TerminalKeyPress{left};
    case Qt::Key_Right:
      return TerminalKeyPress{right};
    case Qt::Key_Insert:
      return TerminalKeyPress{insert};
    case Qt::Key_Delete:
      return TerminalKeyPress{deleteKey};
    case Qt::Key_Home:
      return TerminalKeyPress{home};
    case Qt::Key_End:
      return TerminalKeyPress{end};
    case Qt::Key_PageUp:
      return TerminalKeyPress{pageUp};
    case Qt::Key_PageDown:
      return TerminalKeyPress{pageDown};
    default:
      return std::nullopt;
  }
}

// Test the optional and not the character: Ctrl+Space gives a present '\0'. Letters count from 1,
// so Key_C is 3 and Key_Z is 26; digits 2 to 8 repeat the codes of the punctuation keys beside
// them.
std::optional<char> terminalControlCode(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return char(qtKey - Qt::Key_A + 1);
  switch (qtKey) {
    case Qt::Key_Space:
    case Qt::Key_At:
    case Qt::Key_2:
      return '\0';
    case Qt::Key_BracketLeft:
    case Qt::Key_3:
      return '\x1b';
    case Qt::Key_Backslash:
    case Qt::Key_4:
      return '\x1c';
    case Qt::Key_BracketRight:
    case Qt::Key_5:
      return '\x1d';
    case Qt::Key_AsciiCircum:
    case Qt::Key_6:
      return '\x1e';
    case Qt::Key_Underscore:
    case Qt::Key_Slash:
    case Qt::Key_7:
      return '\x1f';
    case Qt::Key_Question:
    case Qt::Key_8:
      return '\x7f';
    default:
      return std::nullopt;
  }
}

}  // namespace quorindal
