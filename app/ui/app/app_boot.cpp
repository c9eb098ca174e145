#include "ui/app/app_boot.h"

#include "engine/engine_url_opener.h"

#include "api/account_service.h"
#include "core/api_base_url.h"
#include "core/app_updates/http_release_fetcher.h"
#include "core/ignoring_failure.h"
#include "core/no_local_authentication.h"
#include "engine/engine.h"
#include "engine/engine_services.h"
#include "l10n/app_localizations.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/app_restart.h"
#include "ui/app/app_theme_follower.h"
#include "ui/app/desktop_lifecycle.h"
#include "ui/app/local_auth_gate.h"
#include "ui/app/notification_sources.h"
#include "ui/app/preference_store.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/app/remembered_sessions.h"
#include "ui/app/vault_file_opens_provider.h"
#include "ui/app/window_lifecycle.h"
#include "ui/dev/demo_mode.h"
#include "ui/dev/demo_preference_store.h"
#include "ui/dev/fake_account_service.h"
#include "ui/dev/fake_engine.h"
#include "vault/vault_export_file.h"
#include "vault/vault_repository.h"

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

void AppBoot::setPreferenceStore(std::shared_ptr<PreferenceStore> store) { preferences_ = std::move(store); }

PreferenceStore& AppBoot::preferences() {
  if (!preferences_) preferences_ = std::make_shared<SettingsPreferenceStore>();
  return *preferences_;
}

QCoro::Task<void> AppBoot::boot() {
  if (demo::DemoMode::isOn(preferences())) {
    // The real vault stays open for the life of the process: nothing of it shows through the demo.
    if (const std::shared_ptr<EngineServices> real = cachedRealServices();
        real && real->vault && real->vault->status().value() == VaultStatus::unlocked) {
      QCoro::Task<void> locking = real->vault->lock();
      co_await std::move(locking);
    }
    const std::unique_ptr<demo::FakeEngine> engine = demo::DemoMode::engine(demoClock_ ? *demoClock_ : Clock::system());
    install(engine->services(), true);
    // Signing out of the demo account leaves the demo.
    demo::FakeAccountService* account = &engine->account();
    demoExit_ = connect(&account->status(), &NotifierSignals::changed, this, [this, account] {
      if (account->status().value() != AccountStatus::signedOut) return;
      disconnect(demoExit_);
      ignoringFailure(leaveDemo());
    });
    co_return;
  }
  QCoro::Task<std::shared_ptr<EngineServices>> building = realServices();
  std::shared_ptr<EngineServices> services = co_await std::move(building);
  install(std::move(services), false);
}

QCoro::Task<void> AppBoot::restart() {
  // The caller is a screen of the container about to go: let its call unwind first.
  SleepAwaiter turn = sleepFor(Clock::system(), std::chrono::milliseconds(0));
  co_await turn;
  QCoro::Task<void> booting = boot();
  co_await std::move(booting);
}

QCoro::Task<void> AppBoot::leaveDemo() {
  demo::DemoMode::setOn(preferences(), false);
  QCoro::Task<void> restarting = restart();
  co_await std::move(restarting);
}

void AppBoot::bootWith(std::shared_ptr<EngineServices> services) { install(std::move(services), false); }

void AppBoot::install(std::shared_ptr<EngineServices> services, bool demo) {
  disconnect(demoExit_);
  inDemo_ = demo;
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
  QList<ProviderContainer::Override> overrides{
      ProviderContainer::overrideWithValue(engineProvider, std::move(services)),
      ProviderContainer::overrideWithValue(windowLifecycleProvider,
                                           std::shared_ptr<WindowLifecycle>(lifecycle_.get(), [](WindowLifecycle*) {})),
      ProviderContainer::overrideWithValue(vaultFileOpensProvider, fileOpens_),
      ProviderContainer::overrideWithValue(mainWindowProvider,
                                           std::shared_ptr<QWidget>(window_.data(), [](QWidget*) {})),
      ProviderContainer::overrideWithValue(appRestartProvider,
                                           std::make_shared<AppRestart>([this] { return restart(); })),
  };
  if (demo) {
    // No update checks in the demo, and nothing it writes reaches this device's preferences. Its
    // vault opens by itself and holds nothing of the user's: no login password guards it.
    preferences();
    overrides.append(ProviderContainer::overrideWithValue(
        localAuthenticationProvider, std::shared_ptr<LocalAuthentication>(new NoLocalAuthentication)));
    overrides.append(ProviderContainer::overrideWithValue(
        preferenceStoreProvider,
        std::static_pointer_cast<PreferenceStore>(std::make_shared<demo::DemoPreferenceStore>(preferences_))));
    // The screens read time on the clock the fakes stamp it with ("Synced 3 min ago").
    if (demoClock_) {
      overrides.append(
          ProviderContainer::overrideWithValue(clockProvider, std::shared_ptr<Clock>(demoClock_, [](Clock*) {})));
    }
  } else {
    overrides.append(ProviderContainer::overrideWith(releaseFetcherProvider, fetcher));
    // One store for the flag and the screens, so that a flag a sign-in sets is what the restart reads.
    preferences();
    overrides.append(ProviderContainer::overrideWithValue(preferenceStoreProvider, preferences_));
  }
  for (const ProviderContainer::Override& extra : extra_) {
    overrides.removeIf([&](const ProviderContainer::Override& own) { return own.provider == extra.provider; });
    overrides.append(extra);
  }
  if (previous) Q_EMIT containerEnding();
  container_ = std::make_unique<ProviderContainer>(overrides);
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
  Q_EMIT containerReady();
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
