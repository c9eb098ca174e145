#pragma once

// This device's own preferences: named texts stored under "vo." + name. Never synchronised.

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

namespace quorindal {

class PreferenceStore;

// Entries in the order they are written.
using PrefEntries = QList<std::pair<QString, QString>>;

// Everything read() found, for callers that must tell "nothing stored" from "could not read".
struct PrefsSnapshot {
  QMap<QString, QString> texts;  // the names that hold a text
  QStringList notText;           // the names that hold something else
  bool readable = true;          // false: the store could not be opened, nothing of it is known
};

class LocalPrefs {
 public:
  explicit LocalPrefs(PreferenceStore& store) : store_(store) {}

  static QString keyOf(const QString& name) { return QStringLiteral("vo.") + name; }
  // Every name read() gives back.
  static const QStringList& names();

  // The names that hold a text. Empty when the store cannot be read or when any of the names
  // holds something other than a text: callers then take their defaults.
  QCoro::Task<QMap<QString, QString>> read();
  QCoro::Task<PrefsSnapshot> snapshot();
  // Stores each non-empty text and removes the name of each empty one, in order; stops quietly
  // at the first entry the store refuses.
  QCoro::Task<void> write(PrefEntries entries);

  PreferenceStore& store() { return store_; }

 private:
  PreferenceStore& store_;
};

}  // namespace quorindal
