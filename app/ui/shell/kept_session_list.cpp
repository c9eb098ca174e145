/*
 * Works out which sessions were left running on their hosts and can be picked up here.
 * persistentSessionsOpenHere collects the ids already open on this device; keptSessionsOf takes
 * that set and filters the vault's records down to one per session, latest detached first.
 */
#include "ui/shell/kept_session_list.h"

#include "ui/app/remembered_sessions.h"

#include <QHash>

#include <algorithm>

namespace quorindal {

QSet<QString> persistentSessionsOpenHere(const TerminalSessions& sessions) {
  QSet<QString> ids;
  for (const TerminalSessionPtr& session : sessions) {
    // A closed session no longer holds its shell, so that shell may be listed as kept again.
    if (session->state() == LinkState::closed) continue;
    if (const std::optional<QString> id = session->persistentSessionId()) ids.insert(*id);
  }
  return ids;
}

QList<KeptSession> keptSessionsOf(const QList<LiveSessionItemPtr>& records, const QSet<QString>& openHere,
                                  Timestamp now, const std::function<HostItemPtr(const QString&)>& hostOf,
                                  const std::optional<QString>& hostId) {
  // Gathered in a pass of its own, since a session may have several records: one seen recently and
  // not detached hides the detached ones, wherever it stands in the list.
  QSet<QString> attached;
  for (const LiveSessionItemPtr& record : records) {
    if (!record->detachedAt() && record->lastSeenAt() >= now.addSecs(-kAttachedWithinSeconds)) {
      attached.insert(record->sessionId());
    }
  }
  QList<LiveSessionItemPtr> kept;
  QHash<QString, qsizetype> indexOf;  // host id + session id → place in `kept`
  for (const LiveSessionItemPtr& record : records) {
    if (!record->detachedAt() || (hostId && record->hostId() != *hostId)) continue;
    if (openHere.contains(record->sessionId()) || attached.contains(record->sessionId())) continue;
    const QString key = record->hostId() + QLatin1Char('\n') + record->sessionId();
    // Entries are replaced in place and never removed, so the stored indexes stay valid until the
    // sort.
    const auto it = indexOf.constFind(key);
    if (it == indexOf.constEnd()) {
      indexOf.insert(key, kept.size());
      kept.append(record);
    } else if (*record->detachedAt() > *kept.at(*it)->detachedAt()) {
      kept[*it] = record;
    }
  }
  std::stable_sort(kept.begin(), kept.end(), [](const LiveSessionItemPtr& a, const LiveSessionItemPtr& b) {
    return *a->detachedAt() > *b->detachedAt();
  });
  QList<KeptSession> result;
  result.reserve(kept.size());
  for (const LiveSessionItemPtr& record : kept) result.append({record, hostOf(record->hostId())});
  return result;
}

}  // namespace quorindal
