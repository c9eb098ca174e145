#pragma once

// The closed catalogue of keys a phone key bar can hold, what each sends, and the text form in
// which this device stores the chosen bar. Pure and synchronous; bad input is dropped.

#include "ui/app/device_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

enum class KeyBarFamily { control, navigation, function, symbols, shortcuts };

// What pressing the key does.
enum class KeyBarKind { text, ctrl, alt, paste, upload };

struct KeyBarKey {
  QString id;  // unique, case-sensitive; the stored token
  KeyBarFamily family;
  QString label;                    // drawn when the key has no icon
  std::optional<QString> labelKey;  // "enter", "delete", "paste", "file": a localised name
  QString sequence;                 // sent for kind text; empty otherwise
  KeyBarKind kind;

  QString toString() const { return QStringLiteral("KeyBarKey(") + id + QLatin1Char(')'); }
};

class KeyBarKeys {
 public:
  // The 57 keys, in catalogue order.
  static const QList<KeyBarKey>& all();
  // The 13 ids of the default bar.
  static const QStringList& defaultIds();
  static QList<KeyBarKey> defaults() { return resolve(defaultIds()); }

  // The catalogue's keys for `ids`, in their order; repeated and unknown ids dropped.
  static QList<KeyBarKey> resolve(const QStringList& ids);
  // Stored text to ids: "" gives the defaults, "-" an empty bar, otherwise the known trimmed
  // pieces between commas (the defaults when none is known).
  static QStringList decode(const QString& text);
  // The resolved ids joined by ","; empty when none resolves.
  static QString encode(const QStringList& ids);
  // encode, with "-" for an empty bar so that it survives a restart.
  static QString encodeForStorage(const QStringList& ids);
  static QList<KeyBarKey> family(KeyBarFamily family);
};

// The bar of a device: its stored ids resolved against the catalogue, or the 13 defaults when it
// has no override.
QList<KeyBarKey> keyBarKeysFor(const std::optional<QStringList>& storedIds);

// The control character of Ctrl with a letter: "c" and "C" give 0x03.
QString keyBarCtrl(const QString& letter);

// The device settings' codec over this catalogue.
class KeyBarKeysCodec : public KeyBarCodec {
 public:
  QStringList resolveIds(const QStringList& ids) const override;
  QString encodeForStorage(const QStringList& ids) const override { return KeyBarKeys::encodeForStorage(ids); }
  QStringList decode(const QString& text) const override { return KeyBarKeys::decode(text); }
};

}  // namespace quorindal
