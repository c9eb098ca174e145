/*
 * Publishes this computer as a host in the vault and keeps a presence record fresh for it. refresh
 * probes the SSH server, updates the host record, its pinned key and the authorised devices, then
 * writes a beat and starts the timer; tick repeats the beat and the reconciling. authorize and
 * revoke change who may log in. Results are gathered in info_, which publish replaces as a whole
 * before it emits changed. The guard on life_ tells a resumed coroutine whether the object was
 * destroyed while it waited.
 */
#include "ssh/links/vault_local_host_publisher.h"

#include "core/ignoring_failure.h"
#include "core/invalid_argument_error.h"
#include "vault/device_presence_item.h"
#include "vault/vault_exception.h"
#include "vault/vault_ids.h"

namespace quorindal {
namespace {

ActivePersistence kindOf(const std::optional<LocalMultiplexer>& multiplexer) {
  return multiplexer ? multiplexer->kind() : ActivePersistence::none;
}

// Without a multiplexer, or with a kind other than tmux and screen, the host is stored with auto_
// and so is not tied to one program.
SessionPersistence persistenceOf(const std::optional<LocalMultiplexer>& multiplexer) {
  switch (kindOf(multiplexer)) {
    case ActivePersistence::tmux:
      return SessionPersistence::tmux;
    case ActivePersistence::screen:
      return SessionPersistence::screen;
    default:
      return SessionPersistence::auto_;
  }
}

}  // namespace

// The helpers take their pointers from s_, so s_ must be declared before them. localHostId is
// passed as a callback and is therefore worked out at the time of each call.
VaultLocalHostPublisher::VaultLocalHostPublisher(Services services)
    : s_(std::move(services)),
      commands_(*s_.share, *s_.spawner),
      host_({.vault = s_.vault,
             .clock = s_.clock,
             .currentDeviceId = s_.currentDeviceId,
             .devicesGroupLabel = s_.devicesGroupLabel}),
      authorization_({.share = s_.share,
                      .vault = s_.vault,
                      .deviceKeys = s_.deviceKeys,
                      .accountSignedIn = s_.accountSignedIn,
                      .listActiveDevices = s_.listActiveDevices,
                      .deviceName = s_.deviceName,
                      .localHostId = [this] { return localHostId(); }}) {
  // Runs on each status or sign-in change, but refreshes only while the vault is unlocked. A
  // failure is dropped; the next change tries again.
  auto onStatus = [this] {
    if (vaultUnlocked()) ignoringFailure(refresh());
  };
  connect(&s_.vault->status(), &NotifierSignals::changed, this, onStatus);
  if (s_.accountSignedIn) connect(s_.accountSignedIn, &NotifierSignals::changed, this, onStatus);
}

VaultLocalHostPublisher::~VaultLocalHostPublisher() {
  // Ended before the timer is cancelled, so waiting coroutines and a late tick see that the object
  // is gone.
  life_.end();
  if (beatTimer_) beatTimer_->cancel();
}

bool VaultLocalHostPublisher::supported() const { return s_.spawner->supported(); }

bool VaultLocalHostPublisher::vaultUnlocked() const { return s_.vault->status().value() == VaultStatus::unlocked; }

bool VaultLocalHostPublisher::signedIn() const { return s_.accountSignedIn && s_.accountSignedIn->value(); }

// Depends on the host name and user name alone, so later passes find the same record for as long
// as both stay the same.
QString VaultLocalHostPublisher::localHostId() const {
  return PublishedLocalHost::localHostIdFor(s_.share->hostname(), s_.device->localUsername());
}

void VaultLocalHostPublisher::publish(LocalShareInfo info) {
  info_ = std::move(info);
  Q_EMIT changed();
}

// Starts from a copy of info_, so the state, host and key already shown survive next to the error.
void VaultLocalHostPublisher::recordError(const QString& code) {
  LocalShareInfo next = info_;
  next.error = code;
  publish(std::move(next));
}

// Fills in only what is known without the vault or the SSH server; state, host id and addresses
// are left to the caller.
LocalShareInfo VaultLocalHostPublisher::freshState() const {
  LocalShareInfo fresh;
  fresh.multiplexer = kindOf(commands_.multiplexer());
  fresh.hostname = s_.share->hostname();
  fresh.username = s_.device->localUsername();
  return fresh;
}

// Goes through refreshing_, so a call made during a run joins that run instead of probing and
// writing in parallel.
QCoro::Task<void> VaultLocalHostPublisher::refresh() {
  return refreshing_.run([this] { return refreshOnce(); });
}

// Works in a fixed order: the host record must exist before copies are absorbed, its key is pinned
// and its share is read. The early exits publish info without a host id, which also keeps beat
// from writing.
QCoro::Task<void> VaultLocalHostPublisher::refreshOnce() {
  const LifetimeGuard guard = life_.guard();
  if (!supported()) {
    publish(LocalShareInfo{});
    co_return;
  }
  // The lookup is done once and kept; installMultiplexer discards it to have it repeated.
  if (!commands_.resolved()) {
    QCoro::Task<void> resolving = commands_.resolve();
    co_await std::move(resolving);
    if (guard.gone()) co_return;
  }
  LocalShareInfo fresh = freshState();
  if (!vaultUnlocked()) {
    fresh.state = LocalShareState::notShared;
    // Nothing that could replace the last error was tried while locked, so it stays visible.
    fresh.error = info_.error;
    publish(std::move(fresh));
    co_return;
  }
  QCoro::Task<std::optional<LocalSshdInfo>> probing = s_.share->probeSshd();
  const std::optional<LocalSshdInfo> probe = co_await std::move(probing);
  if (guard.gone()) co_return;
  // Cleared when the probe finds no server, so an old port does not linger.
  sshdPort_ = probe ? std::optional<int>(probe->port) : std::nullopt;
  if (!probe) {
    fresh.state = LocalShareState::sshdOff;
    publish(std::move(fresh));
    co_return;
  }
  QCoro::Task<QStringList> listing = s_.share->ipv4Addresses();
  const QStringList addresses = co_await std::move(listing);
  if (guard.gone()) co_return;

  const QList<HostPath> paths = host_.pathsFor(addresses, fresh.hostname, remoteAccessOn_, probe->port);
  QCoro::Task<HostItemPtr> upserting =
      host_.upsertHost(localHostId(), fresh.hostname, *probe, paths, persistenceOf(commands_.multiplexer()));
  const HostItemPtr host = co_await std::move(upserting);
  if (guard.gone()) co_return;
  QCoro::Task<void> absorbing = host_.absorbConflictCopies(host);
  co_await std::move(absorbing);
  if (guard.gone()) co_return;
  if (host_.hasDuplicateDevicesGroups()) {
    // Called for its merging of the duplicates; the group it returns is not needed here.
    QCoro::Task<GroupItemPtr> merging = host_.devicesGroup();
    co_await std::move(merging);
    if (guard.gone()) co_return;
  }
  QCoro::Task<void> pinning = host_.pinHostKey(host, *probe);
  co_await std::move(pinning);
  if (guard.gone()) co_return;

  QCoro::Task<ComputerAuthorization::Share> reading = authorization_.shareOf(host.get());
  ComputerAuthorization::Share share = co_await std::move(reading);
  if (guard.gone()) co_return;
  // With remote access on and an account signed in, a computer not yet in device mode is switched
  // to it here. One already in device mode is reconciled instead, and otherwise the authorisation
  // stays as it is.
  if (!share.deviceMode && remoteAccessOn_ && signedIn()) {
    try {
      QCoro::Task<void> authorizing = authorization_.authorizeDevices();
      co_await std::move(authorizing);
    } catch (const VaultException& error) {
      if (guard.gone()) co_return;
      recordError(error.code());
    }
    if (guard.gone()) co_return;
    // Read again because the call above may have changed the share, and after a failure the actual
    // state still has to be shown.
    QCoro::Task<ComputerAuthorization::Share> again = authorization_.shareOf(host.get());
    share = co_await std::move(again);
  } else if (share.deviceMode) {
    QCoro::Task<std::optional<QSet<QString>>> active = authorization_.readActiveDevices();
    const std::optional<QSet<QString>> devices = co_await std::move(active);
    if (guard.gone()) co_return;
    // No list is not the same as an empty list: when the active devices are unknown, reconciling
    // is skipped.
    if (devices) {
      try {
        QCoro::Task<void> reconciling = authorization_.reconcile(*devices);
        co_await std::move(reconciling);
      } catch (const VaultException&) {
        // A later run or tick repairs the lines.
      }
      if (guard.gone()) co_return;
    }
    QCoro::Task<ComputerAuthorization::Share> again = authorization_.shareOf(host.get());
    share = co_await std::move(again);
  }
  if (guard.gone()) co_return;

  fresh.state = share.shared ? LocalShareState::shared : LocalShareState::notShared;
  fresh.hostId = host->id();
  fresh.addresses = addresses;
  fresh.keyId = share.keyId;
  publish(std::move(fresh));
  // Comes after publish, because beat takes the host id from info_.
  QCoro::Task<void> beating = beat(true);
  co_await std::move(beating);
  if (guard.gone()) co_return;
  // Later passes leave the running timer alone, so there is one chain of ticks and its rhythm is
  // not reset.
  if (!beatTimer_) startBeatTimer();
}

void VaultLocalHostPublisher::startBeatTimer() {
  const LifetimeGuard guard = life_.guard();
  beatTimer_ = s_.clock->schedule(kBeatInterval, [this, guard] {
    // goOffline clears beatTimer_, which also stops a callback that was already on its way.
    if (guard.gone() || !beatTimer_) return;
    startBeatTimer();  // periodic: the next tick does not wait for this one
    tick();
  });
}

void VaultLocalHostPublisher::tick() {
  // The object is a parameter, not a capture: parameters are copied into the coroutine frame,
  // while captures would end with the lambda object when tick returns.
  auto ticking = [](VaultLocalHostPublisher* self) -> QCoro::Task<void> {
    const LifetimeGuard guard = self->life_.guard();
    QCoro::Task<void> beating = self->beat(true);
    co_await std::move(beating);
    if (guard.gone()) co_return;
    // Uses the device list from the last time it was read, so a tick does not ask for a new one.
    if (const std::optional<QSet<QString>> last = self->authorization_.lastActiveDevices();
        last && self->vaultUnlocked()) {
      QCoro::Task<void> reconciling = self->reconcileDevices(*last);
      co_await std::move(reconciling);
    }
  };
  ignoringFailure(ticking(this));
}

QCoro::Task<void> VaultLocalHostPublisher::beat(bool online) {
  const std::optional<QString> hostId = info_.hostId;
  const QString deviceId = s_.currentDeviceId ? s_.currentDeviceId().value_or(QString()) : QString();
  // Presence needs a published host, a known device id, an open vault and a signed-in account; if
  // one is missing the beat is skipped silently.
  if (!hostId || deviceId.isEmpty() || !vaultUnlocked() || !signedIn()) co_return;
  const QString id = VaultIds::devicePresence(deviceId, *hostId);
  const Timestamp now = Timestamp::fromDateTime(s_.clock->now());
  const auto stored = s_.vault->byId<DevicePresenceItem>(id);
  // A first record or a change of online is written at once, otherwise only when the stored one is
  // at least half an interval old. If the interval were 60 s, a record 30 s old would be renewed
  // and one 29 s old left. So a refresh soon after a tick does not write again, while a slightly
  // early tick still does.
  const bool due = !stored || stored->online() != online ||
                   stored->lastSeenAt() <= now.addSecs(-std::chrono::seconds(kBeatInterval).count() / 2);
  if (!due) co_return;
  try {
    QCoro::Task<void> storing = s_.vault->upsert(
        std::make_shared<const DevicePresenceItem>(id, now,
                                                   DevicePresenceItem::Fields{.hostId = *hostId,
                                                                              .deviceId = deviceId,
                                                                              .deviceName = s_.deviceName(),
                                                                              .online = online,
                                                                              .lastSeenAt = now}));
    co_await std::move(storing);
  } catch (...) {
    // A missed beat is made up by the next one.
  }
}

QCoro::Task<void> VaultLocalHostPublisher::setRemoteAccess(bool on) {
  if (on == remoteAccessOn_) co_return;
  // Set before the refresh, which reads it to choose the host's paths and to decide whether to
  // authorise devices.
  remoteAccessOn_ = on;
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
}

// Must run while the vault is still unlocked and the account signed in, or beat returns without
// writing. The timer is stopped first, so that no later tick marks the computer online again.
QCoro::Task<void> VaultLocalHostPublisher::goOffline() {
  if (beatTimer_) beatTimer_->cancel();
  beatTimer_.reset();
  QCoro::Task<void> beating = beat(false);
  co_await std::move(beating);
}

void VaultLocalHostPublisher::resumePresence() {
  // Without a host id there is nothing to resume; the next full refresh writes the beat and starts
  // the timer itself.
  if (!info_.hostId) return;
  ignoringFailure(beat(true));
  if (!beatTimer_) startBeatTimer();
}

SshKeyItemPtr VaultLocalHostPublisher::quorindalKey() const {
  return vaultUnlocked() ? s_.deviceKeys->current() : nullptr;
}

// With a key id it authorises that one key, without one the user's devices. Vault failures are
// both recorded in info_ for display and thrown to the caller.
QCoro::Task<void> VaultLocalHostPublisher::authorize(std::optional<QString> keyId) {
  if (!vaultUnlocked()) throw VaultException(QStringLiteral("locked"));
  const LifetimeGuard guard = life_.guard();
  // Brings the host record and the probe result up to date before they are checked; refresh
  // reports a missing server only through info_.state.
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
  if (guard.gone()) co_return;
  const HostItemPtr host = s_.vault->byId<HostItem>(localHostId());
  if (!host || info_.state == LocalShareState::sshdOff) throw VaultException(QStringLiteral("local_sshd_unavailable"));
  if (keyId) {
    const SshKeyItemPtr key = s_.vault->byId<SshKeyItem>(*keyId);
    if (!key) throw InvalidArgumentError(QStringLiteral("keyId"), QStringLiteral("unknown key"), *keyId);
    try {
      QCoro::Task<void> authorizing = authorization_.authorizeKey(key);
      co_await std::move(authorizing);
      // The host record names the key to log in with; it is written only if it names another one.
      if (host->sshKeyId() != *keyId) {
        QCoro::Task<void> storing = s_.vault->upsert(host->copyWith({.sshKeyId = *keyId}));
        co_await std::move(storing);
      }
    } catch (const VaultException& error) {
      if (!guard.gone()) recordError(error.code());
      throw;
    }
    LocalShareInfo next = info_;
    next.state = LocalShareState::shared;
    next.keyId = *keyId;
    next.error.reset();
    publish(std::move(next));
    co_return;
  }
  ComputerAuthorization::Share share;
  try {
    QCoro::Task<void> authorizing = authorization_.authorizeDevices();
    co_await std::move(authorizing);
    // The share is read back instead of assumed, so the published state shows what the authorising
    // achieved.
    QCoro::Task<ComputerAuthorization::Share> reading = authorization_.shareOf(host.get());
    share = co_await std::move(reading);
  } catch (const VaultException& error) {
    if (!guard.gone()) recordError(error.code());
    throw;
  }
  if (guard.gone()) co_return;
  LocalShareInfo next = info_;
  next.state = share.shared ? LocalShareState::shared : LocalShareState::notShared;
  next.keyId = share.keyId;
  next.error.reset();
  publish(std::move(next));
}

// Unlike authorize it does not refresh first, so an SSH server that is switched off does not
// prevent revoking.
QCoro::Task<void> VaultLocalHostPublisher::revoke() {
  if (!vaultUnlocked()) throw VaultException(QStringLiteral("locked"));
  const LifetimeGuard guard = life_.guard();
  const HostItemPtr host = s_.vault->byId<HostItem>(localHostId());
  try {
    QCoro::Task<void> revoking = authorization_.revoke(host.get());
    co_await std::move(revoking);
  } catch (const VaultException& error) {
    if (!guard.gone()) recordError(error.code());
    throw;
  }
  if (guard.gone()) co_return;
  LocalShareInfo next = info_;
  next.state = LocalShareState::notShared;
  next.keyId.reset();
  next.error.reset();
  publish(std::move(next));
}

// Takes the set by value, because the coroutine may outlive the caller's copy.
QCoro::Task<void> VaultLocalHostPublisher::reconcileDevices(QSet<QString> deviceIds) {
  if (!supported() || !vaultUnlocked()) co_return;
  const HostItemPtr host = s_.vault->byId<HostItem>(localHostId());
  if (!host) co_return;
  const LifetimeGuard guard = life_.guard();
  QCoro::Task<ComputerAuthorization::Share> reading = authorization_.shareOf(host.get());
  const ComputerAuthorization::Share before = co_await std::move(reading);
  // Only device mode follows the device list; a share made for a single key is left untouched.
  if (guard.gone() || !before.deviceMode) co_return;
  try {
    QCoro::Task<void> reconciling = authorization_.reconcile(std::move(deviceIds));
    co_await std::move(reconciling);
  } catch (const VaultException& error) {
    if (!guard.gone()) recordError(error.code());
    co_return;
  }
  if (guard.gone()) co_return;
  QCoro::Task<ComputerAuthorization::Share> again = authorization_.shareOf(host.get());
  const ComputerAuthorization::Share after = co_await std::move(again);
  if (guard.gone()) co_return;
  // Copied after the last wait, so that changes published meanwhile are not overwritten with older
  // values.
  LocalShareInfo next = info_;
  next.state = after.shared ? LocalShareState::shared : LocalShareState::notShared;
  next.keyId = after.keyId;
  publish(std::move(next));
}

// The answer is whether a multiplexer is found afterwards, not what the installer reported.
QCoro::Task<bool> VaultLocalHostPublisher::installMultiplexer() {
  QCoro::Task<bool> installing = s_.share->installTmux();
  co_await std::move(installing);
  // Without this, refreshOnce would keep the earlier lookup and miss the new program. The lookup
  // comes before the vault check there, so this works while locked too.
  commands_.forget();
  QCoro::Task<void> refreshing = refresh();
  co_await std::move(refreshing);
  co_return commands_.multiplexer().has_value();
}

}  // namespace quorindal
