/*
 * Picks the vault's live session records that qualify for mirroring and opens them one after
 * another, each with a navigation step and a notice. A scan passes its gates (not busy, services
 * present, vault unlocked, setting on), filters the records, then awaits open() for each. The set
 * of opened session ids lives as long as the mirror and prevents second attempts. After each
 * suspension the lifetime guard is checked before members are used again.
 */
#include "ui/app/remote_mirror.h"

#include "ssh/links/local_share_actions.h"
#include "ssh/manager/session_manager.h"
#include "ssh/session/terminal_session.h"
#include "ui/app/device_settings.h"
#include "ui/app/nav_controller.h"
#include "ui/app/notifications.h"
#include "vault/vault_repository.h"

#include <variant>

namespace quorindal {

QList<LiveSessionItemPtr> sessionsToMirror(const QList<LiveSessionItemPtr>& visible, const QString& localHostId,
                                           const std::optional<QString>& deviceId, Timestamp now,
                                           const QSet<QString>& opened) {
  // At 12:00:00 the limit is 11:57:00; a record last seen exactly then still passes, one second
  // earlier it does not.
  const Timestamp freshSince = now.addSecs(-kMirrorFreshSeconds);
  QList<LiveSessionItemPtr> kept;
  for (const LiveSessionItemPtr& record : visible) {
    // Without the empty check, a missing local host id would match records whose own host id is
    // empty.
    if (localHostId.isEmpty() || record->hostId() != localHostId) continue;
    // Without an id of its own, no record is this device's: a record is another device's.
    if (deviceId && record->deviceId() == *deviceId) continue;
    if (record->detachedAt()) continue;
    if (record->lastSeenAt() < freshSince) continue;
    if (record->persistence() == SessionPersistence::none) continue;
    if (opened.contains(record->sessionId())) continue;
    kept << record;
  }
  return kept;
}

RemoteMirror::RemoteMirror(RemoteMirrorServices services) : services_(std::move(services)) {}

RemoteMirror::~RemoteMirror() { life_.end(); }

QCoro::Task<void> RemoteMirror::scan() {
  // There is no suspension between this test and setting busy_ below, so two calls cannot both get
  // through.
  if (busy_) co_return;
  LocalShareActions* share = services_.localShare();
  VaultRepository* vault = services_.vault();
  if (!share || !vault || vault->status().value() != VaultStatus::unlocked) co_return;
  DeviceSettingsController* device = services_.deviceSettings();
  if (!device || !device->settings().loaded || !device->settings().mirrorRemote) co_return;
  const Timestamp now = Timestamp::fromDateTime(services_.clock->now());
  const QList<LiveSessionItemPtr> records =
      sessionsToMirror(LiveSessionItem::visible(vault->allOf<LiveSessionItem>(), now), share->localHostId(),
                       services_.deviceId(), now, opened_);
  if (records.isEmpty()) co_return;
  busy_ = true;
  const LifetimeGuard guard = life_.guard();
  try {
    for (const LiveSessionItemPtr& record : records) {
      // Marked before trying: one that fails to open is not tried again in this run.
      opened_.insert(record->sessionId());
      // Opening in sequence means that each session is placed relative to the view the previous
      // one left behind.
      QCoro::Task<void> opening = open(record, guard);
      co_await std::move(opening);
      // Once the mirror is gone, busy_ may not be touched either, so this leaves without resetting
      // it.
      if (guard.gone()) co_return;
    }
  } catch (...) {
    if (!guard.gone()) busy_ = false;
    throw;
  }
  busy_ = false;
}

// The record and the guard are taken by value, so they stay valid in this coroutine across its
// suspensions.
QCoro::Task<void> RemoteMirror::open(LiveSessionItemPtr record, LifetimeGuard guard) {
  SessionManager* sessions = services_.sessions();
  if (!sessions) co_return;
  TerminalSessionPtr session;
  try {
    QCoro::Task<TerminalSessionPtr> opening = sessions->openLiveSession(record->id());
    session = co_await std::move(opening);
  } catch (const std::exception&) {
    co_return;  // locked vault, removed host, unreachable: skipped without a message
  }
  if (guard.gone() || !session) co_return;
  const QString id = session->id();
  if (NavController* nav = services_.nav()) {
    const NavState& state = nav->current();
    // A session that is the current target counts as in view, otherwise the last one shown does.
    // With s1 in view, a new s2 opens as a split; with nothing in view, or s2 itself, it opens
    // normally.
    std::optional<QString> inView = state.lastSessionId;
    if (const auto* target = std::get_if<SessionTarget>(&state.target)) inView = target->id;
    if (inView && *inView != id) {
      nav->splitWith(id);
    } else {
      nav->openSession(id);
    }
  }
  if (Notifications* notes = services_.notifications()) {
    VoNotice notice;
    notice.id = QStringLiteral("remote_terminal_opened:") + record->sessionId();
    notice.kind = VoNoticeKind::info;
    notice.code = QStringLiteral("remote_terminal_opened");
    notice.args = {{QStringLiteral("device"), record->deviceName()}};
    notice.createdAt = Timestamp::fromDateTime(services_.clock->now());
    notice.count = 1;
    QCoro::Task<void> adding = notes->add(std::move(notice));
    // An exception here is not caught in this method: it ends the scan, which clears busy_ and
    // rethrows. Records not yet reached are not in opened_, so a later scan can still take them.
    co_await std::move(adding);
  }
}

}  // namespace quorindal
