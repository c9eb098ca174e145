#include "ui/app/account_providers.h"

#include "ui/app/account_events_poller.h"
#include "ui/app/local_prefs.h"
#include "ui/app/notifications.h"
#include "ui/app/providers.h"

namespace quorindal {
namespace {

// One of the service's values, kept alive by the service's own holder.
template <class T>
std::shared_ptr<Notifier<T>> accountValueOf(const std::shared_ptr<AccountService>& account,
                                            const Notifier<T>& (AccountService::*value)() const) {
  return std::shared_ptr<Notifier<T>>(account, const_cast<Notifier<T>*>(&((*account).*value)()));
}

}  // namespace

const Provider<Notifier<AccountStatus>> accountStatusProvider("accountStatusProvider", [](ProviderRef& ref) {
  return accountValueOf(ref.watch(accountProvider), &AccountService::status);
});

const Provider<Notifier<SyncStatus>> syncStatusProvider("syncStatusProvider", [](ProviderRef& ref) {
  return accountValueOf(ref.watch(accountProvider), &AccountService::syncStatus);
});

const Provider<Notifier<std::optional<QString>>> syncErrorCodeProvider("syncErrorCodeProvider", [](ProviderRef& ref) {
  return accountValueOf(ref.watch(accountProvider), &AccountService::syncErrorCode);
});

const Provider<Notifier<std::optional<QString>>> syncErrorDetailProvider(
    "syncErrorDetailProvider",
    [](ProviderRef& ref) { return accountValueOf(ref.watch(accountProvider), &AccountService::syncErrorDetail); });

const Provider<AccountEventsPoller> accountEventsProvider("accountEventsProvider", [](ProviderRef& ref) {
  const std::shared_ptr<AccountService> account = ref.watch(accountProvider);
  const std::shared_ptr<LocalPrefs> prefs = ref.watch(localPrefsProvider);
  const std::shared_ptr<Notifications> notes = ref.watch(notificationsProvider);
  const std::shared_ptr<Clock> clock = ref.watch(clockProvider);
  auto* poller = new AccountEventsPoller(*account, *prefs, *notes, *clock);
  AccountService* service = account.get();
  const auto follow = [poller, service] { poller->onAccount(service->status().value(), service->email()); };
  QObject::connect(&service->status(), &NotifierSignals::changed, poller, follow);
  follow();
  return std::shared_ptr<AccountEventsPoller>(poller, [account, prefs, notes, clock](AccountEventsPoller* p) {
    p->stop();
    delete p;
  });
});

}  // namespace quorindal
