/*
 * Maintains one record for a session in the store: publish() writes it, the heartbeat refreshes
 * it, and keep() or remove() settles what becomes of it. The record id links these steps:
 * publish() takes a new one when there is none, and takeRecord() gives it up at the end for reuse
 * or deletion. Store changes recompute the other devices' names and publish again once the store
 * is back. Both endings cancel the heartbeat and stop listening first, so that neither can write
 * the record again.
 */
#include "ssh/session/live_session_publisher.h"

#include "core/ignoring_failure.h"

#include <algorithm>

namespace quorindal {
namespace {

// None means that publish() writes nothing: for an unknown persistence, and for a session without
// a multiplexer on a host that is not the user's own computer.
std::optional<SessionPersistence> recordedPersistence(ActivePersistence persistence, bool deviceHost) {
  switch (persistence) {
    case ActivePersistence::tmux:
      return SessionPersistence::tmux;
    case ActivePersistence::screen:
      return SessionPersistence::screen;
    case ActivePersistence::none:
      // Only one of the user's own computers is worth offering without a multiplexer.
      if (deviceHost) return SessionPersistence::none;
      return std::nullopt;
    case ActivePersistence::unknown:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

LiveSessionPublisher::LiveSessionPublisher(LiveSessionStore& store, Clock& clock, Session session,
                                           std::optional<QString> liveItemId,
                                           std::chrono::milliseconds heartbeatInterval)
    : store_(&store),
      clock_(clock),
      session_(std::move(session)),
      heartbeatInterval_(heartbeatInterval),
      recordId_(std::move(liveItemId)) {
  QObject::connect(&store, &LiveSessionStore::changed, &listener_, [this] { onStoreChanged(); });
  // The signal reports later changes only, so the first value is computed here.
  refreshAlsoOpenOn();
}

LiveSessionPublisher::~LiveSessionPublisher() { stopHeartbeat(); }

void LiveSessionPublisher::publish() {
  if (!store_ || !session_.hostId || session_.isClosed() || !store_->available()) return;
  const std::optional<SessionPersistence> persistence =
      recordedPersistence(session_.persistence(), session_.deviceHost);
  // A record written earlier stays as it is; nothing is erased here.
  if (!persistence) return;

  const Timestamp now = Timestamp::fromDateTime(clock_.now());
  // Fixed at the first publish, so later ones move lastSeenAt forward while the start time stays.
  if (!startedAt_) startedAt_ = now;
  if (!recordId_) recordId_ = store_->newId();
  // Set before the write: if the store emits changed() from within upsert(), onStoreChanged() must
  // not publish a second time. It says that a write was started, not that it succeeded.
  published_ = true;

  std::optional<QString> address;
  if (session_.isMultiPath()) {
    if (const std::optional<HostPath> path = session_.lastConnectedPath()) address = path->key();
  }
  write(std::make_shared<const LiveSessionItem>(*recordId_, now,
                                                LiveSessionItem::Fields{.hostId = *session_.hostId,
                                                                        .sessionId = session_.sessionId,
                                                                        .persistence = *persistence,
                                                                        .deviceId = store_->deviceId(),
                                                                        .deviceName = store_->name(),
                                                                        .title = session_.title(),
                                                                        .startedAt = *startedAt_,
                                                                        .lastSeenAt = now,
                                                                        .links = session_.linkAliases(),
                                                                        .address = address,
                                                                        .detachedAt = std::nullopt}));
}

void LiveSessionPublisher::republish() {
  if (published_ && session_.isConnected()) publish();
}

void LiveSessionPublisher::startHeartbeat() {
  if (heartbeatRunning()) return;
  heartbeat_ = clock_.schedule(heartbeatInterval_, [this] { beat(); });
}

bool LiveSessionPublisher::heartbeatRunning() const { return heartbeat_ && heartbeat_->isActive(); }

void LiveSessionPublisher::beat() {
  // Scheduled before publishing, so the heartbeat goes on even when publish() returns early, for
  // example while the store is unavailable.
  heartbeat_ = clock_.schedule(heartbeatInterval_, [this] { beat(); });
  publish();
}

void LiveSessionPublisher::keep() {
  stopHeartbeat();
  stopListening();
  const std::optional<QString> taken = takeRecord();
  if (!store_) return;
  const ActivePersistence persistence = session_.persistence();
  const bool multiplexed = persistence == ActivePersistence::tmux || persistence == ActivePersistence::screen;
  // Uses the names from the last refresh, as nothing is recomputed here. A refresh made once
  // isClosed() is true empties that list, so its order relative to keep() affects this choice.
  if (session_.hostId && store_->canRecordKept() && alsoOpenOn_.value().isEmpty() && multiplexed) {
    LiveSessionItemPtr existing;
    // The old record supplies the start time, last sign of life and address. If it is not in the
    // store, startedAt_ or the present time fills in and the address stays empty.
    if (taken) {
      for (const LiveSessionItemPtr& item : store_->all()) {
        if (item->id() == *taken) {
          existing = item;
          break;
        }
      }
    }
    const Timestamp now = Timestamp::fromDateTime(clock_.now());
    const std::optional<QString> customName = session_.customName();
    // Written under the id of the live record where there was one, so that the kept record takes
    // its place instead of standing beside it.
    write(std::make_shared<const LiveSessionItem>(
        taken.value_or(store_->newId()), now,
        LiveSessionItem::Fields{.hostId = *session_.hostId,
                                .sessionId = session_.sessionId,
                                .persistence = persistence == ActivePersistence::screen ? SessionPersistence::screen
                                                                                        : SessionPersistence::tmux,
                                .deviceId = store_->keptDeviceId(),
                                .deviceName = store_->name(),
                                .title = customName.value_or(session_.label),
                                .startedAt = existing ? existing->startedAt() : startedAt_.value_or(now),
                                .lastSeenAt = existing ? existing->lastSeenAt() : now,
                                .links = {},
                                .address = existing ? existing->address() : std::nullopt,
                                .detachedAt = now}));
    return;
  }
  // Another device still shows the session, or nothing can be kept: this device's record goes.
  if (taken) erase(*taken);
}

void LiveSessionPublisher::remove() {
  stopHeartbeat();
  stopListening();
  const std::optional<QString> taken = takeRecord();
  if (taken && store_) erase(*taken);
}

void LiveSessionPublisher::refreshAlsoOpenOn() {
  if (!store_ || !store_->available() || session_.isClosed()) {
    if (!alsoOpenOn_.value().isEmpty()) alsoOpenOn_.set({});
    return;
  }
  // With the limit of 180 s and a clock at 1000 s the cutoff is 820 s: a record last seen at 820 s
  // still counts, one at 819 s does not.
  const Timestamp openSince = Timestamp::fromDateTime(clock_.now()).addSecs(-kOpenElsewhereSeconds);
  const QString ownDevice = store_->deviceId();
  QStringList names;
  for (const LiveSessionItemPtr& item : store_->all()) {
    if (item->sessionId() != session_.sessionId || item->deviceId() == ownDevice) continue;
    // A detached record counts whatever its age, since its heartbeat has ended.
    if (item->detachedAt() || item->lastSeenAt() >= openSince) names.append(item->deviceName());
  }
  // std::unique drops only neighbouring duplicates, so the sort must come first: b, a, b becomes
  // a, b, b and then a, b.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  alsoOpenOn_.set(names);
}

void LiveSessionPublisher::onStoreChanged() {
  if (!listening_ || session_.isClosed()) return;
  refreshAlsoOpenOn();
  if (!store_->available()) {
    // Lets the next change that finds the store available publish again. recordId_ is kept, so
    // that write goes to the same record.
    published_ = false;
  } else if (session_.isConnected() && !published_) {
    publish();
  }
}

void LiveSessionPublisher::stopListening() {
  listening_ = false;
  if (store_) QObject::disconnect(store_.data(), nullptr, &listener_, nullptr);
}

void LiveSessionPublisher::stopHeartbeat() {
  if (heartbeat_) heartbeat_->cancel();
  heartbeat_.reset();
}

std::optional<QString> LiveSessionPublisher::takeRecord() {
  published_ = false;
  // Leaves recordId_ empty, so a following remove() has nothing to erase unless publish() ran in
  // between.
  return std::exchange(recordId_, std::nullopt);
}

// Callers check store_ before they get here, as erase() also requires; the pointer is not tested
// again.
void LiveSessionPublisher::write(LiveSessionItemPtr item) { ignoringFailure(store_->upsert(std::move(item))); }

void LiveSessionPublisher::erase(const QString& id) { ignoringFailure(store_->remove(id)); }

}  // namespace quorindal
