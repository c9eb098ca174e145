#include "ui/app/account_providers.h"

#include "api/totp_actions.h"
#include "ui/app/account_events_poller.h"
#include "ui/app/local_prefs.h"
#include "ui/app/notifications.h"
#include "ui/app/providers.h"

#include <QGuiApplication>

namespace quorindal {
namespace {

// One of the service's values, kept alive by the service's own holder. Without an account
// service (a build or a test without one) a value that never changes: signed out, sync disabled.
template <class T>
std::shared_ptr<Notifier<T>> accountValueOf(ProviderRef& ref, const Notifier<T>& (AccountService::*value)() const,
                                            T without) {
  if (!ref.watch(engineProvider)->account) return std::make_shared<Notifier<T>>(std::move(without));
  const std::shared_ptr<AccountService> account = ref.watch(accountProvider);
  return std::shared_ptr<Notifier<T>>(account, const_cast<Notifier<T>*>(&((*account).*value)()));
}

// Asks the server, then hands the answer to the notifier when it is still the provider's.
QCoro::Task<void> askTotp(std::shared_ptr<TotpActions> totp, std::weak_ptr<Notifier<std::optional<bool>>> into) {
  std::optional<bool> enabled;
  try {
    QCoro::Task<bool> asking = totp->isEnabled();
    enabled = co_await std::move(asking);
  } catch (const std::exception&) {
    // unknown: the banner hides and the section says nothing
  }
  if (const auto notifier = into.lock()) notifier->set(enabled);
}

}  // namespace

const Provider<Notifier<std::optional<bool>>> totpEnabledProvider("totpEnabledProvider", [](ProviderRef& ref) {
  auto enabled = std::make_shared<Notifier<std::optional<bool>>>(std::nullopt);
  const std::shared_ptr<TotpActions> totp = ref.watch(totpActionsProvider);
  const std::shared_ptr<Notifier<AccountStatus>> status = ref.watch(accountStatusProvider);
  if (totp && status->value() == AccountStatus::signedIn) askTotp(totp, enabled);
  return enabled;
});

const Provider<Notifier<AccountStatus>> accountStatusProvider("accountStatusProvider", [](ProviderRef& ref) {
  return accountValueOf(ref, &AccountService::status, AccountStatus::signedOut);
});

const Provider<Notifier<SyncStatus>> syncStatusProvider("syncStatusProvider", [](ProviderRef& ref) {
  return accountValueOf(ref, &AccountService::syncStatus, SyncStatus::disabled);
});

const Provider<Notifier<std::optional<QString>>> syncErrorCodeProvider("syncErrorCodeProvider", [](ProviderRef& ref) {
  return accountValueOf(ref, &AccountService::syncErrorCode, std::optional<QString>());
});

const Provider<Notifier<std::optional<QString>>> syncErrorDetailProvider(
    "syncErrorDetailProvider",
    [](ProviderRef& ref) { return accountValueOf(ref, &AccountService::syncErrorDetail, std::optional<QString>()); });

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
  // Back in the foreground the poller catches up, at most once per its resume interval.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::applicationStateChanged, poller, [poller](Qt::ApplicationState state) {
      if (state == Qt::ApplicationActive) poller->onResumed();
    });
  }
  return std::shared_ptr<AccountEventsPoller>(poller, [account, prefs, notes, clock](AccountEventsPoller* p) {
    p->stop();
    delete p;
  });
});

}  // namespace quorindal
