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
  };
  return kNames;
}

QCoro::Task<QMap<QString, QString>> LocalPrefs::read() {
  QMap<QString, QString> result;
  if (!store_.readable()) co_return result;
  for (const QString& name : names()) {
    const std::optional<QVariant> value = store_.value(keyOf(name));
    if (!value) continue;
    if (value->typeId() != QMetaType::QString) co_return QMap<QString, QString>{};
    result.insert(name, value->toString());
  }
  co_return result;
}

QCoro::Task<void> LocalPrefs::write(PrefEntries entries) {
  for (const auto& [name, text] : entries) {
    const bool done = text.isEmpty() ? store_.remove(keyOf(name)) : store_.setValue(keyOf(name), text);
    if (!done) co_return;
  }
}

}  // namespace quorindal
