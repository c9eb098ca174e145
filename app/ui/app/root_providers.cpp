#include "ui/app/app_theme_follower.h"
#include "ui/app/providers.h"
#include "ui/app/settings_controller.h"
#include "ui/app/window_lifecycle.h"
#include "ui/theme/vo_theme_service.h"

namespace quorindal {

const Provider<AppThemeFollower> appThemeFollowerProvider("appThemeFollowerProvider", [](ProviderRef& ref) {
  const std::shared_ptr<SettingsController> settings = ref.watch(settingsProvider);
  return std::shared_ptr<AppThemeFollower>(
      new AppThemeFollower(settings->state(), VoThemeService::instance(), platformBrightness()),
      [settings](AppThemeFollower* follower) { delete follower; });
});

const Provider<WindowLifecycle> windowLifecycleProvider("windowLifecycleProvider", [](ProviderRef&) {
  return std::make_shared<WindowLifecycle>();
});

}  // namespace quorindal
