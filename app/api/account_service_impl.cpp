/*
 * Keeps the account session between runs and reacts to what changes it. The state lives in state_,
 * is mirrored to the store through writeState(), and is told to followers through notifiers.
 * init() loads it and then sets loaded_, which releases the operations waiting in whenLoaded().
 * After that, events arrive through hooks on the API client, the vault and the network: rotated
 * tokens are written, a lost session drops its tokens and stops the timers, an adopted one starts
 * a sync. Session changes are written first and shown in the status afterwards. Many coroutines
 * take a LifetimeGuard, because the service can be destroyed while they are suspended.
 */
#include "api/account_service_impl.h"

#include "api/api_client.h"
#include "api/secure_account_state_store.h"
#include "core/crypto/bytes.h"
#include "core/crypto/seal.h"
#include "core/network_monitor.h"
#include "core/signal_or_gone.h"
#include "vault/local_vault.h"
#include "vault/password_change.h"
#include "vault/vault_exception.h"
#include "vault/vault_sealing.h"

#include <QUuid>

#include <exception>

namespace quorindal {

AccountServiceImpl::AccountServiceImpl(ApiClient& api, DeviceInfo device, QString locale, NetworkMonitor& network,
                                       SecureAccountStateStore& store, StoreChannel channel, LocalVault& vault,
                                       Clock& clock)
    : api_(api),
      device_(std::move(device)),
      locale_(std::move(locale)),
      network_(network),
      store_(store),
      channel_(channel),
      vault_(vault),
      clock_(clock),
      sync_(api, vault) {
  const LifetimeGuard guard = life_.guard();
  // The hooks are plain lambdas that hand on a member coroutine's task, not coroutines themselves:
  // a coroutine lambda would read its captures from a closure that may be gone by the time it
  // resumes. The inner lambda captures nothing, so it can supply a finished task without touching
  // this.
  api_.setOnSessionLost([this, guard](AccountException failure) -> QCoro::Task<void> {
    if (guard.gone()) return []() -> QCoro::Task<void> { co_return; }();
    return handleSessionLost(std::move(failure));
  });
  api_.setOnTokensRotated([this, guard](QString access, QString refresh) -> QCoro::Task<void> {
    if (guard.gone()) return []() -> QCoro::Task<void> { co_return; }();
    return adoptRotatedTokens(std::move(access), std::move(refresh));
  });
  vault_.setSyncHook([this, guard](bool immediate) {
    if (!guard.gone()) scheduleSync(immediate);
  });
  vault_.setPasswordChangeHook([this, guard](const PasswordChangeMaterial& material) -> QCoro::Task<void> {
    if (guard.gone()) return []() -> QCoro::Task<void> { co_return; }();
    return forwardPasswordChange(material);
  });
  // With status_ as the context object, Qt drops both connections when that member is destroyed,
  // so neither lambda outlives the service.
  QObject::connect(&vault_.status(), &NotifierSignals::changed, &status_, [this] { handleVaultStatus(); });
  QObject::connect(&network_, &NetworkMonitor::onlineChanged, &status_, [this](bool online) { handleNetwork(online); });
}

AccountServiceImpl::~AccountServiceImpl() {
  // Ended before anything else, so that whatever checks its guard from here on sees the service as
  // gone and leaves the members alone.
  life_.end();
  cancelTimers();
  dropPendingAuthKey();
  vault_.setSyncHook({});
  vault_.setPasswordChangeHook({});
  api_.setOnSessionLost({});
  api_.setOnTokensRotated({});
}

QCoro::Task<void> AccountServiceImpl::init() {
  const LifetimeGuard guard = life_.guard();
  // Held back instead of thrown at once: leaving here early would skip loaded_, and callers in
  // whenLoaded() would go on waiting.
  std::exception_ptr failure;
  try {
    QCoro::Task<void> reading = readKeptState();
    co_await std::move(reading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (guard.gone()) co_return;
  // Whatever came of it, the operations waiting go on, and the status's followers see it again:
  // a change they saw while it was read was not the user's doing.
  loaded_.set(true);
  Q_EMIT status_.changed();
  if (failure) std::rethrow_exception(failure);
}

// A first run gets a fresh device id, and writing it back at once keeps that id for later runs.
// Tokens plus a verified address mean signed in; an address without usable tokens means an expired
// session or, if unverified, a code still to be entered; with no address the status is left as it
// is.
QCoro::Task<void> AccountServiceImpl::readKeptState() {
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<std::optional<AccountState>> reading = store_.read();
  std::optional<AccountState> stored = co_await std::move(reading);
  if (guard.gone()) co_return;
  if (!stored) {
    stored = AccountState{};
    stored->deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  }
  QCoro::Task<void> writing = writeState(*stored);
  co_await std::move(writing);
  if (guard.gone()) co_return;
  if (state_->hasTokens() && state_->emailVerified) {
    status_.set(AccountStatus::signedIn);
    syncStatus_.set(SyncStatus::idle);
    scheduleSync(true);
  } else if (state_->email) {
    status_.set(state_->emailVerified ? AccountStatus::sessionExpired : AccountStatus::awaitingEmailVerification);
  }
}

QCoro::Task<void> AccountServiceImpl::whenLoaded() {
  if (loaded_.value()) co_return;
  QCoro::Task<bool> waiting = signalOrGone(&loaded_, &NotifierSignals::changed);
  if (!co_await std::move(waiting))
    throw AccountException(QStringLiteral("closed"), QStringLiteral("the account service closed"));
}

std::optional<QString> AccountServiceImpl::deviceId() const {
  if (!state_) return std::nullopt;
  return state_->deviceId;
}

std::optional<QString> AccountServiceImpl::email() const { return state_ ? state_->email : std::nullopt; }

std::optional<QDateTime> AccountServiceImpl::lastSyncedAt() const {
  return state_ ? state_->lastSyncedAt : std::nullopt;
}

// state_ takes the new value before the first suspension, as a QCoro::Task starts running when
// called, so readers see it while the store is still busy. Writes are serialised by writing_. If A
// is being written when B and C arrive, state_ is already C once A ends, and both waiting calls
// write C; B is never stored over it.
QCoro::Task<void> AccountServiceImpl::writeState(AccountState next) {
  const LifetimeGuard guard = life_.guard();
  state_ = std::move(next);
  // A loop, not a single check: one finished write wakes all the waiters, the first to resume sets
  // writing_ again, and the others have to wait once more.
  while (writing_) {
    QCoro::Task<bool> waiting = signalOrGone(&writesDone_, &NotifierSignals::changed);
    co_await std::move(waiting);
    if (guard.gone()) co_return;
  }
  writing_ = true;
  QCoro::Task<void> writing = store_.write(*state_);
  co_await std::move(writing);
  if (guard.gone()) co_return;
  writing_ = false;
  writesDone_.set(writesDone_.value() + 1);
}

void AccountServiceImpl::dropPendingAuthKey() {
  // Zeroed before clear(), which only lets go of the buffer and would leave the key's bytes in
  // memory.
  zeroBytes(pendingAuthKey_);
  pendingAuthKey_.clear();
}

void AccountServiceImpl::cancelTimers() {
  if (syncTimer_) syncTimer_->cancel();
  syncTimer_.reset();
  if (retryTimer_) retryTimer_->cancel();
  retryTimer_.reset();
}

// When an id is given it alone decides and the address is not compared; without one the address
// does. With no vault document there is nothing to compare, and the check passes.
void AccountServiceImpl::assertVaultIsFor(const QString& email, const std::optional<QString>& id) const {
  const VaultDocument* document = vault_.document();
  if (document && document->boundToOther(id, id ? std::nullopt : std::optional<QString>(email))) {
    throw AccountException(QStringLiteral("device_other_account"),
                           QStringLiteral("this device holds the data of another account"));
  }
}

void AccountServiceImpl::rememberLocale(const Json& user) {
  if (const std::optional<QString> locale = jsonText(user, "locale", 32)) accountLocale_ = locale;
}

// Logs out the session of the token passed in, not the one in state_, and changes no local state.
// An AccountException is dropped, since the caller is giving the session up anyway.
QCoro::Task<void> AccountServiceImpl::giveBack(QString accessToken) {
  try {
    QCoro::Task<Json> leaving = api_.post(QStringLiteral("/auth/logout"), Json::object(), false, accessToken);
    co_await std::move(leaving);
  } catch (const AccountException&) {
  }
}

// Needs state_ to be set: it starts from a copy so that fields not named here, such as the device
// id, carry over. The failure count and the last sync error belong to the earlier session and are
// cleared before the immediate sync.
QCoro::Task<void> AccountServiceImpl::adoptSession(QString accessToken, QString email, QString refreshToken) {
  const LifetimeGuard guard = life_.guard();
  AccountState next = *state_;
  next.email = email;
  next.emailVerified = true;
  next.accessToken = accessToken;
  next.refreshToken = refreshToken;
  next.sessionLost = false;
  QCoro::Task<void> writing = writeState(std::move(next));
  co_await std::move(writing);
  if (guard.gone()) co_return;
  status_.set(AccountStatus::signedIn);
  syncStatus_.set(SyncStatus::idle);
  syncErrorCode_.set(std::nullopt);
  syncErrorDetail_.set(std::nullopt);
  failures_ = 0;
  scheduleSync(true);
}

QCoro::Task<void> AccountServiceImpl::adoptRotatedTokens(QString accessToken, QString refreshToken) {
  std::optional<AccountState> base = state_;
  // Tokens can rotate before state_ has been filled; the stored state then serves as the base, so
  // that its other fields are not lost. With neither there is no account to attach the tokens to.
  if (!base) {
    QCoro::Task<std::optional<AccountState>> reading = store_.read();
    base = co_await std::move(reading);
  }
  if (!base) co_return;
  base->accessToken = accessToken;
  base->refreshToken = refreshToken;
  base->sessionLost = false;
  QCoro::Task<void> writing = writeState(std::move(*base));
  co_await std::move(writing);
}

QCoro::Task<void> AccountServiceImpl::handleSessionLost(AccountException) {
  const LifetimeGuard guard = life_.guard();
  // Stopped before the write suspends, so that no timer starts a sync for a session that has
  // ended. Unlike signOut(), this leaves the address in place, and the next start shows the
  // session as expired.
  cancelTimers();
  AccountState next = state_->withoutTokens();
  next.sessionLost = true;
  QCoro::Task<void> writing = writeState(std::move(next));
  co_await std::move(writing);
  if (guard.gone()) co_return;
  status_.set(AccountStatus::sessionExpired);
  syncStatus_.set(SyncStatus::disabled);
  syncErrorCode_.set(std::nullopt);
  syncErrorDetail_.set(std::nullopt);
}

QCoro::Task<QByteArray> AccountServiceImpl::currentAuthKey(QString password) {
  const VaultDocument* document = vault_.document();
  if (!document) throw VaultException(QStringLiteral("locked"));
  // Salt, wrapped key and KDF parameters are taken from the document before the first suspension;
  // the pointer is not used after it, as the vault may change during the derivation.
  const QByteArray salt = QByteArray::fromBase64(document->kdfSalt.toLatin1());
  const QString wrapped = document->wrappedVaultKey;
  QCoro::Task<MasterKeys> deriving = deriveMasterKeys(salt, std::move(password), document->kdf);
  MasterKeys keys = co_await std::move(deriving);
  QByteArray opened;
  try {
    // Opening the wrapped vault key is only the password check: a wrong password makes it throw,
    // and the opened key is zeroed unused.
    opened = openWrappedVaultKey(keys.wrapKey(), wrapped, SealAad::vaultKey());
  } catch (...) {
    keys.dispose();
    throw;
  }
  zeroBytes(opened);
  // A deep copy, because dispose() wipes the original. The caller owns the result and has to zero
  // it.
  QByteArray copy = deepCopy(keys.authKey());
  keys.dispose();
  co_return copy;
}

}  // namespace quorindal
