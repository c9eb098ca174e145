#pragma once

#include "core/lifetime.h"
#include "core/notifier.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorindal {

class LocalPrefs;
class SettingsController;

// A favourite folder of the editor: one of this computer (no host) or of a vault host.
struct EditorPin {
  QString path;  // normalised
  std::optional<QString> hostId;

  // "local:" and the path, or the host id, ":" and the path.
  QString key() const;
  // The folder's name, or the path when it has none.
  QString name() const;
  bool operator==(const EditorPin&) const = default;
};

// The editor's favourites in the order the user arranged them. Folders of this computer stay
// in this device's preferences ("editorLocalFavorites", with the order in
// "editorFavoritesOrder"); folders of hosts travel in the synced settings. Pins the order does
// not mention yet (a host pin that came by sync) come first.
class EditorFavorites : public Notifier<QList<EditorPin>> {
 public:
  static constexpr int kMost = 30;

  EditorFavorites(LocalPrefs& prefs, SettingsController& settings);
  ~EditorFavorites() override;

  QCoro::Task<void> pin(std::optional<QString> hostId, QString path);
  QCoro::Task<void> unpin(EditorPin pin);
  bool contains(const std::optional<QString>& hostId, const QString& path) const;
  // `newIndex` counts places in the list before the pin is taken out.
  QCoro::Task<void> reorder(int oldIndex, int newIndex);

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> storePrefs();
  void publish();

  LocalPrefs& prefs_;
  SettingsController& settings_;
  QStringList localPaths_;
  QStringList order_;
  bool loaded_ = false;
  Lifetime life_;
};

}  // namespace quorindal
