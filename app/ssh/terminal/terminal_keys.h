#pragma once

#include <optional>

namespace quorindal {

// The libvterm key (a VTermKey value) for a Qt key that is not plain text: Return, arrows,
// editing and function keys, and the keypad's keys when `keypad` is set.
std::optional<int> terminalKeyOf(int qtKey, bool keypad);
// The control character Ctrl plus this Qt key types (Ctrl+C is 0x03, Ctrl+[ is ESC).
std::optional<char> terminalControlCode(int qtKey);

}  // namespace quorindal
