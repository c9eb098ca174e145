/*
 * Turns the state of the account and its sync into the Account entry of the rail. The rail's entry
 * description carries two functions that read the providers: one decides whether the entry is
 * shown, the other fills in its texts and icon. The filling function takes the current values, has
 * railAccountLook() choose a look from them, and copies that look onto the widget. The choice
 * itself reads no provider and no clock, so the same arguments give the same look.
 */
#include "ui/shell/rail_account_entry.h"

#include "core/timestamp.h"
#include "l10n/app_localizations.h"
#include "ui/app/account_providers.h"
#include "ui/app/nav_controller.h"
#include "ui/app/providers.h"
#include "ui/app/wall_minute.h"
#include "ui/screens/account/account_icons.h"
#include "ui/screens/account/account_texts.h"
#include "ui/screens/account/synced_ago_label.h"
#include "ui/shell/rail_fixed_entry.h"
#include "ui/util/enum_labels.h"

namespace quorindal {

using namespace account_texts;

// An expired session is tested before the sync state and hides it: sessionExpired together with
// syncing still gives the off icon and the request to sign in again.
RailAccountLook railAccountLook(const AppLocalizations& t, AccountStatus status, SyncStatus sync,
                                const std::optional<QString>& errorCode, const std::optional<QDateTime>& lastSyncedAt,
                                Timestamp now) {
  using Icon = RailAccountLook::Icon;
  if (status == AccountStatus::sessionExpired) {
    return {t.text(railSignInAgain), t.text(sessionExpired), Icon::off};
  }
  switch (sync) {
    case SyncStatus::error:
      // The subtitle stays short here, while the hint takes the label made from the error code.
      // The other sync states use one text for both.
      return {t.text(railSyncError), syncErrorLabel(t, errorCode), Icon::plain};
    case SyncStatus::disabled:
      return {t.text(syncDisabled), t.text(syncDisabled), Icon::off};
    case SyncStatus::idle: {
      const QString text = syncedAgoLabel(t, lastSyncedAt, now);
      return {text, text, Icon::done};
    }
    case SyncStatus::syncing:
      return {t.text(syncing), t.text(syncing), Icon::syncing};
    case SyncStatus::offline:
      return {t.text(offline), t.text(offline), Icon::off};
  }
  // Reached only by a value outside the cases above, since each of them returns. The result has
  // empty texts and the first icon, done.
  return {};
}

namespace {

void decorateAccountEntry(RailFixedEntry& entry, const AppLocalizations& t, ProviderContainer& state) {
  // The same test as `shown` below. It comes before the account provider is read, because the
  // lines after it use the service without a null check.
  if (!state.read(engineProvider)->account) return;  // hidden
  const std::shared_ptr<AccountService> account = state.read(accountProvider);
  const RailAccountLook look =
      railAccountLook(t, account->status().value(), account->syncStatus().value(), account->syncErrorCode().value(),
                      account->lastSyncedAt(), state.read(wallMinuteProvider)->value());
  entry.setLabel(t.text(railAccount));
  entry.setSubtitle(look.subtitle);
  entry.setHint(look.hint);
  // RailAccountLook names its own icons, which keeps the choice above comparable by value; they
  // become drawable icons only here.
  switch (look.icon) {
    case RailAccountLook::Icon::done:
      entry.setIcon(accountIcon(AccountIcon::syncDone));
      break;
    case RailAccountLook::Icon::off:
      entry.setIcon(accountIcon(AccountIcon::syncOff));
      break;
    case RailAccountLook::Icon::syncing:
      entry.setIcon(accountIcon(AccountIcon::sync));
      break;
    case RailAccountLook::Icon::plain:
      entry.setIcon(accountIcon(AccountIcon::syncPlain));
      break;
  }
}

}  // namespace

WorkspaceRailEntry railAccountEntry() {
  ScreenRailEntry entry{
      .key = QStringLiteral("rail-account"),
      .place = RailPlace::bottom,
      .label = &railAccount,
      // The account section is on the vault page.
      .open = [](NavController& nav) { nav.openVault(); },
      .decorate = &decorateAccountEntry,
      .shown = [](ProviderContainer& state) { return state.read(engineProvider)->account != nullptr; }};
  // The second function answers false whatever workspace target it is given.
  return {entry, [](const WorkspaceTarget&) { return false; }};
}

}  // namespace quorindal
