/*
 * Tells other devices that a multiplexed local terminal is open by writing a record to the store,
 * and reads their records of the same session back into a list of device names. The first publish
 * settles the record id and start time, and each heartbeat writes again under that id. Closing
 * goes through keep() or remove(), which stop the timer and take the id out before they touch the
 * store. Changes in the store or in the sharing can publish again, so the handlers for them do
 * nothing once the terminal is closed.
 */
#include "ssh/local/local_live_record.h"

#include <algorithm>

#include "core/ignoring_failure.h"

namespace quorindal {
namespace {

// One after the other, each failure ignored; none once the store went.
QCoro::Task<void> removeAll(QPointer<LiveSessionStore> store, QStringList ids) {
  // The pointer and the list are held by value because remove() does not wait for this task, which
  // may still run after remove() has returned.
  for (const QString& id : ids) {
    // Tested on every pass, since the store can be destroyed while the previous removal is
    // awaited.
    if (!store) co_return;
    auto removing = ignoringFailure(store->remove(id));
    co_await std::move(removing);
  }
}

LiveSessionItemPtr recordWithId(const LiveSessionStore& store, const QString& id) {
  for (const LiveSessionItemPtr& item : store.all()) {
    if (item->id() == id) return item;
  }
  return nullptr;
}

}  // namespace

LocalLiveRecord::LocalLiveRecord(LiveSessionStore* store, Clock& clock, Terminal terminal)
    : store_(store), clock_(clock), terminal_(std::move(terminal)) {
  // The listener is the connection's context, so the connection ends with this object even if
  // dispose() was not called.
  if (store) QObject::connect(store, &LiveSessionStore::changed, &listener_, [this] { onStoreChanged(); });
}

LocalLiveRecord::~LocalLiveRecord() { stopHeartbeat(); }

bool LocalLiveRecord::multiplexed() const {
  return terminal_.multiplexer == ActivePersistence::tmux || terminal_.multiplexer == ActivePersistence::screen;
}

SessionPersistence LocalLiveRecord::persistence() const {
  return terminal_.multiplexer == ActivePersistence::screen ? SessionPersistence::screen : SessionPersistence::tmux;
}

// A set detachedAt marks a kept record. With the own id "d1" only a record of "d1" matches; with
// an empty own id, one with "" or "local" does. Callers must have checked the store first.
std::optional<QString> LocalLiveRecord::ownKeptRecordId() const {
  const QString ownDevice = store_->deviceId();
  for (const LiveSessionItemPtr& item : store_->all()) {
    if (item->sessionId() != terminal_.sessionId || !item->detachedAt()) continue;
    const QString& device = item->deviceId();
    // Kept without an account, the record carries "local" (or nothing, from older versions).
    const bool mine = ownDevice.isEmpty() ? device.isEmpty() || device == QStringLiteral("local") : device == ownDevice;
    if (mine) return item->id();
  }
  return std::nullopt;
}

void LocalLiveRecord::publish() {
  if (!store_ || !multiplexed() || terminal_.isClosed() || !store_->available()) return;
  const std::optional<QString> hostId = terminal_.publishedHostId();
  if (!hostId) return;

  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  // Set once and not cleared by takeRecord(), so later writes still carry the time of the first
  // publish.
  if (!startedAt_) startedAt_ = now;
  // Taking over the id of a kept record turns that record live again instead of leaving it beside
  // a second one for the same session.
  if (!recordId_) recordId_ = ownKeptRecordId().value_or(store_->newId());
  // Set before the write: if the store signals a change during it, onStoreChanged() must not
  // publish a second time.
  published_ = true;
  write(std::make_shared<const LiveSessionItem>(*recordId_, now,
                                                LiveSessionItem::Fields{.hostId = *hostId,
                                                                        .sessionId = terminal_.sessionId,
                                                                        .persistence = persistence(),
                                                                        .deviceId = store_->deviceId(),
                                                                        .deviceName = store_->name(),
                                                                        .title = terminal_.title(),
                                                                        .startedAt = *startedAt_,
                                                                        .lastSeenAt = now,
                                                                        .links = {},
                                                                        .address = std::nullopt,
                                                                        .detachedAt = std::nullopt}));
}

void LocalLiveRecord::republish() {
  if (published_ && terminal_.isConnected()) publish();
}

void LocalLiveRecord::startHeartbeat() {
  stopHeartbeat();
  if (store_ && multiplexed()) heartbeat_ = clock_.schedule(kHeartbeatInterval, [this] { beat(); });
}

void LocalLiveRecord::beat() {
  // The next beat is arranged before publish(), so a beat that writes nothing, for example while
  // the host is not published, does not end the heartbeat.
  heartbeat_ = clock_.schedule(kHeartbeatInterval, [this] { beat(); });
  publish();
}

void LocalLiveRecord::keep() {
  stopHeartbeat();
  // Taken before the store is tested, so the record counts as unpublished even when the store is
  // gone.
  const std::optional<QString> taken = takeRecord();
  if (!store_) return;
  const std::optional<QString> hostId = terminal_.publishedHostId();
  // Nothing to keep, or another device still has the session open: this device's record goes.
  if (!hostId || !multiplexed() || !store_->canRecordKept() || !alsoOpenOn_.value().isEmpty()) {
    if (taken) ignoringFailure(store_->remove(*taken));
    return;
  }
  // The stored record supplies the times to carry over. With a last beat at 10:00:00 and a close
  // at 10:00:40, lastSeenAt stays 10:00:00 and detachedAt becomes 10:00:40.
  const LiveSessionItemPtr current = taken ? recordWithId(*store_, *taken) : nullptr;
  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  const QString id = taken ? *taken : ownKeptRecordId().value_or(store_->newId());
  write(std::make_shared<const LiveSessionItem>(
      id, now,
      LiveSessionItem::Fields{.hostId = *hostId,
                              .sessionId = terminal_.sessionId,
                              .persistence = persistence(),
                              .deviceId = store_->keptDeviceId(),
                              .deviceName = store_->name(),
                              .title = terminal_.title(),
                              .startedAt = current ? current->startedAt() : startedAt_.value_or(now),
                              .lastSeenAt = current ? current->lastSeenAt() : now,
                              .links = {},
                              .address = std::nullopt,
                              .detachedAt = now}));
}

void LocalLiveRecord::remove() {
  stopHeartbeat();
  const std::optional<QString> taken = takeRecord();
  if (!store_) return;
  QStringList ids;
  // The own id goes in even if the store does not list it; the contains() test below keeps it from
  // being removed twice.
  if (taken) ids.append(*taken);
  for (const LiveSessionItemPtr& item : store_->all()) {
    if (item->sessionId() == terminal_.sessionId && !ids.contains(item->id())) ids.append(item->id());
  }
  removeAll(store_, ids);
}

void LocalLiveRecord::onShareChanged() {
  if (terminal_.isClosed()) return;
  const bool hostPublished = terminal_.publishedHostId().has_value();
  // Tests the id and not published_, because onStoreChanged() clears published_ while the record
  // may still exist under that id.
  if (!hostPublished && recordId_) {
    remove();
  } else if (hostPublished && !published_ && terminal_.isConnected()) {
    publish();
    startHeartbeat();
  }
}

void LocalLiveRecord::refreshAlsoOpenOn() {
  if (!store_ || !store_->available() || terminal_.isClosed()) {
    if (!alsoOpenOn_.value().isEmpty()) alsoOpenOn_.set({});
    return;
  }
  // At 12:00:00 the limit is 11:57:00: a record last seen at 11:57:00 counts as open, one from
  // 11:56:59 does not. With a beat every 60 s this leaves room for missed beats.
  const Timestamp openSince = Timestamp::fromDateTime(clock_.now()).addSecs(-kOpenElsewhereSeconds);
  const QString ownDevice = store_->deviceId();
  QStringList names;
  for (const LiveSessionItemPtr& item : store_->all()) {
    if (item->sessionId() != terminal_.sessionId || item->deviceId() == ownDevice || item->detachedAt()) continue;
    if (item->lastSeenAt() >= openSince) names.append(item->deviceName());
  }
  std::sort(names.begin(), names.end());
  // std::unique drops only equal neighbours, hence the sort before it. Two devices with the same
  // name show up once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  alsoOpenOn_.set(names);
}

void LocalLiveRecord::onStoreChanged() {
  if (terminal_.isClosed()) return;
  refreshAlsoOpenOn();
  if (!store_->available()) {
    // Only the flag is cleared. The id stays, so publishing after the store is available again
    // writes under the same id.
    published_ = false;
  } else if (!published_ && terminal_.isConnected()) {
    publish();
  }
}

void LocalLiveRecord::dispose() {
  stopHeartbeat();
  if (store_) QObject::disconnect(store_.data(), nullptr, &listener_, nullptr);
}

void LocalLiveRecord::stopHeartbeat() {
  if (heartbeat_) heartbeat_->cancel();
  heartbeat_.reset();
}

std::optional<QString> LocalLiveRecord::takeRecord() {
  published_ = false;
  return std::exchange(recordId_, std::nullopt);
}

// Uses the store without a test, so callers check it first.
void LocalLiveRecord::write(LiveSessionItemPtr item) { ignoringFailure(store_->upsert(std::move(item))); }

}  // namespace quorindal
