#pragma once

#include <optional>

namespace quorindal {

// The keys that are not plain text, as the terminal encodes them.
enum class TerminalKey {
  enter,
  tab,
  backspace,
  escape,
  up,
  down,
  left,
  right,
  insert,
  deleteKey,
  home,
  end,
  pageUp,
  pageDown,
  function,  // F1-F35: the number goes with it
  keypad0,
  keypad1,
  keypad2,
  keypad3,
  keypad4,
  keypad5,
  keypad6,
  keypad7,
  keypad8,
  keypad9,
  keypadMultiply,
  keypadPlus,
  keypadComma,
  keypadMinus,
  keypadPeriod,
  keypadDivide,
  keypadEnter,
  keypadEqual,
};

struct TerminalKeyPress {
  TerminalKey key;
  int function = 0;  // 1-35 for TerminalKey::function
  friend bool operator==(const TerminalKeyPress&, const TerminalKeyPress&) = default;
};

// The terminal key for a Qt key that is not plain text: Return, arrows, editing and
// function keys, and the keypad's keys when `keypad` is set.
std::optional<TerminalKeyPress> terminalKeyOf(int qtKey, bool keypad);
// The control character Ctrl plus this Qt key types (Ctrl+C is 0x03, Ctrl+[ is ESC).
std::optional<char> terminalControlCode(int qtKey);

}  // namespace quorindal
