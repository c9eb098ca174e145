#pragma once

// The account's state as the screens follow it: the engine's account service's observable
// values, one provider each, so a screen rebuilds on exactly what it shows.

#include "api/account_service.h"
#include "ui/app/provider_container.h"

namespace quorindal {

extern const Provider<Notifier<AccountStatus>> accountStatusProvider;
extern const Provider<Notifier<SyncStatus>> syncStatusProvider;
extern const Provider<Notifier<std::optional<QString>>> syncErrorCodeProvider;
extern const Provider<Notifier<std::optional<QString>>> syncErrorDetailProvider;
class AccountEventsPoller;
// Polls the account's security events while signed in; the notification sources hold it.
extern const Provider<AccountEventsPoller> accountEventsProvider;

}  // namespace quorindal
