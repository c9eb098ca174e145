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
// Whether the account has two-factor authentication, asked of the server while signed in: none
// while unknown (loading, failed, signed out or no two-factor support). Invalidate it to ask again.
extern const Provider<Notifier<std::optional<bool>>> totpEnabledProvider;
class AccountEventsPoller;
// Polls the account's security events while signed in; the notification sources hold it.
extern const Provider<AccountEventsPoller> accountEventsProvider;

}  // namespace quorindal
