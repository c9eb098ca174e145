#include "api/account_service.h"
#include "core/ignoring_failure.h"
#include "l10n/app_localizations.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/account_events_poller.h"
#include "ui/app/account_notices.h"
#include "ui/app/account_providers.h"
#include "ui/app/app_updates.h"
#include "ui/app/desktop_settings.h"
#include "ui/app/device_settings.h"
#include "ui/app/keymap_state.h"
#include "ui/app/listenable_notifier.h"
#include "ui/app/local_prefs.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notification_sources.h"
#include "ui/app/notifications.h"
#include "ui/app/preference_store.h"
#include "ui/app/providers.h"
#include "ui/app/remembered_sessions.h"
#include "ui/app/settings_controller.h"
#include "ui/screens/session/key_bar/key_bar_keys.h"
#include "vault/vault_repository.h"

namespace quorindal {

const Provider<PreferenceStore> preferenceStoreProvider("preferenceStoreProvider", [](ProviderRef&) {
  return std::static_pointer_cast<PreferenceStore>(std::make_shared<SettingsPreferenceStore>());
});

const Provider<LocalPrefs> localPrefsProvider("localPrefsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
  return std::shared_ptr<LocalPrefs>(new LocalPrefs(*store), [store](LocalPrefs* prefs) { delete prefs; });
});

const Provider<SettingsController> settingsProvider("settingsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  return std::shared_ptr<SettingsController>(new SettingsController(*vault, *prefs, *clock),
                                             [vault, prefs, clock](SettingsController* c) { delete c; });
});

const Provider<Notifier<const AppLocalizations*>> localizationsProvider("localizationsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<SettingsController> settings = ref.watch(settingsProvider);
  const std::shared_ptr<EngineServices> engine = ref.watch(engineProvider);
  const Notifier<AppSettings>& state = settings->state();
  const auto resolve = [&state]() -> const AppLocalizations* {
    const QString chosen = state.value().localeCode.value_or(QString());
    return &lookupAppLocalizations(QLocale(resolveAppLanguage(chosen, QLocale::system().uiLanguages())));
  };
  using Language = ListenableNotifier<const AppLocalizations*>;
  const std::shared_ptr<Language> language(new Language(resolve, &state, &NotifierSignals::changed),
                                           [settings](Language* l) { delete l; });
  const auto toEngine = [engine, l = language.get()] {
    if (engine->setLanguage) engine->setLanguage(*l->value());
  };
  QObject::connect(language.get(), &NotifierSignals::changed, language.get(), toEngine);
  toEngine();
  return language;
});

const Provider<NavController> navProvider("navProvider",
                                          [](ProviderRef&) { return std::make_shared<NavController>(); });

const Provider<Notifications> notificationsProvider("notificationsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  return std::shared_ptr<Notifications>(new Notifications(*prefs, *clock),
                                        [prefs, clock](Notifications* n) { delete n; });
});

const Provider<NotificationSources> notificationSourcesProvider("notificationSourcesProvider", [](ProviderRef& ref) {
  const std::shared_ptr<EngineServices> bundle = ref.watch(engineProvider);
  const std::shared_ptr<Notifications> notes = ref.watch(notificationsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
  const std::shared_ptr<SessionManager> manager = ref.watch(sessionManagerProvider);
  AccountService* account = bundle->account;
  auto* sources = new NotificationSources(*notes, *clock, *vault, [account]() -> std::optional<QString> {
    return account ? account->deviceId() : std::nullopt;
  });
  // New trusted devices are reported to the account only where this computer can be shared.
  if (account && bundle->localShare) {
    sources->setTrustedDeviceReporter([account](const QString& deviceId, const QString& deviceName) {
      ignoringFailure(account->reportEvent(QStringLiteral("trusted_device_added"), deviceId, deviceName));
    });
  }
  // An expired session and failed syncs become notices, and so do the account's security events.
  std::shared_ptr<AccountEventsPoller> poller;
  if (account) {
    sources->attachAccount(*new AccountNotices(*account, sources));
    poller = ref.watch(accountEventsProvider);
  }
  SessionManager* sessions = manager.get();
  const auto follow = [sources, sessions] {
    QList<TerminalSession*> open;
    for (const TerminalSessionPtr& session : sessions->sessions().value()) open << session.get();
    sources->syncSessions(open);
  };
  QObject::connect(&sessions->sessions(), &NotifierSignals::changed, sources, follow);
  follow();
  // Each new release check may announce an update.
  const std::shared_ptr<AppUpdates> updates = ref.watch(appUpdatesProvider);
  QObject::connect(&updates->state(), &NotifierSignals::changed, sources,
                   [sources, updates = updates.get(), announced = std::optional<QDateTime>()]() mutable {
                     const AppUpdateState& state = updates->state().value();
                     if (!state.check || state.checkedAt == announced) return;
                     announced = state.checkedAt;
                     sources->releaseChecked(releaseNoticeInputOf(*state.check),
                                             storeChannelName(updates->build().channel));
                   });
  return std::shared_ptr<NotificationSources>(
      sources, [bundle, notes, clock, vault, manager, updates, poller](NotificationSources* s) { delete s; });
});

const Provider<DesktopSettingsController> desktopSettingsProvider("desktopSettingsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
  return std::shared_ptr<DesktopSettingsController>(new DesktopSettingsController(*store),
                                                    [store](DesktopSettingsController* c) { delete c; });
});

const Provider<KeyBarCodec> keyBarCodecProvider("keyBarCodecProvider", [](ProviderRef&) {
  return std::static_pointer_cast<KeyBarCodec>(std::make_shared<KeyBarKeysCodec>());
});

const Provider<DeviceSettingsController> deviceSettingsProvider("deviceSettingsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<KeyBarCodec> keyBar = ref.watch(keyBarCodecProvider);
  const std::shared_ptr<SettingsController> settings = ref.watch(settingsProvider);
  return std::shared_ptr<DeviceSettingsController>(
      new DeviceSettingsController(*prefs, *keyBar, settings->state()),
      [prefs, keyBar, settings](DeviceSettingsController* c) { delete c; });
});

const Provider<KeymapState> keymapProvider("keymapProvider", [](ProviderRef& ref) {
  const std::shared_ptr<DeviceSettingsController> device = ref.watch(deviceSettingsProvider);
  return std::shared_ptr<KeymapState>(new KeymapState(device->state()), [device](KeymapState* k) { delete k; });
});

const Provider<RememberedSessions> rememberedSessionsProvider("rememberedSessionsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  const std::shared_ptr<SessionManager> manager = ref.watch(sessionManagerProvider);
  SessionManager* sessions = manager.get();
  auto* controller = new RememberedSessions(
      *prefs, *clock, [sessions] { return sessions->sessions().value(); },
      [sessions] { return sessions->closingAll(); });
  QObject::connect(&sessions->sessions(), &NotifierSignals::changed, controller, [controller] { controller->sync(); });
  return std::shared_ptr<RememberedSessions>(controller, [prefs, clock, manager](RememberedSessions* c) { delete c; });
});

const Provider<Notifier<RememberedSessionList>> rememberedSessionListProvider(
    "rememberedSessionListProvider", [](ProviderRef& ref) {
      const std::shared_ptr<RememberedSessions> controller = ref.watch(rememberedSessionsProvider);
      auto mirror = std::make_shared<ListenableNotifier<RememberedSessionList>>(controller->records());
      ref.onDispose([controller] {});  // the mirror's source lives as long as the mirror
      return std::static_pointer_cast<Notifier<RememberedSessionList>>(mirror);
    });

RememberedSessionList previousSessions(ProviderRef& ref) {
  ref.watch(rememberedSessionListProvider);
  ref.watch(vaultRevisionProvider);
  ref.watch(vaultStatusProvider);
  const bool localSupported = *ref.watch(localTerminalSupportedProvider);
  const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
  return ref.watch(rememberedSessionsProvider)->previousSessions(localSupported, *vault);
}

}  // namespace quorindal
