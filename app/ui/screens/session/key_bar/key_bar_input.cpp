/*
 * Turns a press on a bar key into text for the terminal session. Text keys go through
 * keyBarSequence and then send, which applies the armed Ctrl and Alt and releases them. Paste
 * writes to the session directly, so it leaves the modifiers armed.
 */
#include "ui/screens/session/key_bar/key_bar_input.h"

#include "ssh/session/terminal_session.h"
#include "ssh/terminal/terminal_emulator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>

namespace quorindal {

std::optional<TerminalKeyPress> keyBarTerminalKey(const KeyBarKey& key) {
  using K = TerminalKey;
  // Built once, on the first call. The ids must match the catalogue's: one that is missing here
  // falls back to its fixed sequence.
  static const QHash<QString, TerminalKeyPress> keys = [] {
    QHash<QString, TerminalKeyPress> map{
        {QStringLiteral("esc"), {K::escape}},    {QStringLiteral("tab"), {K::tab}},
        {QStringLiteral("enter"), {K::enter}},   {QStringLiteral("del"), {K::deleteKey}},
        {QStringLiteral("ins"), {K::insert}},    {QStringLiteral("left"), {K::left}},
        {QStringLiteral("up"), {K::up}},         {QStringLiteral("down"), {K::down}},
        {QStringLiteral("right"), {K::right}},   {QStringLiteral("home"), {K::home}},
        {QStringLiteral("end"), {K::end}},       {QStringLiteral("pgup"), {K::pageUp}},
        {QStringLiteral("pgdn"), {K::pageDown}},
    };
    for (int n = 1; n <= 12; ++n) map.insert(QStringLiteral("f%1").arg(n), {K::function, n});
    return map;
  }();
  const auto found = keys.constFind(key.id);
  if (found == keys.constEnd()) return std::nullopt;
  return *found;
}

QString keyBarSequence(const KeyBarKey& key, const TerminalInputModes& modes) {
  // The encoder wins over the catalogue's sequence because its result depends on `modes`. "pipe"
  // has no terminal key, so it sends its own "|".
  if (const std::optional<TerminalKeyPress> press = keyBarTerminalKey(key)) {
    return terminal_input::key(*press, 0, modes);
  }
  return key.sequence;
}

KeyBarInput::KeyBarInput(QObject* parent) : QObject(parent) {}

void KeyBarInput::press(const KeyBarKey& key) {
  switch (key.kind) {
    case KeyBarKind::text: {
      // Without a session the default modes serve; send then drops the text but still releases the
      // modifiers.
      const TerminalInputModes modes = session_ ? session_->terminal().inputModes() : TerminalInputModes{};
      send(keyBarSequence(key, modes));
      break;
    }
    case KeyBarKind::ctrl:
      ctrl_ = !ctrl_;
      Q_EMIT modifiersChanged();
      break;
    case KeyBarKind::alt:
      alt_ = !alt_;
      Q_EMIT modifiersChanged();
      break;
    case KeyBarKind::paste:
      pasteClipboard();
      break;
    case KeyBarKind::upload:
      if (upload_) upload_();
      break;
  }
}

void KeyBarInput::send(QString text) {
  const bool armed = ctrl_ || alt_;
  // Ctrl changes only a single letter a–z; other text passes unchanged but still uses up the
  // modifier.
  if (ctrl_ && text.size() == 1) {
    const QChar lower = text.at(0).toLower();
    if (lower >= QLatin1Char('a') && lower <= QLatin1Char('z')) text = keyBarCtrl(text);
  }
  // Alt comes after Ctrl, since the added ESC would make the text two characters long and fail the
  // size test above.
  if (alt_) text.prepend(QChar(0x1b));
  // A session that is not connected drops the text; the modifiers are released all the same.
  if (session_) session_->sendText(text);
  if (armed) {
    ctrl_ = alt_ = false;
    Q_EMIT modifiersChanged();
  }
}

void KeyBarInput::paste(const QString& text) {
  if (text.isEmpty() || !session_) return;
  session_->sendText(terminal_input::paste(text, session_->terminal().inputModes()));
}

void KeyBarInput::pasteClipboard() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) paste(clipboard->text());
}

}  // namespace quorindal
