/*
 * Turns keys, typed characters, pastes, focus changes and pointer events into the escape sequences
 * a terminal program reads. Qt key events enter at qtKey, which picks a named key, a control
 * character or plain text and passes on to key or character. The modes passed in decide between
 * variants such as CSI and SS3, and an empty result means there is nothing to send. The functions
 * in terminal_input keep no state, while TerminalMouseInput remembers the pointer cell and held
 * buttons between calls.
 */
#include "ssh/terminal/terminal_input.h"

#include <QList>

#include <algorithm>

namespace quorindal {
namespace {

const QString kInputEsc = QStringLiteral("\x1b");
const QString kCsi = QStringLiteral("\x1b[");
const QString kSs3 = QStringLiteral("\x1bO");

// The parameter is the modifier bits plus one, so Ctrl (4) on Delete (3) gives CSI 3;5~ and Shift
// (1) gives CSI 3;2~.
QString withModifiers(int number, int modifiers, QChar final) {
  return kCsi + QString::number(number) + u';' + QString::number(modifiers + 1) + final;
}

// A key written as its code point with modifiers (CSI code ; modifiers u).
QString codeWithModifiers(char32_t code, int modifiers) { return withModifiers(int(code), modifiers, u'u'); }

// Arrows, Home and End: CSI letter, SS3 letter in application cursor mode.
QString cursorKey(QChar letter, int modifiers, bool application) {
  // Modifiers win over application mode, since the SS3 form has no room for a parameter: Ctrl+Up
  // is CSI 1;5A in both modes, plain Up is SS3 A or CSI A.
  if (modifiers != 0) return kCsi + QStringLiteral("1;") + QString::number(modifiers + 1) + letter;
  return (application ? kSs3 : kCsi) + letter;
}

QString tildeKey(int number, int modifiers) {
  if (modifiers != 0) return withModifiers(number, modifiers, u'~');
  return kCsi + QString::number(number) + u'~';
}

// F1 to F4 use SS3 letters whatever the cursor mode, and F5 to F12 use tilde numbers, which skip
// 16 and 22: F5 is CSI 15~, F6 is CSI 17~. A number outside 1 to 12 gives an empty string.
QString functionKey(int number, int modifiers) {
  static constexpr char kSs3Finals[] = {'P', 'Q', 'R', 'S'};
  static constexpr int kNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
  if (number >= 1 && number <= 4) return cursorKey(QLatin1Char(kSs3Finals[number - 1]), modifiers, true);
  if (number >= 5 && number <= 12) return tildeKey(kNumbers[number - 5], modifiers);
  return {};
}

QString keypadKey(TerminalKey key, int modifiers, const TerminalInputModes& modes) {
  // Numeric keypad text, and the SS3 letter of application keypad mode, per key.
  static constexpr struct {
    char text;
    char application;
  } kKeys[] = {{'0', 'p'}, {'1', 'q'}, {'2', 'r'}, {'3', 's'}, {'4', 't'},  {'5', 'u'},
               {'6', 'v'}, {'7', 'w'}, {'8', 'x'}, {'9', 'y'}, {'*', 'j'},  {'+', 'k'},
               {',', 'l'}, {'-', 'm'}, {'.', 'n'}, {'/', 'o'}, {'\r', 'M'}, {'=', 'X'}};
  // The table is indexed by distance from keypad0, so its rows must keep the order of the keypad
  // values in TerminalKey. Ctrl+keypad 5 picks row 5: CSI 1;5u in application mode, CSI 53;5u
  // otherwise.
  const auto& entry = kKeys[int(key) - int(TerminalKey::keypad0)];
  if (modes.applicationKeypad) return cursorKey(QLatin1Char(entry.application), modifiers, true);
  // Outside application mode keypad Enter becomes the main Enter, so newline mode applies to it
  // too.
  if (key == TerminalKey::keypadEnter) return terminal_input::key({TerminalKey::enter}, modifiers, modes);
  if (modifiers != 0) return codeWithModifiers(char32_t(entry.text), modifiers);
  return QString(QLatin1Char(entry.text));
}

}  // namespace

int terminal_input::modifiersOf(Qt::KeyboardModifiers modifiers) {
  int mod = 0;
  if (modifiers & Qt::ShiftModifier) mod |= kTerminalShift;
  if (modifiers & Qt::AltModifier) mod |= kTerminalAlt;
  if (modifiers & Qt::ControlModifier) mod |= kTerminalControl;
  return mod;
}

// The order matters: named and keypad keys first, then control characters, then the text. Keypad 2
// with Ctrl is therefore a keypad key and not the NUL that Ctrl+2 gives.
std::optional<QString> terminal_input::qtKey(int key, Qt::KeyboardModifiers modifiers, const QString& text,
                                             const TerminalInputModes& modes) {
  const int mod = modifiersOf(modifiers);
  if (const auto special = terminalKeyOf(key, modifiers.testFlag(Qt::KeypadModifier))) {
    return terminal_input::key(*special, mod, modes);
  }
  // The test is whether a code exists, not its value, because Ctrl+Space yields 0 and must still
  // be sent. Ctrl+Alt+C gives ESC followed by 0x03.
  if (const auto control = terminalControlCode(key); control && (mod & kTerminalControl)) {
    QString sent = (mod & kTerminalAlt) ? kInputEsc : QString();
    return sent + QChar(char16_t(*control));
  }
  // Text that starts with a control character or DEL is not taken as typing, so such a key ends as
  // nullopt.
  if (!text.isEmpty() && !text.at(0).isNull() && text.at(0) >= QLatin1Char(' ') && text.at(0) != QChar(0x7F)) {
    QString sent;
    // Going by code point keeps surrogate pairs whole. Just the Alt bit is passed on, so with Alt
    // held each character gets its own ESC.
    for (const char32_t character : text.toUcs4()) sent += terminal_input::character(character, mod & kTerminalAlt);
    return sent;
  }
  return std::nullopt;
}

QString terminal_input::key(TerminalKeyPress press, int modifiers, const TerminalInputModes& modes) {
  const bool cursorApp = modes.applicationCursorKeys;
  switch (press.key) {
    case TerminalKey::enter:
      // Newline mode comes before the modifier checks, so Enter with modifiers also sends CR LF.
      if (modes.newlineMode) return QStringLiteral("\r\n");
      if (modifiers == 0) return QStringLiteral("\r");
      if (modifiers == kTerminalAlt) return kInputEsc + u'\r';
      return codeWithModifiers(13, modifiers);
    case TerminalKey::tab:
      if (modifiers & kTerminalShift) {
        // Shift alone is the short back-tab CSI Z; with more modifiers the parameter is added, so
        // Ctrl+Shift+Tab (5) is CSI 1;6Z.
        return modifiers == kTerminalShift ? kCsi + u'Z' : QStringLiteral("\x1b[1;%1Z").arg(modifiers + 1);
      }
      if (modifiers == 0) return QStringLiteral("\t");
      if (modifiers == kTerminalAlt) return kInputEsc + u'\t';
      return codeWithModifiers(9, modifiers);
    case TerminalKey::backspace:
      if (modifiers == 0) return QStringLiteral("\x7f");
      if (modifiers == kTerminalAlt) return kInputEsc + u'\x7f';
      return codeWithModifiers(127, modifiers);
    case TerminalKey::escape:
      if (modifiers == 0) return kInputEsc;
      if (modifiers == kTerminalAlt) return kInputEsc + kInputEsc;
      return codeWithModifiers(27, modifiers);
    case TerminalKey::up:
      return cursorKey(u'A', modifiers, cursorApp);
    case TerminalKey::down:
      return cursorKey(u'B', modifiers, cursorApp);
    case TerminalKey::right:
      return cursorKey(u'C', modifiers, cursorApp);
    case TerminalKey::left:
      return cursorKey(u'D', modifiers, cursorApp);
    case TerminalKey::home:
      return cursorKey(u'H', modifiers, cursorApp);
    case TerminalKey::end:
      return cursorKey(u'F', modifiers, cursorApp);
    case TerminalKey::insert:
      return tildeKey(2, modifiers);
    case TerminalKey::deleteKey:
      return tildeKey(3, modifiers);
    case TerminalKey::pageUp:
      return tildeKey(5, modifiers);
    case TerminalKey::pageDown:
      return tildeKey(6, modifiers);
    case TerminalKey::function:
      return functionKey(press.function, modifiers);
    default:
      // All the named keys are handled above, so what arrives here must be a keypad key, or the
      // table index in keypadKey would fall outside its table.
      return keypadKey(press.key, modifiers, modes);
  }
}

QString terminal_input::character(char32_t c, int modifiers) {
  // Shift is already in the character, except for the space bar.
  if (c != U' ') modifiers &= ~kTerminalShift;
  QString prefix;
  if (modifiers & kTerminalControl) {
    const bool controlCode = (c >= U'a' && c <= U'z') || c == U' ';
    if (!controlCode) return codeWithModifiers(c, modifiers);
    // Masking to five bits turns 'c' (0x63) into 3. Characters other than a to z and space have
    // returned above in the CSI u form, such as Ctrl+1 as CSI 49;5u.
    c = c == U' ' ? 0 : c & 0x1F;
    modifiers &= ~kTerminalControl;
  }
  if (modifiers == kTerminalShift) return codeWithModifiers(c, modifiers);
  if (modifiers & kTerminalAlt) prefix = kInputEsc;
  return prefix + QString::fromUcs4(&c, 1);
}

QString terminal_input::paste(const QString& text, const TerminalInputModes& modes) {
  QString cleaned = text;
  // CR LF has to be folded before lone LF, or one line break would become two CRs.
  cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
  if (!modes.bracketedPaste) return cleaned;
  // Without ESC (and the 8-bit CSI) no end marker can be written, whatever pieces of one the
  // text holds: removing the markers themselves would join the pieces around each into a new one.
  cleaned.removeIf([](QChar c) {
    const char16_t unit = c.unicode();
    const bool control = unit < 0x20 || (unit >= 0x80 && unit < 0xA0);
    return control && unit != u'\t' && unit != u'\r' && unit != u'\n';
  });
  return QStringLiteral("\x1b[200~") + cleaned + QStringLiteral("\x1b[201~");
}

QString terminal_input::focus(bool focused, const TerminalInputModes& modes) {
  if (!modes.focusReports) return {};
  return focused ? QStringLiteral("\x1b[I") : QStringLiteral("\x1b[O");
}

QString TerminalMouseInput::move(int row, int column, int modifiers, const TerminalInputModes& modes) {
  // Movement within a cell reports nothing. A new cell is stored even when the mode reports no
  // movement, because button takes its position from here.
  if (row == row_ && column == column_) return {};
  row_ = row;
  column_ = column;
  const bool dragging = held_ != 0;
  if (modes.mouseMode == TerminalMouseMode::move || (modes.mouseMode == TerminalMouseMode::drag && dragging)) {
    // With several buttons down the lowest one is reported.
    int button = 3;  // none held
    for (int b = 0; b < 3; ++b) {
      if (held_ & (1 << b)) {
        button = b;
        break;
      }
    }
    // 32 marks movement and the modifier bits sit two places up: a left drag with Ctrl is 32 + 0 +
    // 16 = 48, a move with no button is 35.
    return report(32 + button + (modifiers << 2), false, modes);
  }
  return {};
}

QString TerminalMouseInput::button(int button, bool pressed, int modifiers, const TerminalInputModes& modes) {
  // Held buttons are tracked before the mode check, so a press made while reports are off still
  // counts as a drag later.
  if (button >= 1 && button <= 3) {
    if (pressed) {
      held_ |= 1 << (button - 1);
    } else {
      held_ &= ~(1 << (button - 1));
    }
  }
  if (modes.mouseMode == TerminalMouseMode::none || button < 1 || button > 5) return {};
  const bool wheel = button >= 4;
  if (wheel && !pressed) return {};  // a wheel has no release to tell
  // The wheel starts at 64: button 4 is 64, button 5 with Ctrl is 65 + 16 = 81.
  const int code = (wheel ? 64 + button - 4 : button - 1) + (modifiers << 2);
  return report(code, !pressed, modes);
}

QString TerminalMouseInput::report(int code, bool release, const TerminalInputModes& modes) const {
  const int x = column_ + 1;
  const int y = row_ + 1;
  switch (modes.mouseEncoding) {
    case TerminalMouseEncoding::sgr:
      // SGR keeps the button code on release and tells it by the final letter; the other encodings
      // replace the code with 3, which loses the button and modifiers.
      return QStringLiteral("\x1b[<%1;%2;%3%4").arg(code).arg(x).arg(y).arg(QChar(release ? u'm' : u'M'));
    case TerminalMouseEncoding::urxvt:
      return QStringLiteral("\x1b[%1;%2;%3M").arg(32 + (release ? 3 : code)).arg(x).arg(y);
    case TerminalMouseEncoding::utf8: {
      // 2015 + 32 is 2047, the largest value UTF-8 writes in two bytes.
      const auto at = [](int value) { return QChar(char16_t(std::min(value, 2015) + 32)); };
      return QStringLiteral("\x1b[M") + QChar(char16_t(32 + (release ? 3 : code))) + at(x) + at(y);
    }
    case TerminalMouseEncoding::x10:
    default: {
      // One byte per value: what does not fit in seven bits is clamped.
      const auto at = [](int value) { return QChar(char16_t(std::min(value, 94) + 32)); };
      return QStringLiteral("\x1b[M") + QChar(char16_t(32 + (release ? 3 : code))) + at(x) + at(y);
    }
  }
}

}  // namespace quorindal
