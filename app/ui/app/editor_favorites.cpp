#include "ui/app/editor_favorites.h"

#include "core/ignoring_failure.h"
#include "ssh/files/sftp_paths.h"
#include "ui/app/editor_local_recents.h"
#include "ui/app/local_prefs.h"
#include "ui/app/settings_controller.h"
#include "vault/editor_favorite.h"

#include <algorithm>

namespace quorindal {
namespace {

const QString kLocalFavorites = QStringLiteral("editorLocalFavorites");
const QString kOrder = QStringLiteral("editorFavoritesOrder");

}  // namespace

QString EditorPin::key() const { return hostId ? *hostId + QLatin1Char(':') + path : QStringLiteral("local:") + path; }

QString EditorPin::name() const {
  const QString base = SftpPaths::baseName(path);
  return base.isEmpty() ? path : base;
}

EditorFavorites::EditorFavorites(LocalPrefs& prefs, SettingsController& settings) : prefs_(prefs), settings_(settings) {
  QObject::connect(&settings_.state(), &NotifierSignals::changed, this, [this] { publish(); });
  publish();
  ignoringFailure(load());
}

EditorFavorites::~EditorFavorites() { life_.end(); }

QCoro::Task<void> EditorFavorites::load() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QMap<QString, QString>> reading = prefs_.read();
  const QMap<QString, QString> stored = co_await std::move(reading);
  if (guard.gone()) co_return;
  loaded_ = true;
  localPaths_ = decodePathList(stored.value(kLocalFavorites));
  order_ = decodePathList(stored.value(kOrder));
  publish();
}

void EditorFavorites::publish() {
  // Local pins, then host pins, by key; a key met twice keeps its place and takes the later pin.
  QList<EditorPin> byKey;
  const auto put = [&byKey](EditorPin pin) {
    for (EditorPin& known : byKey) {
      if (known.key() == pin.key()) {
        known = std::move(pin);
        return;
      }
    }
    byKey << std::move(pin);
  };
  for (const QString& path : localPaths_) put(EditorPin{path, std::nullopt});
  for (const EditorFavorite& favorite : settings_.settings().editorFavorites) {
    put(EditorPin{favorite.path(), favorite.hostId()});
  }
  QList<EditorPin> ordered;
  for (const QString& key : order_) {
    for (qsizetype i = 0; i < byKey.size(); ++i) {
      if (byKey[i].key() == key) {
        ordered << byKey.takeAt(i);
        break;
      }
    }
  }
  set(byKey + ordered);
}

QCoro::Task<void> EditorFavorites::storePrefs() {
  QCoro::Task<void> writing =
      prefs_.write({{kLocalFavorites, encodePathList(localPaths_)}, {kOrder, encodePathList(order_)}});
  co_await std::move(writing);
}

bool EditorFavorites::contains(const std::optional<QString>& hostId, const QString& path) const {
  return value().contains(EditorPin{SftpPaths::normalize(path), hostId});
}

QCoro::Task<void> EditorFavorites::pin(std::optional<QString> hostId, QString path) {
  const EditorPin pin{SftpPaths::normalize(path), hostId};
  if (value().contains(pin)) co_return;
  const LifetimeGuard guard = life_.guard();
  if (!hostId) {
    QStringList next{pin.path};
    for (const QString& known : localPaths_) {
      if (known != pin.path) next << known;
    }
    localPaths_ = next.mid(0, kMost);
  } else {
    QList<EditorFavorite> next{EditorFavorite(*hostId, pin.path)};
    for (const EditorFavorite& known : settings_.settings().editorFavorites) {
      if (known.hostId() != *hostId || known.path() != pin.path) next << known;
    }
    QCoro::Task<void> syncing = settings_.setEditorFavorites(next.mid(0, kMost));
    co_await std::move(syncing);
    if (guard.gone()) co_return;
  }
  QStringList order{pin.key()};
  for (const QString& key : order_) {
    if (key != pin.key()) order << key;
  }
  order_ = order;
  publish();
  QCoro::Task<void> storing = storePrefs();
  co_await std::move(storing);
}

QCoro::Task<void> EditorFavorites::unpin(EditorPin pin) {
  const LifetimeGuard guard = life_.guard();
  if (!pin.hostId) {
    localPaths_.removeAll(pin.path);
  } else {
    QList<EditorFavorite> next;
    for (const EditorFavorite& known : settings_.settings().editorFavorites) {
      if (known.hostId() != *pin.hostId || known.path() != pin.path) next << known;
    }
    QCoro::Task<void> syncing = settings_.setEditorFavorites(next);
    co_await std::move(syncing);
    if (guard.gone()) co_return;
  }
  order_.removeAll(pin.key());
  publish();
  QCoro::Task<void> storing = storePrefs();
  co_await std::move(storing);
}

QCoro::Task<void> EditorFavorites::reorder(int oldIndex, int newIndex) {
  QList<EditorPin> pins = value();
  if (oldIndex < 0 || oldIndex >= pins.size()) co_return;
  const EditorPin moved = pins.takeAt(oldIndex);
  const int place = std::clamp(oldIndex < newIndex ? newIndex - 1 : newIndex, 0, int(pins.size()));
  pins.insert(place, moved);
  order_.clear();
  for (const EditorPin& pin : pins) order_ << pin.key();
  set(pins);
  QCoro::Task<void> storing = storePrefs();
  co_await std::move(storing);
}

}  // namespace quorindal
