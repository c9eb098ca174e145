#pragma once

// The providers screens read: the engine bundle and its fields, mirrors of the engine's
// observable values, the gate states of the root view, and the application states built over
// them (preferences, settings, navigation, notices, device settings, keymap).

#include "core/clock.h"
#include "core/notifier.h"
#include "engine/engine_services.h"
#include "ui/app/gate_states.h"
#include "ui/app/provider_container.h"
#include "vault/quick_unlock_info.h"
#include "vault/vault_item.h"
#include "vault/vault_status.h"

#include <QCoroTask>
#include <QUrl>

#include <functional>
#include <optional>

namespace quorindal {

class AppLocalizations;
class AppThemeFollower;
class AppUpdates;
class ConnectionLog;
class ReleaseFetcher;
class DesktopSettingsController;
class DeviceSettingsController;
class KeyBarCodec;
class KeyInstaller;
class KeymapState;
class LocalPrefs;
class NavController;
class NotificationSources;
class RecoveryActions;
class Notifications;
class PreferenceStore;
class RememberedSessions;
class SessionManager;
class SettingsController;
class TerminalSession;
class VaultRepository;
class WindowLifecycle;
struct AppBuildInfo;
struct ReleaseInfo;
struct RememberedSession;

// --- The engine. The boot routine always overrides engineProvider with its bundle.
extern const Provider<EngineServices> engineProvider;
// One provider per service of the bundle, named in engine_service_list.h (`vaultProvider`,
// `sessionManagerProvider`, `keyInstallerProvider` …). One that may be none yields null without its
// service; any other one is unavailable (ProviderUnavailable, with the reason the bundle gives).
#define QUORINDAL_SERVICE_PROVIDER(field, Type, provider, ...) extern const Provider<Type> provider;
QUORINDAL_ENGINE_SERVICES(QUORINDAL_SERVICE_PROVIDER)
#undef QUORINDAL_SERVICE_PROVIDER
// Turns a terminal session into a new FilesService that the caller owns and disposes;
// unavailable when the engine has no file browsing.
extern const Provider<SftpFactory> sftpFactoryProvider;

// --- Mirrors of the engine's observable values.
extern const Provider<Notifier<VaultStatus>> vaultStatusProvider;
extern const Provider<Notifier<qint64>> vaultRevisionProvider;
extern const Provider<Notifier<int>> logRevisionProvider;
extern const Provider<Notifier<std::optional<QString>>> vaultLoadFailureProvider;
extern const Provider<Notifier<QList<std::shared_ptr<TerminalSession>>>> sessionsProvider;

extern const Provider<bool> localTerminalSupportedProvider;

// The vault's quick-unlock info, read again after every vault revision; none until read.
extern const Provider<Notifier<std::optional<QuickUnlockInfo>>> quickUnlockInfoProvider;

// --- Constants.
using UrlOpener = std::function<QCoro::Task<bool>(QUrl)>;
extern const Provider<UrlOpener> urlOpenerProvider;
// The clock of every timer the application states run; tests override it.
extern const Provider<Clock> clockProvider;

// --- Gates of the root view.
extern const Provider<LockedByUser> lockedByUserProvider;
extern const Provider<OnboardingGate> onboardingActiveProvider;
extern const Provider<WelcomeGate> welcomeChoiceProvider;

// --- Application states.
extern const Provider<PreferenceStore> preferenceStoreProvider;
extern const Provider<LocalPrefs> localPrefsProvider;
extern const Provider<SettingsController> settingsProvider;
// The catalogue of the language in effect: the user's choice in the synced settings, else the
// platform's language (English when it is neither English nor French). The engine's own texts
// follow it; the root puts it in effect for the window:
//   follow(root, localizationsProvider, [root](const AppLocalizations* t) { LocalizationScope::install(root, *t); });
extern const Provider<Notifier<const AppLocalizations*>> localizationsProvider;
extern const Provider<NavController> navProvider;
extern const Provider<Notifications> notificationsProvider;
// Turns the engine's events (failed sessions, changed host keys, newly trusted devices) into
// notices for as long as it is held; needs the session manager.
extern const Provider<NotificationSources> notificationSourcesProvider;
extern const Provider<DesktopSettingsController> desktopSettingsProvider;
// The key-bar catalogue's codec, through which the device settings store the phone key bar.
extern const Provider<KeyBarCodec> keyBarCodecProvider;
extern const Provider<DeviceSettingsController> deviceSettingsProvider;
extern const Provider<KeymapState> keymapProvider;
// The sessions open at the last quit, kept in step with the session manager's list.
extern const Provider<RememberedSessions> rememberedSessionsProvider;
extern const Provider<Notifier<QList<RememberedSession>>> rememberedSessionListProvider;
// Keeps the application's look in step with the settings while it is held; the boot holds it.
extern const Provider<AppThemeFollower> appThemeFollowerProvider;
// The windows' pause and resume; the boot gives its own.
extern const Provider<WindowLifecycle> windowLifecycleProvider;

// --- Application updates.
// The running build; nothing overrides it outside tests.
extern const Provider<AppBuildInfo> appBuildInfoProvider;
// Where releases are checked; none (the default) switches update checks off. The boot gives the
// account server's.
extern const Provider<ReleaseFetcher> releaseFetcherProvider;
extern const Provider<AppUpdates> appUpdatesProvider;
// The release the update banner announces, or none; follows the update state.
extern const Provider<Notifier<std::optional<ReleaseInfo>>> updateBannerReleaseProvider;
// Quits the application; null offers no quit button.
using AppQuit = std::function<void()>;
extern const Provider<AppQuit> appQuitProvider;

// --- Shared operations.
// Marks the lock as the user's own, then locks the vault.
QCoro::Task<void> lockVaultByUser(ProviderContainer& container);
// The vault's records (of one type, or all); the caller is rebuilt on every vault change, lock
// and unlock.
QList<VaultItemPtr> readAll(ProviderRef& ref, std::optional<VaultItemType> type = std::nullopt);
// The remembered sessions that may be offered again now; the caller is rebuilt when the list,
// the vault or its status change.
QList<RememberedSession> previousSessions(ProviderRef& ref);

}  // namespace quorindal
