#pragma once

#include "core/lifetime.h"
#include "core/notifier.h"

#include <QCoroTask>
#include <QStringList>

namespace quorindal {

class LocalPrefs;

// The folders of this computer opened in the editor lately: most recent first, at most five,
// no twice the same. Kept in this device's preferences under "editorLocalRecents" as a JSON
// array; read once, right after it is made.
class EditorLocalRecents : public Notifier<QStringList> {
 public:
  static constexpr int kMost = 5;
  static inline const QString kPreference = QStringLiteral("editorLocalRecents");

  explicit EditorLocalRecents(LocalPrefs& prefs);
  ~EditorLocalRecents() override;

  // The normalised folder goes first.
  QCoro::Task<void> add(QString path);
  QCoro::Task<void> remove(QString path);
  // Ends when the stored list was read (or could not be).
  bool loaded() const { return loaded_; }

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> store();

  LocalPrefs& prefs_;
  bool loaded_ = false;
  Lifetime life_;
};

// A JSON array of texts, or the empty text for an empty list; and back (anything else: empty).
QString encodePathList(const QStringList& paths);
QStringList decodePathList(const QString& text);

}  // namespace quorindal
