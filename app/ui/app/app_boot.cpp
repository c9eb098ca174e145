#include "ui/app/app_boot.h"

#include "engine/engine_url_opener.h"

#include "core/api_base_url.h"
#include "core/app_updates/http_release_fetcher.h"
#include "core/ignoring_failure.h"
#include "engine/engine.h"
#include "engine/engine_services.h"
#include "l10n/app_localizations.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/app_theme_follower.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/notification_sources.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/app/remembered_sessions.h"
#include "ui/app/vault_file_opens_provider.h"
#include "ui/app/window_lifecycle.h"
#include "vault/vault_export_file.h"

#include <QLocale>

namespace quorindal {

namespace {

// The engine lives until the process ends and is never taken apart: its services hold threads
// and platform objects that must not be destroyed after the application object.
std::shared_ptr<EngineServices>& cachedRealServices() {
  static auto* cached = new std::shared_ptr<EngineServices>();
  return *cached;
}

}  // namespace

AppBoot::AppBoot(QObject* parent)
    : QObject(parent), lifecycle_(std::make_unique<WindowLifecycle>()), fileOpens_(std::make_shared<VaultFileOpens>()) {
  // Read before our theme replaces the platform's palette.
  platformBrightness();
  connect(lifecycle_.get(), &WindowLifecycle::paused, this, &AppBoot::pause);
  connect(lifecycle_.get(), &WindowLifecycle::resumed, this, &AppBoot::resume);
}

AppBoot::~AppBoot() = default;

QCoro::Task<std::shared_ptr<EngineServices>> AppBoot::realServices() {
  // No reference to the cache is held across the wait: g++ 12 keeps such references wrongly.
  if (!cachedRealServices()) {
    // The system's language until the settings are read; the engine then follows the one in effect.
    const EngineTexts texts(AppLocalizations::ofLocale(QLocale::system()));
    QCoro::Task<std::unique_ptr<Engine>> starting = Engine::bootstrap(texts);
    std::shared_ptr<Engine> engine = co_await std::move(starting);
    // Another boot may have finished meanwhile; the first bundle stays the one of the process.
    if (!cachedRealServices()) {
      cachedRealServices() = std::make_shared<EngineServices>(EngineServices::of(std::move(engine)));
    }
  }
  // A copy: QCoro moves from a non-const lvalue given to co_return, which would empty the cache.
  std::shared_ptr<EngineServices> services = cachedRealServices();
  co_return services;
}

void AppBoot::releaseRealServices() { cachedRealServices().reset(); }

QCoro::Task<void> AppBoot::boot() {
  QCoro::Task<std::shared_ptr<EngineServices>> building = realServices();
  std::shared_ptr<EngineServices> services = co_await std::move(building);
  bootWith(std::move(services));
}

void AppBoot::bootWith(std::shared_ptr<EngineServices> services) {
  services_ = services;
  // The previous container (a restart) goes only after the new one exists.
  std::unique_ptr<ProviderContainer> previous = std::move(container_);
  const bool followsSessions = services->vault && services->sessions;
  // The release check asks the account server's address anonymously, with a client of its own.
  const auto fetcher = [](ProviderRef& ref) {
    const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
    std::shared_ptr<ReleaseFetcher> made = HttpReleaseFetcher::create(withApiPrefix(defaultApiBaseUrl()), *clock);
    return std::shared_ptr<ReleaseFetcher>(made.get(), [made, clock](ReleaseFetcher*) {});
  };
  container_ = std::make_unique<ProviderContainer>(QList<ProviderContainer::Override>{
      ProviderContainer::overrideWithValue(engineProvider, std::move(services)),
      ProviderContainer::overrideWith(releaseFetcherProvider, fetcher),
      ProviderContainer::overrideWithValue(windowLifecycleProvider,
                                           std::shared_ptr<WindowLifecycle>(lifecycle_.get(), [](WindowLifecycle*) {})),
      ProviderContainer::overrideWithValue(vaultFileOpensProvider, fileOpens_),
      ProviderContainer::overrideWithValue(mainWindowProvider,
                                           std::shared_ptr<QWidget>(window_.data(), [](QWidget*) {})),
  });
  // The previous container's lifecycle goes with it (a restart), before the new one takes over
  // the window and the channel.
  previous.reset();
  // Pages the engine opens (Google sign-in) go through the same opener as the screens'.
  setEngineUrlOpener(*services_, *container_->read(urlOpenerProvider));
  if (window_) ignoringFailure(installDesktopLifecycle(*container_));
  // No screen may be reading them yet, and a session opened or failed before one does must not
  // be missed.
  if (followsSessions) {
    container_->read(rememberedSessionsProvider);
    container_->read(notificationSourcesProvider);
    // The engine's own texts follow the language in effect from the start, before any screen.
    container_->read(localizationsProvider);
  }
  if (services_->vault) container_->read(appThemeFollowerProvider);
}

// A bundle without its own callbacks (the demo engine) pauses and resumes its sessions only.
void AppBoot::pause() {
  if (!services_) return;
  if (services_->onAppPaused) {
    services_->onAppPaused();
  } else if (services_->sessions) {
    services_->sessions->onAppPaused();
  }
}

void AppBoot::resume() {
  if (!services_) return;
  if (services_->onAppResumed) {
    services_->onAppResumed();
  } else if (services_->sessions) {
    services_->sessions->onAppResumed();
  }
}

}  // namespace quorindal
