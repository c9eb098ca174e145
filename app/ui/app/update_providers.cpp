#include "core/app_updates/release_fetcher.h"
#include "core/ignoring_failure.h"
#include "ui/app/app_updates.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/listenable_notifier.h"
#include "ui/app/local_prefs.h"
#include "ui/app/providers.h"

#include <QCoreApplication>

namespace quorindal {

const Provider<AppBuildInfo> appBuildInfoProvider("appBuildInfoProvider", [](ProviderRef&) {
  return std::make_shared<AppBuildInfo>(AppBuildInfo::compiled());
});

const Provider<ReleaseFetcher> releaseFetcherProvider("releaseFetcherProvider",
                                                      [](ProviderRef&) { return std::shared_ptr<ReleaseFetcher>(); });

const Provider<AppUpdates> appUpdatesProvider("appUpdatesProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  const std::shared_ptr<AppBuildInfo> build = ref.watch(appBuildInfoProvider);
  std::shared_ptr<ReleaseFetcher> fetcher = ref.watch(releaseFetcherProvider);
  return std::shared_ptr<AppUpdates>(new AppUpdates(*prefs, *clock, *build, std::move(fetcher)),
                                     [prefs, clock](AppUpdates* updates) { delete updates; });
});

const Provider<Notifier<std::optional<ReleaseInfo>>> updateBannerReleaseProvider(
    "updateBannerReleaseProvider", [](ProviderRef& ref) {
      const std::shared_ptr<AppUpdates> updates = ref.watch(appUpdatesProvider);
      const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
      auto mirror = std::make_shared<ListenableNotifier<std::optional<ReleaseInfo>>>(
          [updates = updates.get(), clock] { return updates->bannerRelease(clock->now()); }, &updates->state(),
          &NotifierSignals::changed);
      ref.onDispose([updates] {});  // the mirror's source lives as long as the mirror
      return std::static_pointer_cast<Notifier<std::optional<ReleaseInfo>>>(mirror);
    });

// The desktop's quit flow where it is installed (it asks first when work would be lost), else
// out of the event loop, which ends the program.
const Provider<AppQuit> appQuitProvider("appQuitProvider", [](ProviderRef& ref) {
  ProviderContainer* container = &ref.container();
  return std::make_shared<AppQuit>([container] {
    if (container->isBuilt(desktopLifecycleProvider)) {
      const std::shared_ptr<DesktopLifecycle> lifecycle = container->read(desktopLifecycleProvider);
      if (lifecycle->installed()) {
        ignoringFailure(lifecycle->requestQuit(false));
        return;
      }
    }
    QCoreApplication::quit();
  });
});

}  // namespace quorindal
