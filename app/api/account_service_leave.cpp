// Leaving the account (sign-out, device wipe, deletion), devices, events and settings.

#include "api/account_service_impl.h"
#include "api/account_wire.h"
#include "api/api_client.h"
#include "core/crypto/bytes.h"
#include "core/ignoring_failure.h"
#include "core/network_monitor.h"
#include "core/task_within.h"
#include "vault/local_vault.h"

#include <QUrl>

namespace quorindal {

QCoro::Task<void> AccountServiceImpl::runDeviceResetHooks(bool wipe) {
  // Works on a copy, so a hook added during an await does not disturb the loop. Hooks run one
  // after another, each finishing before the next starts.
  const QList<DeviceResetHook> hooks = resetHooks_;
  for (const DeviceResetHook& hook : hooks) {
    try {
      QCoro::Task<void> running = hook(wipe);
      co_await std::move(running);
    } catch (...) {
      // A failing hook does not keep the others, or the sign-out, from running.
    }
  }
}

// The order matters: the hooks and a last sync run while the session still has its tokens, then
// the server is told, then the kept state is cleared, and the vault comes last. The status turns
// to signedOut only once all of that is done, so followers do not see a half-finished sign-out.
QCoro::Task<void> AccountServiceImpl::signOut(bool wipeDeviceData) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  // A wipe counts as having had a session whatever the status, so its hooks run too. A plain
  // sign-out while a code is still awaited skips the hooks and leaves the vault unlocked.
  const bool hadSession =
      wipeDeviceData || status_.value() == AccountStatus::signedIn || status_.value() == AccountStatus::sessionExpired;
  if (hadSession) {
    QCoro::Task<void> resetting = runDeviceResetHooks(wipeDeviceData);
    co_await std::move(resetting);
    if (guard.gone()) co_return;
    if (status_.value() == AccountStatus::signedIn && network_.online()) {
      // The result is ignored on purpose: whether the sync ends, fails or takes longer than
      // kSignOutSyncLimit, signing out goes on.
      QCoro::Task<bool> lastSync = completesWithin(clock_, ignoringFailure(syncNow()), kSignOutSyncLimit);
      co_await std::move(lastSync);
      if (guard.gone()) co_return;
    }
  }
  // Comes after the last sync, so that timers set while it ran are cancelled as well.
  cancelTimers();
  // Goes by the tokens, not by the status. An AccountException, for example when offline, does not
  // stop the local sign-out.
  if (state_ && state_->hasTokens()) {
    try {
      QCoro::Task<Json> leaving = api_.post(QStringLiteral("/auth/logout"), Json::object(), true);
      co_await std::move(leaving);
    } catch (const AccountException&) {
    }
    if (guard.gone()) co_return;
  }
  AccountState next = state_->withoutTokens();
  // With the address gone as well, readKeptState() takes neither of its branches on the next start
  // and the account stays signed out.
  next.email.reset();
  next.emailVerified = false;
  next.sessionLost = false;
  QCoro::Task<void> writing = writeState(std::move(next));
  co_await std::move(writing);
  if (guard.gone()) co_return;
  dropPendingAuthKey();
  accountId_.reset();
  deviceList_.set(std::nullopt);
  if (wipeDeviceData) {
    QCoro::Task<void> wiping = vault_.wipeDevice();
    co_await std::move(wiping);
  } else {
    QCoro::Task<void> resetting = vault_.resetSyncState();
    co_await std::move(resetting);
    if (hadSession) {
      QCoro::Task<void> forgetting = vault_.forgetQuickUnlock();
      co_await std::move(forgetting);
      QCoro::Task<void> locking = vault_.lock();
      co_await std::move(locking);
    }
  }
  if (guard.gone()) co_return;
  status_.set(AccountStatus::signedOut);
  syncStatus_.set(SyncStatus::disabled);
  syncErrorCode_.set(std::nullopt);
  syncErrorDetail_.set(std::nullopt);
}

// When signed in, signOut(true) already runs the hooks and wipes the vault, hence the early
// return; doing both would run the hooks twice. In other states no logout is sent.
QCoro::Task<void> AccountServiceImpl::wipeDeviceData() {
  co_await whenLoaded();
  if (status_.value() == AccountStatus::signedIn) {
    QCoro::Task<void> leaving = signOut(true);
    co_await std::move(leaving);
    co_return;
  }
  QCoro::Task<void> resetting = runDeviceResetHooks(true);
  co_await std::move(resetting);
  QCoro::Task<void> wiping = vault_.wipeDevice();
  co_await std::move(wiping);
}

QCoro::Task<QList<AccountDevice>> AccountServiceImpl::devices() {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<Json> asking = api_.get(QStringLiteral("/account/devices"));
  const Json answer = co_await std::move(asking);
  if (guard.gone()) co_return {};
  const QList<AccountDevice> list = parseDevices(answer, state_ ? state_->deviceId : QString());
  // Followers get the same list as the caller, and revokeDevice() later edits this copy.
  deviceList_.set(list);
  co_return list;
}

QCoro::Task<void> AccountServiceImpl::revokeDevice(QString id) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<Json> revoking =
      api_.del(QStringLiteral("/account/devices/") + QString::fromLatin1(QUrl::toPercentEncoding(id)));
  co_await std::move(revoking);
  // A refused request has thrown before this point, so the list loses the device only after the
  // server has revoked it. If no list was fetched yet, there is nothing to update.
  if (guard.gone() || !deviceList_.value()) co_return;
  QList<AccountDevice> remaining = *deviceList_.value();
  remaining.removeIf([&](const AccountDevice& device) { return device.id == id; });
  deviceList_.set(remaining);
}

// Needs an unlocked vault: currentAuthKey() checks the password against it, so a wrong one fails
// before any request. Local state changes only after the server has deleted the account; if the
// request fails, the session goes on as before. The vault is neither wiped nor locked here, so the
// data stays on the device.
QCoro::Task<void> AccountServiceImpl::deleteAccount(QString password) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<QByteArray> proving = currentAuthKey(std::move(password));
  QByteArray key = co_await std::move(proving);
  try {
    QCoro::Task<Json> deleting =
        api_.del(QStringLiteral("/account"), Json{{"current_auth_key", key.toBase64().toStdString()}});
    co_await std::move(deleting);
  } catch (...) {
    zeroBytes(key);
    throw;
  }
  zeroBytes(key);
  if (guard.gone()) co_return;
  cancelTimers();
  AccountState next = state_->withoutTokens();
  next.email.reset();
  next.emailVerified = false;
  next.sessionLost = false;
  QCoro::Task<void> writing = writeState(std::move(next));
  co_await std::move(writing);
  QCoro::Task<void> resetting = vault_.resetSyncState();
  co_await std::move(resetting);
  // A step signOut() does not have: the account this vault was bound to no longer exists on the
  // server.
  QCoro::Task<void> unbinding = vault_.unbindAccount();
  co_await std::move(unbinding);
  if (guard.gone()) co_return;
  accountId_.reset();
  status_.set(AccountStatus::signedOut);
  syncStatus_.set(SyncStatus::disabled);
}

QCoro::Task<AccountEventsPage> AccountServiceImpl::events(qint64 after, int limit) {
  co_await whenLoaded();
  QCoro::Task<Json> asking =
      api_.get(QStringLiteral("/account/events"), true,
               {{QStringLiteral("after"), QString::number(after)}, {QStringLiteral("limit"), QString::number(limit)}});
  const Json answer = co_await std::move(asking);
  co_return parseEventsPage(answer, clock_.now());
}

QCoro::Task<void> AccountServiceImpl::reportEvent(QString event, QString clientId, QString deviceName) {
  co_await whenLoaded();
  QCoro::Task<Json> sending = api_.post(QStringLiteral("/account/events"),
                                        Json{{"event", event.toStdString()},
                                             {"device_name", deviceName.toStdString()},
                                             {"device_client_id", clientId.toStdString()}},
                                        true);
  co_await std::move(sending);
}

QCoro::Task<void> AccountServiceImpl::updateLocale(QString language) {
  co_await whenLoaded();
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<Json> sending = api_.patch(QStringLiteral("/account/locale"), Json{{"locale", language.toStdString()}});
  const Json answer = co_await std::move(sending);
  if (guard.gone()) co_return;
  // The server's answer wins over the request: asked for "de-AT" and answered "de", the account
  // keeps "de". The requested language is used only when the answer gives none.
  accountLocale_ = jsonText(answer, "locale", 32).value_or(language);
}

QCoro::Task<bool> AccountServiceImpl::productUpdates() {
  co_await whenLoaded();
  QCoro::Task<Json> asking = api_.get(QStringLiteral("/account/notifications"));
  const Json answer = co_await std::move(asking);
  const auto on = answer.find("product_updates");
  // A missing or non-boolean value reads as off. The order of the tests matters: the end iterator
  // must not be dereferenced, and get<bool>() throws on another type.
  co_return on != answer.end() && on->is_boolean() && on->get<bool>();
}

QCoro::Task<void> AccountServiceImpl::setProductUpdates(bool on) {
  co_await whenLoaded();
  QCoro::Task<Json> sending = api_.patch(QStringLiteral("/account/notifications"), Json{{"product_updates", on}});
  co_await std::move(sending);
}

}  // namespace quorindal
