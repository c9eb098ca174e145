#pragma once

// Keys named by the logical key ids that stored shortcuts use: a printable key is the code point
// of its lower-case character, other keys have fixed ids (Enter 0x10000000d, Numpad + 0x20000022b,
// ...). The one table here maps them to and from Qt's keys.

#include <QKeyCombination>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorindal {

using LogicalKey = quint64;

namespace LogicalKeys {
inline constexpr LogicalKey tab = 0x100000009;
inline constexpr LogicalKey enter = 0x10000000d;
inline constexpr LogicalKey escape = 0x10000001b;
inline constexpr LogicalKey f5 = 0x100000805;
inline constexpr LogicalKey f12 = 0x10000080c;
inline constexpr LogicalKey numpadEnter = 0x20000020d;
inline constexpr LogicalKey numpadAdd = 0x20000022b;
inline constexpr LogicalKey numpadSubtract = 0x20000022d;
inline constexpr LogicalKey numpad0 = 0x200000230;
inline constexpr LogicalKey plus = 0x2b;
}  // namespace LogicalKeys

// True for the keys the table names and for printable lower-case characters.
bool isKnownLogicalKey(LogicalKey key);
// The display label: "Enter", "Arrow Left", "F5", "Numpad Add"; a printable key's character,
// upper-cased ("K", "=").
QString logicalKeyLabel(LogicalKey key);
// The logical key of a Qt key event; none for keys outside the table (modifiers among them).
// With Shift held, a shifted character of a US layout gives the key it is on ("}" → "]").
std::optional<LogicalKey> logicalKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key (with the keypad flag for numeric-keypad keys) of a logical key; none when unknown.
std::optional<QKeyCombination> qtKeyOf(LogicalKey key);

}  // namespace quorindal
