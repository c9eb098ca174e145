#include "ui/app/key_combo.h"

#include <QKeyEvent>

#include <algorithm>
#include <cctype>

namespace quorindal {
namespace {

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A single visible character, except the separators of the combo and overrides texts.
std::optional<QChar> tokenCharacter(const QString& label) {
  if (label.size() != 1) return std::nullopt;
  const QChar c = label.at(0);
  if (c.isSpace() || c == QLatin1Char('+') || c == QLatin1Char(';')) return std::nullopt;
  return c.toLower();
}

}  // namespace

QString ShortcutActivator::chord() const {
  return QString::number(trigger) + QLatin1Char(':') + flag(meta) + QLatin1Char(':') + flag(control) +
         QLatin1Char(':') + flag(shift) + QLatin1Char(':') + flag(alt);
}

QKeySequence ShortcutActivator::keySequence() const {
  const std::optional<QKeyCombination> key = qtKeyOf(trigger);
  if (!key) return QKeySequence();
  Qt::KeyboardModifiers modifiers = key->keyboardModifiers();
  if (control) modifiers |= Qt::ControlModifier;
  if (shift) modifiers |= Qt::ShiftModifier;
  if (alt) modifiers |= Qt::AltModifier;
  if (meta) modifiers |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(modifiers, key->key()));
}

bool ShortcutActivator::matches(const QKeyEvent& event) const {
  const std::optional<KeyCombo> pressed = KeyCombo::fromEvent(event);
  return pressed && pressed->activator(false) == *this;
}

std::optional<KeyCombo> KeyCombo::fromEvent(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
      return std::nullopt;
    default:
      break;
  }
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  const std::optional<LogicalKey> key = logicalKeyOf(event.key(), modifiers);
  if (!key) return std::nullopt;
  return KeyCombo(*key, false, modifiers.testFlag(Qt::MetaModifier), modifiers.testFlag(Qt::ControlModifier),
                  modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::AltModifier));
}

QString KeyCombo::encode() const {
  QStringList parts;
  if (primary_) parts << QStringLiteral("primary");
  if (meta_) parts << QStringLiteral("meta");
  if (control_) parts << QStringLiteral("control");
  if (alt_) parts << QStringLiteral("alt");
  if (shift_) parts << QStringLiteral("shift");
  if (const std::optional<QChar> c = tokenCharacter(logicalKeyLabel(key_))) {
    parts << QString(*c);
  } else {
    parts << QLatin1Char('k') + QString::number(key_, 16);
  }
  return parts.join(QLatin1Char('+'));
}

std::optional<KeyCombo> KeyCombo::decode(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('+'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return std::nullopt;
  KeyCombo combo(0);
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const QString& word = parts.at(i);
    if (word == QLatin1String("primary")) {
      combo.primary_ = true;
    } else if (word == QLatin1String("meta")) {
      combo.meta_ = true;
    } else if (word == QLatin1String("control")) {
      combo.control_ = true;
    } else if (word == QLatin1String("alt")) {
      combo.alt_ = true;
    } else if (word == QLatin1String("shift")) {
      combo.shift_ = true;
    } else {
      return std::nullopt;
    }
  }
  const QString& token = parts.last();
  if (token.size() > 1 && token.startsWith(QLatin1Char('k'))) {
    bool ok = false;
    const LogicalKey id = token.mid(1).toULongLong(&ok, 16);
    // Hexadecimal only: no sign, prefix or spaces that toULongLong would let through.
    const bool plainHex = std::all_of(token.begin() + 1, token.end(),
                                      [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()) != 0; });
    if (!ok || !plainHex || !isKnownLogicalKey(id)) return std::nullopt;
    combo.key_ = id;
    return combo;
  }
  if (token.size() == 1) {
    combo.key_ = token.at(0).toLower().unicode();
    return combo;
  }
  return std::nullopt;
}

ShortcutActivator KeyCombo::activator(bool apple) const {
  return ShortcutActivator{.trigger = key_,
                           .control = control_ || (primary_ && !apple),
                           .shift = shift_,
                           .alt = alt_,
                           .meta = meta_ || (primary_ && apple)};
}

QStringList KeyCombo::labelKeys(bool apple) const {
  const ShortcutActivator a = activator(apple);
  QStringList parts;
  if (a.control) parts << (apple ? QStringLiteral("⌃") : QStringLiteral("Ctrl"));
  if (a.alt) parts << (apple ? QStringLiteral("⌥") : QStringLiteral("Alt"));
  if (a.shift) parts << (apple ? QStringLiteral("⇧") : QStringLiteral("Shift"));
  if (a.meta) parts << (apple ? QStringLiteral("⌘") : QStringLiteral("Win"));
  parts << keyName(key_);
  return parts;
}

QString KeyCombo::keyName(LogicalKey key) {
  static const QHash<QString, QString> kShown{
      {QStringLiteral("Arrow Left"), QStringLiteral("←")}, {QStringLiteral("Arrow Right"), QStringLiteral("→")},
      {QStringLiteral("Arrow Up"), QStringLiteral("↑")},   {QStringLiteral("Arrow Down"), QStringLiteral("↓")},
      {QStringLiteral("Enter"), QStringLiteral("↵")},      {QStringLiteral("Escape"), QStringLiteral("Esc")},
      {QStringLiteral("Backspace"), QStringLiteral("⌫")},  {QStringLiteral("Delete"), QStringLiteral("Del")},
      {QStringLiteral("Tab"), QStringLiteral("Tab")},      {QStringLiteral(" "), QStringLiteral("Space")},
      {QStringLiteral("="), QStringLiteral("+")},          {QStringLiteral("-"), QStringLiteral("-")},
      {QStringLiteral(","), QStringLiteral(",")},          {QStringLiteral("["), QStringLiteral("[")},
      {QStringLiteral("]"), QStringLiteral("]")},
  };
  const QString label = logicalKeyLabel(key);
  if (const auto it = kShown.find(label); it != kShown.end()) return *it;
  if (label.size() == 1) return label.toUpper();
  return label;
}

}  // namespace quorindal
