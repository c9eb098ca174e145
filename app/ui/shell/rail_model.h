#pragma once

// What the session rail lists, computed from the open sessions, the vault's hosts and groups,
// the remembered sessions and the kept ones: sessions grouped like their hosts, in a fixed
// order of groups, then the sessions that can be opened again.

#include "ssh/editor/editor_session.h"
#include "ssh/manager/session_manager.h"
#include "ui/app/remembered_session.h"
#include "ui/shell/kept_session_list.h"
#include "ui/shell/other_device_sessions.h"
#include "vault/group_item.h"
#include "vault/host_item.h"

#include <QHash>
#include <QList>

#include <optional>

namespace quorindal {

inline const QString kLocalGroupKey = QStringLiteral("__local");
inline const QString kDirectGroupKey = QStringLiteral("__direct");

// "__local" for a local terminal, "__direct" for a typed address, else the group id of the
// session's host; none for a host without group, a group the vault does not hold, or a host
// that left the vault.
std::optional<QString> railGroupKeyOf(const TerminalSession& session, const QHash<QString, HostItemPtr>& hosts,
                                      const QHash<QString, GroupItemPtr>& groups);

struct RailGroup {
  std::optional<QString> key;
  GroupItemPtr group;  // the vault group, for a key naming one
  TerminalSessions sessions;
  QList<EditorSessionPtr> editors;  // in the group of their terminal; this computer's with the local ones
};

struct RailModel {
  QList<RailGroup> groups;  // vault groups in display order, then ungrouped, direct, local
  QList<RememberedSession> previous;
  QList<OtherDeviceSession> others;  // sessions open on the user's other devices
  QList<KeptSession> kept;           // without those also offered as previous sessions
  bool hasSessions = false;

  // Open sessions or something to reopen; open editor sessions alone do not count.
  bool listShown() const { return hasSessions || !previous.isEmpty() || !others.isEmpty() || !kept.isEmpty(); }
};

// `sortedGroups` in display order; `sessions` and `editors` in the order of opening.
RailModel buildRailModel(const TerminalSessions& sessions, const QList<HostItemPtr>& hosts,
                         const QList<GroupItemPtr>& sortedGroups, QList<RememberedSession> previous,
                         const QList<KeptSession>& kept, const QList<EditorSessionPtr>& editors = {},
                         QList<OtherDeviceSession> others = {});

}  // namespace quorindal
