#include "ui/app/logical_key.h"

#include <QChar>

#include <array>
#include <utility>

namespace quorindal {
namespace {

struct KeyEntry {
  LogicalKey id;
  int qtKey;
  bool keypad;
  const char* label;
};

// Function keys F1–F24 follow the same pattern and are computed below.
constexpr std::array kKeys{
    KeyEntry{0x100000008, Qt::Key_Backspace, false, "Backspace"},
    KeyEntry{0x100000009, Qt::Key_Tab, false, "Tab"},
    KeyEntry{0x10000000d, Qt::Key_Return, false, "Enter"},
    KeyEntry{0x10000001b, Qt::Key_Escape, false, "Escape"},
    KeyEntry{0x10000007f, Qt::Key_Delete, false, "Delete"},
    KeyEntry{0x100000301, Qt::Key_Down, false, "Arrow Down"},
    KeyEntry{0x100000302, Qt::Key_Left, false, "Arrow Left"},
    KeyEntry{0x100000303, Qt::Key_Right, false, "Arrow Right"},
    KeyEntry{0x100000304, Qt::Key_Up, false, "Arrow Up"},
    KeyEntry{0x100000305, Qt::Key_End, false, "End"},
    KeyEntry{0x100000306, Qt::Key_Home, false, "Home"},
    KeyEntry{0x100000307, Qt::Key_PageDown, false, "Page Down"},
    KeyEntry{0x100000308, Qt::Key_PageUp, false, "Page Up"},
    KeyEntry{0x100000407, Qt::Key_Insert, false, "Insert"},
    KeyEntry{0x20000020d, Qt::Key_Enter, true, "Numpad Enter"},
    KeyEntry{0x20000022a, Qt::Key_Asterisk, true, "Numpad Multiply"},
    KeyEntry{0x20000022b, Qt::Key_Plus, true, "Numpad Add"},
    KeyEntry{0x20000022c, Qt::Key_Comma, true, "Numpad Comma"},
    KeyEntry{0x20000022d, Qt::Key_Minus, true, "Numpad Subtract"},
    KeyEntry{0x20000022e, Qt::Key_Period, true, "Numpad Decimal"},
    KeyEntry{0x20000022f, Qt::Key_Slash, true, "Numpad Divide"},
    KeyEntry{0x200000230, Qt::Key_0, true, "Numpad 0"},
    KeyEntry{0x200000231, Qt::Key_1, true, "Numpad 1"},
    KeyEntry{0x200000232, Qt::Key_2, true, "Numpad 2"},
    KeyEntry{0x200000233, Qt::Key_3, true, "Numpad 3"},
    KeyEntry{0x200000234, Qt::Key_4, true, "Numpad 4"},
    KeyEntry{0x200000235, Qt::Key_5, true, "Numpad 5"},
    KeyEntry{0x200000236, Qt::Key_6, true, "Numpad 6"},
    KeyEntry{0x200000237, Qt::Key_7, true, "Numpad 7"},
    KeyEntry{0x200000238, Qt::Key_8, true, "Numpad 8"},
    KeyEntry{0x200000239, Qt::Key_9, true, "Numpad 9"},
    KeyEntry{0x20000023d, Qt::Key_Equal, true, "Numpad Equal"},
};

// With Shift held, Qt reports the character Shift gives (Ctrl+Shift+] arrives as "}"), while a
// stored shortcut names the key itself with the shift flag (primary+shift+]). These are the
// shifted characters of a US layout, each with the key that gives it.
constexpr std::array<std::pair<char, char>, 21> kShifted{{
    {'{', '['}, {'}', ']'},  {'+', '='}, {'_', '-'},  {'<', ','}, {'>', '.'}, {'?', '/'},
    {':', ';'}, {'"', '\''}, {'~', '`'}, {'|', '\\'}, {'!', '1'}, {'@', '2'}, {'#', '3'},
    {'$', '4'}, {'%', '5'},  {'^', '6'}, {'&', '7'},  {'*', '8'}, {'(', '9'}, {')', '0'},
}};

constexpr LogicalKey kF1 = 0x100000801;
constexpr int kFunctionKeys = 24;

bool isPrintable(LogicalKey key) {
  if (key < 0x20 || key >= 0x110000) return false;
  const auto code = static_cast<char32_t>(key);
  return QChar::isPrint(code) && QChar::toLower(code) == code;
}

const KeyEntry* entryOf(LogicalKey key) {
  for (const KeyEntry& entry : kKeys) {
    if (entry.id == key) return &entry;
  }
  return nullptr;
}

}  // namespace

bool isKnownLogicalKey(LogicalKey key) {
  return entryOf(key) || (key >= kF1 && key < kF1 + kFunctionKeys) || isPrintable(key);
}

QString logicalKeyLabel(LogicalKey key) {
  if (const KeyEntry* entry = entryOf(key)) return QString::fromLatin1(entry->label);
  if (key >= kF1 && key < kF1 + kFunctionKeys) return QStringLiteral("F%1").arg(key - kF1 + 1);
  if (key < 0x110000) {
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(key));
    return QString::fromUcs4(&upper, 1);
  }
  return QString();
}

std::optional<LogicalKey> logicalKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  if (qtKey == Qt::Key_Backtab) return LogicalKeys::tab;  // Qt's name for Shift+Tab
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  if (keypad) {
    for (const KeyEntry& entry : kKeys) {
      if (entry.keypad && entry.qtKey == qtKey) return entry.id;
    }
  }
  for (const KeyEntry& entry : kKeys) {
    // Qt reports the keypad's Enter as its own key, whatever the flag says.
    if (entry.qtKey == qtKey && (!entry.keypad || qtKey == Qt::Key_Enter)) return entry.id;
  }
  if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys) return kF1 + (qtKey - Qt::Key_F1);
  if (modifiers.testFlag(Qt::ShiftModifier)) {
    for (const auto& [shifted, key] : kShifted) {
      if (qtKey == shifted) return LogicalKey(key);
    }
  }
  if (qtKey >= 0x20 && qtKey < 0x110000) {
    const LogicalKey lower = QChar::toLower(static_cast<char32_t>(qtKey));
    if (isPrintable(lower)) return lower;
  }
  return std::nullopt;
}

std::optional<QKeyCombination> qtKeyOf(LogicalKey key) {
  if (const KeyEntry* entry = entryOf(key)) {
    return QKeyCombination(entry->keypad ? Qt::KeypadModifier : Qt::NoModifier, static_cast<Qt::Key>(entry->qtKey));
  }
  if (key >= kF1 && key < kF1 + kFunctionKeys) return QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + (key - kF1)));
  if (isPrintable(key)) return QKeyCombination(static_cast<Qt::Key>(QChar::toUpper(static_cast<char32_t>(key))));
  return std::nullopt;
}

}  // namespace quorindal
