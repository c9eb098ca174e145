#include "ui/app/local_prefs.h"

#include "ui/app/preference_store.h"

namespace quorindal {

const QStringList& LocalPrefs::names() {
  static const QStringList kNames{
      QStringLiteral("appThemeId"),
      QStringLiteral("uiFontFamily"),
      QStringLiteral("localeCode"),
      QStringLiteral("terminalFontSizeLocal"),
      QStringLiteral("terminalInputMode"),
      QStringLiteral("keyBarKeys"),
      QStringLiteral("showEditorShortcut"),
      QStringLiteral("editorLocalRecents"),
      QStringLiteral("editorLocalFavorites"),
      QStringLiteral("editorFavoritesOrder"),
      QStringLiteral("notifications"),
      QStringLiteral("updateSnooze"),
      QStringLiteral("lastSeenVersion"),
      QStringLiteral("answerClaude"),
      QStringLiteral("remoteAccess"),
      QStringLiteral("appLockMinutes"),
      QStringLiteral("mirrorRemote"),
      QStringLiteral("mcpAutoRunGrants"),
      QStringLiteral("shortcuts"),
      QStringLiteral("accountEventsLastId"),
      QStringLiteral("browserDock"),
      QStringLiteral("browserBookmarks"),
      QStringLiteral("browserHistory"),
      QStringLiteral("browserTabs"),
      QStringLiteral("rememberedSessions"),
      QStringLiteral("editorSidebarWidth"),
      QStringLiteral("dbCaBundle"),
  };
  return kNames;
}

QCoro::Task<PrefsSnapshot> LocalPrefs::snapshot() {
  PrefsSnapshot found;
  if (!store_.readable()) {
    found.readable = false;
    co_return found;
  }
  for (const QString& name : names()) {
    const std::optional<QVariant> value = store_.value(keyOf(name));
    if (!value) continue;
    if (value->typeId() == QMetaType::QString) {
      found.texts.insert(name, value->toString());
    } else {
      found.notText.append(name);
    }
  }
  co_return found;
}

QCoro::Task<QMap<QString, QString>> LocalPrefs::read() {
  QCoro::Task<PrefsSnapshot> reading = snapshot();
  const PrefsSnapshot found = co_await std::move(reading);
  if (!found.readable || !found.notText.isEmpty()) co_return QMap<QString, QString>{};
  co_return found.texts;
}

QCoro::Task<void> LocalPrefs::write(PrefEntries entries) {
  for (const auto& [name, text] : entries) {
    const bool done = text.isEmpty() ? store_.remove(keyOf(name)) : store_.setValue(keyOf(name), text);
    if (!done) co_return;
  }
}

}  // namespace quorindal
