#include "ssh/terminal/terminal_keys.h"

#include <Qt>

#include <vterm_keycodes.h>

namespace quorindal {

std::optional<int> terminalKeyOf(int qtKey, bool keypad) {
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VTERM_KEY_KP_0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk:
        return VTERM_KEY_KP_MULT;
      case Qt::Key_Plus:
        return VTERM_KEY_KP_PLUS;
      case Qt::Key_Comma:
        return VTERM_KEY_KP_COMMA;
      case Qt::Key_Minus:
        return VTERM_KEY_KP_MINUS;
      case Qt::Key_Period:
        return VTERM_KEY_KP_PERIOD;
      case Qt::Key_Slash:
        return VTERM_KEY_KP_DIVIDE;
      case Qt::Key_Enter:
        return VTERM_KEY_KP_ENTER;
      case Qt::Key_Equal:
        return VTERM_KEY_KP_EQUAL;
      default:
        break;
    }
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35) return VTERM_KEY_FUNCTION(qtKey - Qt::Key_F1 + 1);
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
      return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
      return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
      return VTERM_KEY_UP;
    case Qt::Key_Down:
      return VTERM_KEY_DOWN;
    case Qt::Key_Left:
      return VTERM_KEY_LEFT;
    case Qt::Key_Right:
      return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
      return VTERM_KEY_INS;
    case Qt::Key_Delete:
      return VTERM_KEY_DEL;
    case Qt::Key_Home:
      return VTERM_KEY_HOME;
    case Qt::Key_End:
      return VTERM_KEY_END;
    case Qt::Key_PageUp:
      return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
      return VTERM_KEY_PAGEDOWN;
    default:
      return std::nullopt;
  }
}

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
