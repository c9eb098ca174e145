/*
 * Sorts the open terminal and editor sessions into the groups of the rail and collects the
 * sessions that can be opened again. railGroupKeyOf() gives each session its key; buildRailModel()
 * first gathers the sessions by key and then writes the groups out in display order, leaving out
 * the empty ones. Nothing is kept between calls: the model is built anew from the arguments.
 */
#include "ui/shell/rail_model.h"

#include "ui/app/remembered_sessions.h"

#include <QSet>

namespace quorindal {

std::optional<QString> railGroupKeyOf(const TerminalSession& session, const QHash<QString, HostItemPtr>& hosts,
                                      const QHash<QString, GroupItemPtr>& groups) {
  if (RememberedSessions::isLocal(session)) return kLocalGroupKey;
  const std::optional<QString> hostId = session.hostId();
  if (!hostId) return kDirectGroupKey;
  // value() gives a null pointer for an id that is not in the hash, so a missing host ends in the
  // ungrouped case below.
  const HostItemPtr host = hosts.value(*hostId);
  if (!host || !host->groupId() || !groups.contains(*host->groupId())) return std::nullopt;
  return host->groupId();
}

RailModel buildRailModel(const TerminalSessions& sessions, const QList<HostItemPtr>& hosts,
                         const QList<GroupItemPtr>& sortedGroups, QList<RememberedSession> previous,
                         const QList<KeptSession>& kept, const QList<EditorSessionPtr>& editors,
                         QList<OtherDeviceSession> others) {
  // Only the hosts of open sessions matter; indexing every host cost a vault of 10,000 hosts
  // milliseconds at each refresh.
  QSet<QString> sessionHostIds;
  for (const TerminalSessionPtr& session : sessions) {
    if (const std::optional<QString> hostId = session->hostId()) sessionHostIds.insert(*hostId);
  }
  for (const EditorSessionPtr& editor : editors) {
    // An editor's terminal may not be among `sessions`; without its host id here, the editor would
    // count as ungrouped.
    if (editor->terminal() && editor->terminal()->hostId()) sessionHostIds.insert(*editor->terminal()->hostId());
  }
  QHash<QString, HostItemPtr> hostsById;
  if (!sessionHostIds.isEmpty()) {
    for (const HostItemPtr& host : hosts) {
      if (sessionHostIds.contains(host->id())) hostsById.insert(host->id(), host);
    }
  }
  QHash<QString, GroupItemPtr> groupsById;
  for (const GroupItemPtr& group : sortedGroups) groupsById.insert(group->id(), group);

  QHash<QString, RailGroup> byKey;
  RailGroup ungrouped;
  bool anyUngrouped = false;
  for (const TerminalSessionPtr& session : sessions) {
    if (const std::optional<QString> key = railGroupKeyOf(*session, hostsById, groupsById)) {
      byKey[*key].sessions.append(session);
    } else {
      ungrouped.sessions.append(session);
      anyUngrouped = true;
    }
  }
  for (const EditorSessionPtr& editor : editors) {
    // An editor without a terminal works on this computer and joins the local group.
    const std::optional<QString> key =
        editor->terminal() ? railGroupKeyOf(*editor->terminal(), hostsById, groupsById) : kLocalGroupKey;
    if (key) {
      byKey[*key].editors.append(editor);
    } else {
      ungrouped.editors.append(editor);
      anyUngrouped = true;
    }
  }

  RailModel model;
  model.hasSessions = !sessions.isEmpty();
  // Walking the sorted groups gives the display order, which the hash cannot. With groups A and B,
  // a session in B, a typed address and a local terminal, the result is B, direct, local.
  for (const GroupItemPtr& group : sortedGroups) {
    // Tested first because operator[] would insert an empty group for a missing key.
    if (!byKey.contains(group->id())) continue;
    const RailGroup& found = byKey[group->id()];
    model.groups.append({group->id(), group, found.sessions, found.editors});
  }
  if (anyUngrouped) model.groups.append({std::nullopt, nullptr, ungrouped.sessions, ungrouped.editors});
  for (const QString& key : {kDirectGroupKey, kLocalGroupKey}) {
    if (!byKey.contains(key)) continue;
    const RailGroup& found = byKey[key];
    model.groups.append({key, nullptr, found.sessions, found.editors});
  }

  // A session offered as a previous one is not listed again as kept; the two are matched by
  // session id.
  QSet<QString> previousSessions;
  for (const RememberedSession& record : previous) {
    if (record.session) previousSessions.insert(*record.session);
  }
  for (const KeptSession& session : kept) {
    if (!previousSessions.contains(session.record->sessionId())) model.kept.append(session);
  }
  // Moved only now, since the loop above still reads the records.
  model.previous = std::move(previous);
  model.others = std::move(others);
  return model;
}

}  // namespace quorindal
