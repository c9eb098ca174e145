/*
 * Holds the fixed catalogue of bar keys and turns lists of ids into keys and into stored text. The
 * catalogue and its id index are each built once, on first use, and stay unchanged afterwards.
 * Reading, writing and showing a bar all pass ids through KeyBarKeys::resolve, so unknown and
 * repeated ids are dropped the same way everywhere. In stored text, an empty string means the
 * default bar and "-" means a bar with no keys.
 */
#include "ui/screens/session/key_bar/key_bar_keys.h"

#include <QHash>
#include <QSet>

namespace quorindal {
namespace {

const QString kEsc = QStringLiteral("\x1b");

KeyBarKey textKey(const char* id, KeyBarFamily family, const QString& label, const QString& sequence,
                  std::optional<QString> labelKey = std::nullopt) {
  return {QString::fromLatin1(id), family, label, std::move(labelKey), sequence, KeyBarKind::text};
}

// Action keys carry an empty sequence, as KeyBarInput::press acts on their kind and sends none of
// their text.
KeyBarKey actionKey(const char* id, const QString& label, KeyBarKind kind, KeyBarFamily family,
                    std::optional<QString> labelKey = std::nullopt) {
  return {QString::fromLatin1(id), family, label, std::move(labelKey), QString(), kind};
}

QList<KeyBarKey> buildCatalogue() {
  using F = KeyBarFamily;
  // Each text key in this first list also has an entry in keyBarTerminalKey, so keyBarSequence
  // uses the encoder and not the sequence given here. A sequence changed here does not change what
  // such a key sends through the bar.
  QList<KeyBarKey> keys{
      textKey("esc", F::control, "Esc", kEsc),
      textKey("tab", F::control, "Tab", QStringLiteral("\t")),
      textKey("enter", F::control, "Enter", QStringLiteral("\r"), QStringLiteral("enter")),
      actionKey("ctrl", "Ctrl", KeyBarKind::ctrl, F::control),
      actionKey("alt", "Alt", KeyBarKind::alt, F::control),
      textKey("del", F::control, "Del", kEsc + "[3~", QStringLiteral("delete")),
      textKey("ins", F::control, "Ins", kEsc + "[2~"),
      actionKey("paste", "Paste", KeyBarKind::paste, F::control, QStringLiteral("paste")),
      textKey("left", F::navigation, QStringLiteral("\u2190"), kEsc + "[D"),
      textKey("up", F::navigation, QStringLiteral("\u2191"), kEsc + "[A"),
      textKey("down", F::navigation, QStringLiteral("\u2193"), kEsc + "[B"),
      textKey("right", F::navigation, QStringLiteral("\u2192"), kEsc + "[C"),
      textKey("home", F::navigation, "Home", kEsc + "[H"),
      textKey("end", F::navigation, "End", kEsc + "[F"),
      textKey("pgup", F::navigation, "PgUp", kEsc + "[5~"),
      textKey("pgdn", F::navigation, "PgDn", kEsc + "[6~"),
      textKey("f1", F::function, "F1", kEsc + "OP"),
      textKey("f2", F::function, "F2", kEsc + "OQ"),
      textKey("f3", F::function, "F3", kEsc + "OR"),
      textKey("f4", F::function, "F4", kEsc + "OS"),
      textKey("f5", F::function, "F5", kEsc + "[15~"),
      textKey("f6", F::function, "F6", kEsc + "[17~"),
      textKey("f7", F::function, "F7", kEsc + "[18~"),
      textKey("f8", F::function, "F8", kEsc + "[19~"),
      textKey("f9", F::function, "F9", kEsc + "[20~"),
      textKey("f10", F::function, "F10", kEsc + "[21~"),
      textKey("f11", F::function, "F11", kEsc + "[23~"),
      textKey("f12", F::function, "F12", kEsc + "[24~"),
  };
  const QList<std::pair<const char*, char>> symbols{
      {"pipe", '|'},  {"slash", '/'},     {"backslash", '\\'}, {"tilde", '~'},  {"minus", '-'},    {"underscore", '_'},
      {"colon", ':'}, {"semicolon", ';'}, {"dquote", '"'},     {"quote", '\''}, {"backtick", '`'}, {"amp", '&'},
      {"star", '*'},  {"dollar", '$'},    {"lbrace", '{'},     {"rbrace", '}'}, {"lbracket", '['}, {"rbracket", ']'},
      {"lt", '<'},    {"gt", '>'},        {"caret", '^'},
  };
  // The character is both label and sequence. The ids are words, which keeps a symbol from
  // clashing with the "-" marker of the stored text.
  for (const auto& [id, character] : symbols) {
    const QString text(QLatin1Char{character});
    keys << textKey(id, F::symbols, text, text);
  }
  // These send their control character directly, with no need to arm Ctrl: "ctrl_c" sends 0x03,
  // the value keyBarCtrl gives for "c".
  keys << textKey("ctrl_c", F::shortcuts, "Ctrl+C", QStringLiteral("\x03"))
       << textKey("ctrl_d", F::shortcuts, "Ctrl+D", QStringLiteral("\x04"))
       << textKey("ctrl_z", F::shortcuts, "Ctrl+Z", QStringLiteral("\x1a"))
       << textKey("ctrl_l", F::shortcuts, "Ctrl+L", QStringLiteral("\x0c"))
       << textKey("ctrl_r", F::shortcuts, "Ctrl+R", QStringLiteral("\x12"))
       << textKey("ctrl_a", F::shortcuts, "Ctrl+A", QStringLiteral("\x01"))
       << textKey("ctrl_e", F::shortcuts, "Ctrl+E", QStringLiteral("\x05"))
       << actionKey("file", "File", KeyBarKind::upload, F::shortcuts, QStringLiteral("file"));
  return keys;
}

// Maps an id to its position in all(). The positions stay valid because that list is const once
// built.
const QHash<QString, qsizetype>& byId() {
  static const QHash<QString, qsizetype> index = [] {
    QHash<QString, qsizetype> map;
    const QList<KeyBarKey>& keys = KeyBarKeys::all();
    for (qsizetype i = 0; i < keys.size(); ++i) map.insert(keys[i].id, i);
    return map;
  }();
  return index;
}

QStringList idsOf(const QList<KeyBarKey>& keys) {
  QStringList ids;
  for (const KeyBarKey& key : keys) ids << key.id;
  return ids;
}

}  // namespace

const QList<KeyBarKey>& KeyBarKeys::all() {
  static const QList<KeyBarKey> keys = buildCatalogue();
  return keys;
}

const QStringList& KeyBarKeys::defaultIds() { return defaultKeyBarIds(); }

// Keeps the caller's order and the first of any repeats: "esc", "foo", "esc", "tab" gives Esc and
// Tab. The result can be empty, and callers decide what that means.
QList<KeyBarKey> KeyBarKeys::resolve(const QStringList& ids) {
  QList<KeyBarKey> keys;
  QSet<QString> seen;
  for (const QString& id : ids) {
    const auto found = byId().constFind(id);
    if (found == byId().constEnd() || seen.contains(id)) continue;
    seen.insert(id);
    keys << all().at(*found);
  }
  return keys;
}

QStringList KeyBarKeys::decode(const QString& text) {
  if (text.isEmpty()) return defaultIds();
  // Must be tested before the split: "-" is no catalogue id, so it would resolve to nothing and
  // bring back the defaults instead of an empty bar.
  if (text == QLatin1String("-")) return {};
  QStringList pieces;
  // Spaces around ids are tolerated: "esc, foo ,tab" yields "esc" and "tab".
  for (const QString& piece : text.split(QLatin1Char(','))) pieces << piece.trimmed();
  const QStringList ids = idsOf(resolve(pieces));
  // Text that names no known key at all gives the defaults, so only "-" yields an empty bar.
  return ids.isEmpty() ? defaultIds() : ids;
}

// The comma is a safe separator only while no catalogue id contains one.
QString KeyBarKeys::encode(const QStringList& ids) { return idsOf(resolve(ids)).join(QLatin1Char(',')); }

QString KeyBarKeys::encodeForStorage(const QStringList& ids) {
  const QString text = encode(ids);
  // An empty string would be read back by decode as the defaults, so an emptied bar is written as
  // "-".
  return text.isEmpty() ? QStringLiteral("-") : text;
}

QList<KeyBarKey> KeyBarKeys::family(KeyBarFamily family) {
  QList<KeyBarKey> keys;
  for (const KeyBarKey& key : all()) {
    if (key.family == family) keys << key;
  }
  return keys;
}

QList<KeyBarKey> keyBarKeysFor(const std::optional<QStringList>& storedIds) {
  // No stored list means the defaults, while a stored but empty list stays an empty bar.
  return storedIds ? KeyBarKeys::resolve(*storedIds) : KeyBarKeys::defaults();
}

QString keyBarCtrl(const QString& letter) {
  if (letter.isEmpty()) return {};
  // Lower-case letters start at 97, so "c" (99) becomes 3 and "z" (122) becomes 26. Only the first
  // character counts and its range is not checked here; KeyBarInput::send tests for a–z before
  // calling.
  return QString(QChar(letter.toLower().at(0).unicode() - 96));
}

QStringList KeyBarKeysCodec::resolveIds(const QStringList& ids) const { return idsOf(KeyBarKeys::resolve(ids)); }

}  // namespace quorindal
