#pragma once

// What the hosts list shows, worked out without a window: which hosts a query keeps, how they
// fall into the vault's groups, each column's sort key and cell text, and what a new
// selection does to the inspector.

#include "ssh/manager/session_manager.h"
#include "ui/shell/kept_session_list.h"
#include "ui/shell/other_device_sessions.h"
#include "ui/shell/width_class.h"
#include "ui/widgets/vo_list_entries.h"
#include "vault/group_item.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace quorindal {

class AppLocalizations;

// The id of the group of hosts without a group, or whose group is gone.
inline const QString kUngroupedGroupId = QStringLiteral("__none");

// One listed host with the records its cells read.
struct HostRow {
  HostItemPtr host;
  IdentityItemPtr identity;  // null without one, or when it is gone
  GroupItemPtr group;        // null without one, or when it is gone
};

// The rows of one group of the list, in vault order.
struct HostGroupRows {
  QString id;          // the group's id, or kUngroupedGroupId
  GroupItemPtr group;  // null for the ungrouped rows
  std::vector<HostRow> rows;
};

// The hosts, groups and identities of the vault, and each host's text for the filter, made once
// per vault revision so that a keystroke only scores texts. The texts are made at the first
// query: the list's first frame, right after an unlock, shows every host and reads none.
class HostsCatalogue {
 public:
  HostsCatalogue() = default;
  // `sortedGroups` in display order (GroupOps::sortedGroups).
  HostsCatalogue(const QList<HostItemPtr>& hosts, const QList<GroupItemPtr>& sortedGroups,
                 const QList<IdentityItemPtr>& identities);

  int hostCount() const { return int(rows_.size()); }
  // The groups holding at least one host the query keeps, in display order, then the
  // ungrouped hosts; blanks around the query are ignored.
  std::vector<HostGroupRows> grouped(const QString& query) const;
  HostItemPtr host(const QString& id) const;

 private:
  const std::vector<QString>& searchTexts() const;

  std::vector<HostRow> rows_;
  mutable std::vector<QString> searchTexts_;  // empty until the first query
  QList<GroupItemPtr> groups_;
  QHash<QString, int> groupIndex_;
};

// The label, the endpoint and the tags, joined by blanks: what the filter scores.
QString hostSearchText(const HostItem& host, const IdentityItem* identity);

// The sort key of column "name", "address", "identity" or "last"; none for "tags".
std::optional<VoSortKey> hostSortKey(const QString& column, const HostRow& row);
// The identity's label; else "Host specific credentials" when the host has its own user name;
// else empty.
QString hostIdentityCell(const AppLocalizations& t, const HostRow& row);

// What the list shows of one host's sessions: those open here (not closed), the last one the
// session manager lists (whose link the row's line shows), and how many are kept on the host.
struct HostSessions {
  TerminalSessions openHere;
  TerminalSessionPtr last;
  int kept = 0;
  // Fresh sessions of other devices on this host, and, when the host stands for another device,
  // that device's sessions on any host; each once.
  QList<OtherDeviceSession> remote;
  DevicePresenceItemPtr presence;  // the newest presence of another device behind the host
  bool deviceOffline = false;      // that presence is not reachable now
  bool newTerminal = false;        // reachable, and the host has a relay path to open one through
};
QHash<QString, HostSessions> hostSessionsOf(const TerminalSessions& sessions, const QList<KeptSession>& kept);
// Adds other devices' sessions and presences to `byHost`; `others` as otherDeviceSessions lists them.
void addOtherDevices(QHash<QString, HostSessions>& byHost, const QList<OtherDeviceSession>& others,
                     const QHash<QString, DevicePresenceItemPtr>& presences,
                     const std::function<HostItemPtr(const QString&)>& hostOf, Timestamp now);
// The names of the devices of `sessions`, each once, in order, joined by ", ".
QString remoteDeviceNames(const QList<OtherDeviceSession>& sessions);

// What a new selection of the list does to the inspector.
enum class HostSelectionEffect { nothing, openEditor, emptyPanel };
HostSelectionEffect hostSelectionEffect(const QSet<QString>& selection, bool singleHostExists, WidthClass widthClass);

}  // namespace quorindal
