/*
 * Mirrors the open terminal sessions into a list of records and keeps that list as JSON text in
 * the local preferences. Changes arrive through sync() for the session list and through each
 * watched session's signals for renames and link changes; the handlers build a new list, publish
 * it and call save(). Saving does nothing until load() has read the stored text and merged it in
 * front of the current records, so load() must succeed once before anything is written. A record
 * with a liveSessionId stands for an open session; one without is a candidate for
 * previousSessions().
 */
#include "ui/app/remembered_sessions.h"

#include "core/diagnostics.h"
#include "ssh/local/local_terminal_session.h"
#include "ui/app/local_prefs.h"
#include "vault/vault_repository.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace quorindal {
namespace {

bool isOpen(const TerminalSession& session) { return session.state() != LinkState::closed; }

// A stored list that is not ours throws; the caller then keeps what it has.
RememberedSessionList parseStoredSessions(const QString& text) {
  const Json json = Json::parse(text.toStdString());
  if (!json.is_array()) throw std::invalid_argument("remembered sessions: not a list");
  RememberedSessionList records;
  for (const Json& element : json) {
    if (std::optional<RememberedSession> record = RememberedSession::fromJson(element)) {
      records.append(std::move(*record));
      // Skipped elements do not count towards the limit: a stored list of 35 with two unusable
      // elements at the start yields elements 3 to 32.
      if (records.size() == RememberedSessions::kMaxRecords) break;
    }
  }
  return records;
}

}  // namespace

RememberedSessions::RememberedSessions(LocalPrefs& prefs, Clock& clock, std::function<OpenSessionList()> openSessions,
                                       std::function<bool()> closingAll, QObject* parent)
    : QObject(parent),
      prefs_(prefs),
      clock_(clock),
      openSessions_(std::move(openSessions)),
      closingAll_(std::move(closingAll)) {
  // The sync goes first so that load() already finds records for the open sessions to merge with;
  // its own save() returns early because loaded_ is still false. With `this` as the context, the
  // timer does not fire on a destroyed object.
  QTimer::singleShot(0, this, [this] {
    sync();
    load();  // not awaited: sessions opened meanwhile join the stored list
  });
}

bool RememberedSessions::isLocal(const TerminalSession& session) {
  return dynamic_cast<const LocalTerminalSession*>(&session) != nullptr;
}

// The counter separates ids made within the same millisecond: two calls at 1700000000000 give
// "rs-1700000000000-1" and "rs-1700000000000-2". It restarts with each object, so across runs it
// is the time that tells ids apart.
QString RememberedSessions::newId() {
  return QStringLiteral("rs-") + QString::number(clock_.now().toMSecsSinceEpoch()) + QLatin1Char('-') +
         QString::number(++counter_);
}

void RememberedSessions::publish(RememberedSessionList list) { records_.set(std::move(list)); }

// An empty list is stored as empty text rather than "[]", and load() takes empty text as nothing
// stored. The text is built before the first suspension, so what gets written is the list as it
// was at the call, even if it changes during the write.
QCoro::Task<void> RememberedSessions::save() {
  if (!loaded_) co_return;  // the stored list has not been read: it must not be overwritten
  QString text;
  if (!list().isEmpty()) {
    Json json = Json::array();
    for (const RememberedSession& record : list()) json.push_back(record.toJson());
    text = QString::fromStdString(json.dump());
  }
  QCoro::Task<void> writing = prefs_.write({{preferenceName(), text}});
  co_await std::move(writing);
}

void RememberedSessions::sync() {
  // While every session is being closed, the sessions disappear one after another; reconciling now
  // would drop the very records that onLink() keeps for the next start.
  if (closingAll_()) return;
  OpenSessionList open;
  for (const std::shared_ptr<TerminalSession>& session : openSessions_()) {
    // A closed session that is still listed counts as gone, so its record is dropped below.
    if (session && isOpen(*session)) open.append(session);
  }
  QSet<QString> openIds;
  for (const std::shared_ptr<TerminalSession>& session : open) {
    openIds.insert(session->id());
    // Watching the same id twice would replace its stored connections while the old ones stayed
    // live, and each signal would then be handled twice.
    if (!watched_.contains(session->id())) watch(session);
  }

  RememberedSessionList next;
  QSet<QString> attached;
  for (const RememberedSession& record : list()) {
    // Only a record attached to a vanished session is dropped. Detached records pass through,
    // since they are waiting to be offered again.
    if (record.liveSessionId && !openIds.contains(*record.liveSessionId)) continue;
    if (record.liveSessionId) attached.insert(*record.liveSessionId);
    next.append(record);
  }
  for (const std::shared_ptr<TerminalSession>& session : open) {
    if (attached.contains(session->id())) continue;
    const std::optional<QString> persistent = session->persistentSessionId();
    QString id;
    if (persistent) {
      // A session that attached to a remembered shell takes over the id of its detached record.
      // That record is removed and rebuilt at the end of the list from the session's present
      // state, so the same shell is not both open and offered.
      const auto reusable = std::find_if(next.begin(), next.end(), [&](const RememberedSession& r) {
        return !r.liveSessionId && r.session == persistent;
      });
      if (reusable != next.end()) {
        id = reusable->id;
        next.erase(reusable);
      }
    }
    if (id.isEmpty()) id = newId();
    const bool local = isLocal(*session);
    next.append({id, local ? std::nullopt : session->hostId(), local, session->customName(), session->title(),
                 persistent, session->id()});
  }
  // New records are appended, so the front holds the oldest: with 32 records the first two go.
  if (next.size() > kMaxRecords) next.erase(next.begin(), next.end() - kMaxRecords);
  publish(std::move(next));
  save();  // not awaited: failures are ignored
}

// The weak pointer and the captured id keep this object from prolonging the session's life; the
// handlers look the session up again and cope with it being gone.
void RememberedSessions::watch(const std::shared_ptr<TerminalSession>& session) {
  const QString id = session->id();
  watched_.insert(id, session);
  connections_[id] = {
      connect(session.get(), &TerminalSession::customNameChanged, this, [this, id] { onCustomName(id); }),
      connect(session.get(), &TerminalSession::linkChanged, this, [this, id] { onLink(id); }),
  };
}

void RememberedSessions::unwatch(const QString& sessionId) {
  // take() removes the entry as it reads it, and an unknown id yields an empty list, so a repeated
  // call does nothing.
  for (const QMetaObject::Connection& connection : connections_.take(sessionId)) disconnect(connection);
  watched_.remove(sessionId);
}

void RememberedSessions::onCustomName(const QString& sessionId) {
  const std::shared_ptr<TerminalSession> session = watched_.value(sessionId).lock();
  if (!session) return;
  RememberedSessionList next = list();
  for (RememberedSession& record : next) {
    if (record.liveSessionId != sessionId) continue;
    // The title is refreshed along with the name; otherwise a record keeps the title read when
    // sync() created it.
    record.name = session->customName();
    record.title = session->title();
  }
  publish(std::move(next));
  save();
}

void RememberedSessions::onLink(const QString& sessionId) {
  const std::shared_ptr<TerminalSession> session = watched_.value(sessionId).lock();
  // Link changes that leave the session open do not matter here. A session whose object has
  // already been destroyed is treated as closed.
  if (session && isOpen(*session)) return;
  unwatch(sessionId);
  RememberedSessionList next = list();
  if (closingAll_()) {
    // Sign-out closes every session at once; their records stay, no longer attached, so the
    // next sync keeps them and they are offered again.
    for (RememberedSession& record : next) {
      if (record.liveSessionId == sessionId) record.liveSessionId.reset();
    }
  } else {
    next.removeIf([&](const RememberedSession& record) { return record.liveSessionId == sessionId; });
  }
  publish(std::move(next));
  save();
}

QCoro::Task<void> RememberedSessions::load() {
  // One successful read is enough, and a call during a pending read returns at once, so the stored
  // records are not merged twice.
  if (loaded_ || loading_) co_return;
  loading_ = true;
  const LifetimeGuard life = life_.guard();
  // Its own name is what counts: another preference of the wrong type leaves this one
  // readable, and a write touches this one only.
  QCoro::Task<PrefsSnapshot> reading = prefs_.snapshot();
  const PrefsSnapshot stored = co_await std::move(reading);
  // The object may have been destroyed during the read, so no member may be touched before this
  // check.
  if (life.gone()) co_return;
  if (!stored.readable) {
    // What the store holds is unknown: it is never written over by the sessions open now.
    loading_ = false;
    // Since loaded_ stays false, save() keeps refusing to write, while the cleared loading_ lets a
    // later load() try again.
    diag(QStringLiteral("remembered sessions: the preferences could not be read; they are left as they are"));
    co_return;
  }
  const QString text = stored.texts.value(preferenceName());
  if (!text.isEmpty()) {
    try {
      RememberedSessionList records = parseStoredSessions(text);
      QSet<QString> currentIds;
      QSet<QString> attachedSessions;
      // The present records win over stored ones with the same id or the same persistent session.
      // If the store holds A for shell p1 and B, and the open session C is attached to p1, the
      // result is B, C.
      for (const RememberedSession& record : list()) {
        currentIds.insert(record.id);
        if (record.liveSessionId && record.session) attachedSessions.insert(*record.session);
      }
      records.removeIf([&](const RememberedSession& r) { return currentIds.contains(r.id); });
      records.removeIf([&](const RememberedSession& r) {
        return !r.liveSessionId && r.session && attachedSessions.contains(*r.session);
      });
      publish(records + list());
    } catch (const std::exception&) {
      // Not a list of ours: the sessions open now replace it at this save.
    }
  }
  // This must come before save(), which would otherwise return without writing the merged list.
  loaded_ = true;
  loading_ = false;
  QCoro::Task<void> saving = save();
  co_await std::move(saving);
}

QCoro::Task<void> RememberedSessions::forget(QString id) {
  RememberedSessionList next = list();
  next.removeIf([&](const RememberedSession& record) { return record.id == id; });
  publish(std::move(next));
  QCoro::Task<void> saving = save();
  co_await std::move(saving);
}

// A sync() run while the session was opening may already have added a record for it. With A
// detached and B attached to s1, reopened(A, s1) attaches A in its old place and drops B, leaving
// one record per open session.
void RememberedSessions::reopened(const QString& id, const QString& sessionId) {
  RememberedSessionList next;
  for (RememberedSession record : list()) {
    if (record.id == id) {
      record.liveSessionId = sessionId;
    } else if (record.liveSessionId == sessionId) {
      continue;
    }
    next.append(std::move(record));
  }
  publish(std::move(next));
  save();
}

// An unusable record is left out of the answer but stays in the list, so a host session hidden by
// a locked vault shows up again once the vault is unlocked.
RememberedSessionList RememberedSessions::previousSessions(bool localTerminalSupported,
                                                           const VaultRepository& vault) const {
  const bool unlocked = vault.status().value() == VaultStatus::unlocked;
  RememberedSessionList offered;
  for (const RememberedSession& record : list()) {
    if (record.liveSessionId) continue;
    const bool usable = record.local ? localTerminalSupported
                                     : unlocked && record.host && vault.byId(VaultItemType::host, *record.host);
    if (usable) offered.append(record);
  }
  return offered;
}

}  // namespace quorindal
