#include "ui/shell/rail_model.h"

#include "ui/app/remembered_sessions.h"

#include <QSet>

namespace quorindal {

std::optional<QString> railGroupKeyOf(const TerminalSession& session, const QHash<QString, HostItemPtr>& hosts,
                                      const QHash<QString, GroupItemPtr>& groups) {
  if (RememberedSessions::isLocal(session)) return kLocalGroupKey;
  const std::optional<QString> hostId = session.hostId();
  if (!hostId) return kDirectGroupKey;
  const HostItemPtr host = hosts.value(*hostId);
  if (!host || !host->groupId() || !groups.contains(*host->groupId())) return std::nullopt;
  return host->groupId();
}

RailModel buildRailModel(const TerminalSessions& sessions, const QList<HostItemPtr>& hosts,
                         const QList<GroupItemPtr>& sortedGroups, QList<RememberedSession> previous,
                         const QList<KeptSession>& kept, QList<OtherDeviceSession> others) {
  // Only the hosts of open sessions matter; indexing every host cost a vault of 10,000 hosts
  // milliseconds at each refresh.
  QSet<QString> sessionHostIds;
  for (const TerminalSessionPtr& session : sessions) {
    if (const std::optional<QString> hostId = session->hostId()) sessionHostIds.insert(*hostId);
  }
  QHash<QString, HostItemPtr> hostsById;
  if (!sessionHostIds.isEmpty()) {
    for (const HostItemPtr& host : hosts) {
      if (sessionHostIds.contains(host->id())) hostsById.insert(host->id(), host);
    }
  }
  QHash<QString, GroupItemPtr> groupsById;
  for (const GroupItemPtr& group : sortedGroups) groupsById.insert(group->id(), group);

  QHash<QString, TerminalSessions> byKey;
  TerminalSessions ungrouped;
  bool anyUngrouped = false;
  for (const TerminalSessionPtr& session : sessions) {
    if (const std::optional<QString> key = railGroupKeyOf(*session, hostsById, groupsById)) {
      byKey[*key].append(session);
    } else {
      ungrouped.append(session);
      anyUngrouped = true;
    }
  }

  RailModel model;
  model.hasSessions = !sessions.isEmpty();
  for (const GroupItemPtr& group : sortedGroups) {
    if (byKey.contains(group->id())) model.groups.append({group->id(), group, byKey.value(group->id())});
  }
  if (anyUngrouped) model.groups.append({std::nullopt, nullptr, ungrouped});
  for (const QString& key : {kDirectGroupKey, kLocalGroupKey}) {
    if (byKey.contains(key)) model.groups.append({key, nullptr, byKey.value(key)});
  }

  QSet<QString> previousSessions;
  for (const RememberedSession& record : previous) {
    if (record.session) previousSessions.insert(*record.session);
  }
  for (const KeptSession& session : kept) {
    if (!previousSessions.contains(session.record->sessionId())) model.kept.append(session);
  }
  model.previous = std::move(previous);
  model.others = std::move(others);
  return model;
}

}  // namespace quorindal
