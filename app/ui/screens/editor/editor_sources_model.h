#pragma once

// What the editor sidebar's servers panel and favourites list, without a window: the vault's
// hosts by group under a filter, and the lines of a favourite.

#include "ui/app/editor_favorites.h"
#include "vault/group_item.h"
#include "vault/host_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// One group's hosts; `group` is null for the hosts outside any known group.
struct ServerSection {
  GroupItemPtr group;
  QList<HostItemPtr> hosts;
};

// The hosts sorted by label ignoring case.
QList<HostItemPtr> hostsByLabel(QList<HostItemPtr> hosts);
// The hosts whose label or address holds `filter` (trimmed, any case), sorted by label, under
// the groups in `sortedGroups`' order that keep any; the hosts of no group, or of a group
// that went, last.
QList<ServerSection> serverSections(const QList<HostItemPtr>& hosts, const QList<GroupItemPtr>& sortedGroups,
                                    const QString& filter);

// A favourite's second line: its path, after the host's label (or "?" for a host that went).
QString pinSubtitle(const EditorPin& pin, const HostItemPtr& host);
// The host of a host favourite among `hosts`; null for a folder of this computer or a host
// that went.
HostItemPtr hostOfPin(const EditorPin& pin, const QList<HostItemPtr>& hosts);

}  // namespace quorindal
