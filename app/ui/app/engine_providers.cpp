#include "api/recovery_actions.h"
#include "core/connection_log.h"
#include "ssh/keys/key_installer.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/listenable_notifier.h"
#include "ui/app/providers.h"
#include "ui/dev/fake_engine.h"
#include "ui/util/open_external_url.h"
#include "vault/vault_repository.h"

#include <QPointer>

namespace quorindal {
namespace {

// A service of the bundle, kept alive by the bundle it belongs to; null (when it may be) or
// unavailable without one.
template <class T>
std::shared_ptr<T> serviceOf(ProviderRef& ref, T* EngineServices::*field, bool mayBeNone, const char* provider,
                             const char* name) {
  const std::shared_ptr<EngineServices> bundle = ref.watch(engineProvider);
  if (T* service = (*bundle).*field) return std::shared_ptr<T>(bundle, service);
  if (mayBeNone) return nullptr;
  QString why = QStringLiteral("the engine has none");
  for (const AbsentService& absent : bundle->absent) {
    if (absent.name == QLatin1String(name)) why = absent.reason;
  }
  throw ProviderUnavailable(QStringLiteral("%1: %2").arg(QLatin1String(provider), why).toStdString());
}

QCoro::Task<void> loadQuickUnlockInfo(VaultRepository& vault,
                                      QPointer<Notifier<std::optional<QuickUnlockInfo>>> target) {
  QCoro::Task<QuickUnlockInfo> reading = vault.quickUnlockInfo();
  const QuickUnlockInfo info = co_await std::move(reading);
  if (target) target->set(info);
}

}  // namespace

// Without the boot's bundle, a container runs on a fresh demo engine.
const Provider<EngineServices> engineProvider("engineProvider", [](ProviderRef&) -> std::shared_ptr<EngineServices> {
  const demo::FakeEngine engine;
  return engine.services();
});

#define QUORINDAL_DEFINE_SERVICE_PROVIDER(field, Type, provider, mayBeNone, ...)       \
  const Provider<Type> provider(#provider, [](ProviderRef& ref) {                      \
    return serviceOf<Type>(ref, &EngineServices::field, mayBeNone, #provider, #field); \
  });
QUORINDAL_ENGINE_SERVICES(QUORINDAL_DEFINE_SERVICE_PROVIDER)
#undef QUORINDAL_DEFINE_SERVICE_PROVIDER

const Provider<SftpFactory> sftpFactoryProvider("sftpFactoryProvider", [](ProviderRef& ref) {
  const std::shared_ptr<EngineServices> bundle = ref.watch(engineProvider);
  if (!bundle->sftpFactory) throw ProviderUnavailable("sftpFactoryProvider: the engine has no file browsing");
  return std::shared_ptr<SftpFactory>(bundle, &bundle->sftpFactory);
});

const Provider<Notifier<TerminalSessions>> sessionsProvider("sessionsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<SessionManager> manager = ref.watch(sessionManagerProvider);
  auto mirror = std::make_shared<ListenableNotifier<TerminalSessions>>(manager->sessions());
  return std::static_pointer_cast<Notifier<TerminalSessions>>(mirror);
});

const Provider<bool> localTerminalSupportedProvider("localTerminalSupportedProvider", [](ProviderRef& ref) {
  return std::make_shared<bool>(ref.watch(sessionManagerProvider)->localTerminalSupported());
});

const Provider<Notifier<VaultStatus>> vaultStatusProvider("vaultStatusProvider", [](ProviderRef& ref) {
  const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
  auto mirror = std::make_shared<ListenableNotifier<VaultStatus>>(vault->status());
  return std::static_pointer_cast<Notifier<VaultStatus>>(mirror);
});

const Provider<Notifier<qint64>> vaultRevisionProvider("vaultRevisionProvider", [](ProviderRef& ref) {
  const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
  auto mirror = std::make_shared<ListenableNotifier<qint64>>(vault->revision());
  return std::static_pointer_cast<Notifier<qint64>>(mirror);
});

const Provider<Notifier<int>> logRevisionProvider("logRevisionProvider", [](ProviderRef& ref) {
  const std::shared_ptr<ConnectionLog> log = ref.watch(connectionLogProvider);
  ConnectionLog* source = log.get();
  auto mirror = std::make_shared<ListenableNotifier<int>>([source] { return source->revision(); }, source,
                                                          &ConnectionLog::revisionChanged);
  return std::static_pointer_cast<Notifier<int>>(mirror);
});

const Provider<Notifier<std::optional<QString>>> vaultLoadFailureProvider(
    "vaultLoadFailureProvider", [](ProviderRef& ref) {
      const std::shared_ptr<EngineServices> bundle = ref.watch(engineProvider);
      if (!bundle->vaultLoadFailure) return std::make_shared<Notifier<std::optional<QString>>>();
      auto mirror = std::make_shared<ListenableNotifier<std::optional<QString>>>(*bundle->vaultLoadFailure);
      return std::static_pointer_cast<Notifier<std::optional<QString>>>(mirror);
    });

const Provider<Notifier<std::optional<QuickUnlockInfo>>> quickUnlockInfoProvider(
    "quickUnlockInfoProvider", [](ProviderRef& ref) {
      ref.watch(vaultRevisionProvider);
      const std::shared_ptr<VaultRepository> vault = ref.watch(vaultProvider);
      auto info = std::make_shared<Notifier<std::optional<QuickUnlockInfo>>>();
      loadQuickUnlockInfo(*vault, info.get());  // not awaited: the value lands when the keychain answers
      return info;
    });

const Provider<UrlOpener> urlOpenerProvider("urlOpenerProvider", [](ProviderRef&) {
  return std::make_shared<UrlOpener>([](QUrl url) { return openExternalUrl(std::move(url)); });
});

const Provider<Clock> clockProvider("clockProvider", [](ProviderRef&) {
  return std::shared_ptr<Clock>(&Clock::system(), [](Clock*) {});
});

const Provider<LockedByUser> lockedByUserProvider("lockedByUserProvider", [](ProviderRef& ref) {
  const std::shared_ptr<Notifier<VaultStatus>> status = ref.read(vaultStatusProvider);
  // Read, not watched: a status change must not rebuild the gate (it would forget the mark).
  auto gate = std::make_shared<LockedByUser>(*status);
  ref.onDispose([status] {});  // holds the mirror the gate listens to until the gate goes
  return gate;
});

const Provider<OnboardingGate> onboardingActiveProvider("onboardingActiveProvider", [](ProviderRef&) {
  return std::make_shared<OnboardingGate>();
});

const Provider<WelcomeGate> welcomeChoiceProvider("welcomeChoiceProvider",
                                                  [](ProviderRef&) { return std::make_shared<WelcomeGate>(); });

QCoro::Task<void> lockVaultByUser(ProviderContainer& container) {
  container.read(lockedByUserProvider)->mark();
  const std::shared_ptr<VaultRepository> vault = container.read(vaultProvider);
  QCoro::Task<void> locking = vault->lock();
  co_await std::move(locking);
}

QList<VaultItemPtr> readAll(ProviderRef& ref, std::optional<VaultItemType> type) {
  ref.watch(vaultRevisionProvider);
  ref.watch(vaultStatusProvider);
  return ref.watch(vaultProvider)->all(type);
}

}  // namespace quorindal
