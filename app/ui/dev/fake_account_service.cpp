/*
 * Simulates the account server in memory: registration, sign-in, sync, devices, events and
 * sign-out. Most calls first wait in pause, then check their input, and only then change the
 * state. The state is published through observable values, and the order in which these are set
 * matters to whoever watches them. The vault is shared by reference and supplies the master
 * password, the clock and the lock status. Registering leads to a state that waits for the emailed
 * code, and verifyEmail completes it through the same step that signIn uses.
 */
#include "ui/dev/fake_account_service.h"

#include "api/account_exception.h"
#include "ui/dev/demo_data.h"
#include "ui/dev/fake_vault_repository.h"
#include "vault/vault_exception.h"

namespace quorindal::demo {

using namespace std::chrono_literals;

FakeAccountService::FakeAccountService(FakeVaultRepository& vault, QString demoEmail)
    : vault_(vault),
      demoEmail_(std::move(demoEmail)),
      devices_(fakeDevices(Timestamp::fromDateTime(vault.clock().now()))) {}

FakeAccountService::~FakeAccountService() { life_.end(); }

// Throwing when the service was destroyed during the wait stops the caller before it touches a
// member. The guard has to be taken before the wait, while the object still exists.
QCoro::Task<void> FakeAccountService::pause(std::chrono::milliseconds delay) {
  const LifetimeGuard guard = life_.guard();
  SleepAwaiter waiting = sleepFor(vault_.clock(), delay);
  co_await waiting;
  if (guard.gone()) throw AccountException(QStringLiteral("network"));
}

std::optional<QString> FakeAccountService::deviceId() const { return kThisDeviceId; }

// The account status is set last, so a watcher of that change already finds the sync time and the
// idle status in place.
void FakeAccountService::becomeSignedIn() {
  lastSyncedAt_ = vault_.clock().now();
  syncStatus_.set(SyncStatus::idle);
  status_.set(AccountStatus::signedIn);
}

void FakeAccountService::driveSignedIn(const QString& email) {
  email_ = email;
  becomeSignedIn();
}

// An error code is kept only together with the error status: driving idle with a code clears it.
void FakeAccountService::driveSync(SyncStatus status, std::optional<QString> errorCode) {
  syncStatus_.set(status);
  syncErrorCode_.set(status == SyncStatus::error ? errorCode : std::nullopt);
  syncErrorDetail_.set(std::nullopt);
}

QCoro::Task<void> FakeAccountService::signOut(bool wipe) {
  if (wipe) {
    QCoro::Task<void> wiping = wipeDeviceData();
    co_await std::move(wiping);
  }
  syncStatus_.set(SyncStatus::disabled);
  syncErrorCode_.set(std::nullopt);
  syncErrorDetail_.set(std::nullopt);
  deviceList_.set(std::nullopt);
  email_.reset();
  // Last: the demo's switch leaves the demo on this change, and takes this service with it.
  status_.set(AccountStatus::signedOut);
}

QCoro::Task<void> FakeAccountService::wipeDeviceData() {
  vault_.setStatus(VaultStatus::uninitialized);
  vault_.bump();
  co_return;
}

QCoro::Task<void> FakeAccountService::syncNow() {
  // Signed out, this returns quietly, unlike events and updateLocale, which throw.
  if (!isSignedIn()) co_return;
  // Set before the wait, so that watchers see the sync running for the 1.2 seconds.
  syncStatus_.set(SyncStatus::syncing);
  QCoro::Task<void> waiting = pause(1200ms);
  co_await std::move(waiting);
  lastSyncedAt_ = vault_.clock().now();
  syncStatus_.set(SyncStatus::idle);
}

QCoro::Task<QList<AccountDevice>> FakeAccountService::devices() {
  QCoro::Task<void> waiting = pause(300ms);
  co_await std::move(waiting);
  deviceList_.set(devices_);
  QList<AccountDevice> copy = devices_;
  co_return copy;
}

QCoro::Task<void> FakeAccountService::reportEvent(QString, QString, QString) { co_return; }

QCoro::Task<void> FakeAccountService::revokeDevice(QString id) {
  QCoro::Task<void> waiting = pause(300ms);
  co_await std::move(waiting);
  devices_.removeIf([&](const AccountDevice& device) { return device.id == id; });
  // The published list is refreshed only if devices has filled it before; otherwise it stays empty
  // until somebody asks for it.
  if (deviceList_.value()) deviceList_.set(devices_);
}

// Counts one event past the limit and beyond to learn whether more remain. With ids 1 to 5, after
// 2 and limit 2, the page holds 3 and 4, hasMore is true and lastId is 4; asking again after 4
// gives 5 and no more. This relies on events_ being in ascending id order. An empty page leaves
// lastId at its default.
QCoro::Task<AccountEventsPage> FakeAccountService::events(qint64 after, int limit) {
  if (!isSignedIn()) throw AccountException(QStringLiteral("unauthenticated"));
  AccountEventsPage page;
  int newer = 0;
  for (const AccountEvent& event : events_) {
    if (event.id <= after) continue;
    if (++newer <= limit) page.events.append(event);
  }
  page.hasMore = newer > limit;
  if (!page.events.isEmpty()) page.lastId = page.events.last().id;
  co_return page;
}

QCoro::Task<void> FakeAccountService::updateLocale(QString language) {
  if (!isSignedIn()) throw AccountException(QStringLiteral("unauthenticated"));
  locale_ = language;
  co_return;
}

QCoro::Task<bool> FakeAccountService::productUpdates() { co_return productUpdates_; }

QCoro::Task<void> FakeAccountService::setProductUpdates(bool on) {
  productUpdates_ = on;
  co_return;
}

QCoro::Task<void> FakeAccountService::registerAccount(QString email, QString password) {
  QCoro::Task<void> waiting = pause(800ms);
  co_await std::move(waiting);
  // The account is registered with the vault's own master password, so the vault has to be
  // unlocked and the password has to match.
  if (vault_.status().value() != VaultStatus::unlocked) throw VaultException(QStringLiteral("locked"));
  if (password != vault_.masterPassword()) throw VaultException(QStringLiteral("wrong_password"));
  email_ = email;
  status_.set(AccountStatus::awaitingEmailVerification);
}

QCoro::Task<void> FakeAccountService::verifyEmail(QString code) {
  QCoro::Task<void> waiting = pause(600ms);
  co_await std::move(waiting);
  // A wrong code changes nothing, so the account keeps waiting and the user can enter another.
  if (code != kFixedCode) throw AccountException(QStringLiteral("validation_failed"), QStringLiteral("code"));
  becomeSignedIn();
}

QCoro::Task<void> FakeAccountService::resendCode() {
  QCoro::Task<void> waiting = pause(400ms);
  co_await std::move(waiting);
}

QCoro::Task<void> FakeAccountService::signIn(QString email, QString password, std::optional<QString> totp) {
  QCoro::Task<void> waiting = pause(800ms);
  co_await std::move(waiting);
  // The password comes before the second factor, so a wrong password does not reveal that a code
  // is needed.
  if (password != vault_.masterPassword()) throw AccountException(QStringLiteral("invalid_credentials"));
  if (totpRequired_) {
    // An empty code counts as missing and asks for one; a code that is filled in but wrong gives
    // "totp_invalid".
    if (!totp || totp->isEmpty()) throw AccountException(QStringLiteral("totp_required"));
    if (*totp != kFixedCode) throw AccountException(QStringLiteral("totp_invalid"));
  }
  email_ = email;
  // Only a vault that was not set up yet is opened here; a locked one stays locked after the
  // sign-in.
  if (vault_.status().value() == VaultStatus::uninitialized) {
    vault_.setStatus(VaultStatus::unlocked);
    vault_.bump();
  }
  becomeSignedIn();
}

QCoro::Task<void> FakeAccountService::deleteAccount(QString password) {
  QCoro::Task<void> waiting = pause(900ms);
  co_await std::move(waiting);
  if (password != vault_.masterPassword()) throw AccountException(QStringLiteral("invalid_credentials"));
  // Signs out without wiping, so the vault's status is left as it is. Nothing may follow that uses
  // a member, since signing out can take this service with it.
  QCoro::Task<void> leaving = signOut(false);
  co_await std::move(leaving);
}

}  // namespace quorindal::demo
