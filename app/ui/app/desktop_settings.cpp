/*
 * Reads the two window preferences once, at construction, and publishes them as one state. With
 * neither stored, the state keeps its initial value; with only one stored, the missing one counts
 * as on.
 */
#include "ui/app/desktop_settings.h"

#include "ui/app/preference_store.h"

namespace quorindal {

DesktopSettingsController::DesktopSettingsController(const PreferenceStore& store, QObject* parent) : QObject(parent) {
  const std::optional<QVariant> closeHides = store.value(QStringLiteral("vo.desktop.closeHidesWindow"));
  const std::optional<QVariant> showTray = store.value(QStringLiteral("vo.desktop.showTrayIcon"));
  if (!closeHides && !showTray) return;
  // Only the text "0" turns a window preference off.
  const auto on = [](const std::optional<QVariant>& value) {
    return !value || value->toString() != QLatin1String("0");
  };
  state_.set(DesktopSettings{.closeHidesWindow = on(closeHides), .showTrayIcon = on(showTray)});
}

}  // namespace quorindal
