#pragma once

#include "ssh/terminal/terminal_keys.h"

#include <QString>
#include <Qt>

#include <optional>

namespace quorindal {

// Which pointer events the program asked to receive (xterm mouse modes).
enum class TerminalMouseMode : quint8 { none, click, drag, move };
// How pointer events are written (X10 bytes, UTF-8, SGR or urxvt numbers).
enum class TerminalMouseEncoding : quint8 { x10, utf8, sgr, urxvt };

// Modifier bits as the terminal counts them (xterm's modifier parameter is these plus one).
enum TerminalModifier : int { kTerminalShift = 1, kTerminalAlt = 2, kTerminalControl = 4 };

// What the program asked for that changes what keys, pastes, focus and the pointer send.
struct TerminalInputModes {
  bool applicationCursorKeys = false;  // DECCKM
  bool applicationKeypad = false;      // DECKPAM
  bool newlineMode = false;            // LNM: Return sends CR LF
  bool bracketedPaste = false;
  bool focusReports = false;
  TerminalMouseMode mouseMode = TerminalMouseMode::none;
  TerminalMouseEncoding mouseEncoding = TerminalMouseEncoding::x10;

  friend bool operator==(const TerminalInputModes&, const TerminalInputModes&) = default;
};

// What a key, a character typed with modifiers, a paste or a focus change sends to the host.
namespace terminal_input {
int modifiersOf(Qt::KeyboardModifiers modifiers);
// A key from the view: a Qt key, its modifiers and the text it produced. None for a key that
// is not translated (the view may use it).
std::optional<QString> qtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                             const TerminalInputModes& modes);
QString key(TerminalKeyPress key, int modifiers, const TerminalInputModes& modes);
QString character(char32_t character, int modifiers);
// Lines end as the Return key ends them; inside bracketed-paste markers when the program
// asked for them, the text then without ESC and the other C0 and C1 controls but tab, CR and
// LF, so the paste cannot end early and run the rest as typed commands. Every paste (the
// pane's, the key bar's) goes through here.
QString paste(const QString& text, const TerminalInputModes& modes);
QString focus(bool focused, const TerminalInputModes& modes);
}  // namespace terminal_input

// The pointer as the program sees it: the last cell and the buttons held, so a drag reports
// the button it drags with. Rows and columns count from 0.
class TerminalMouseInput {
 public:
  QString move(int row, int column, int modifiers, const TerminalInputModes& modes);
  // Buttons: 1 left, 2 middle, 3 right, 4 and 5 the wheel.
  QString button(int button, bool pressed, int modifiers, const TerminalInputModes& modes);

 private:
  QString report(int code, bool release, const TerminalInputModes& modes) const;

  int row_ = 0;
  int column_ = 0;
  int held_ = 0;  // bit n-1 for button n
};

}  // namespace quorindal
