#include "ui/app/device_interface_reset.h"

#include "ssh/editor/editor_sessions.h"
#include "ui/app/editor_providers.h"
#include "ui/app/local_prefs.h"
#include "ui/app/providers.h"

namespace quorindal {

QCoro::Task<void> resetDeviceInterface(ProviderContainer& state, bool wipe) {
  try {
    if (const std::shared_ptr<EditorSessions> editors = state.read(editorSessionsProvider)) editors->closeAll();
  } catch (const ProviderUnavailable&) {  // NOLINT(bugprone-empty-catch): no editor here, nothing to close
  }
  if (!wipe) co_return;
  const std::shared_ptr<LocalPrefs> prefs = state.read(localPrefsProvider);
  // Written empty, in one go, before the holders read them again.
  PrefEntries cleared{{QStringLiteral("editorLocalRecents"), QString()},
                      {QStringLiteral("editorLocalFavorites"), QString()},
                      {QStringLiteral("editorFavoritesOrder"), QString()},
                      {QStringLiteral("notifications"), QString()}};
  QCoro::Task<void> writing = prefs->write(std::move(cleared));
  co_await std::move(writing);
  state.invalidate(editorLocalRecentsProvider);
  state.invalidate(editorFavoritesProvider);
  state.invalidate(notificationsProvider);
}

}  // namespace quorindal
