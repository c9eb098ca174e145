/*
 * Pure functions that turn the vault's hosts and a saved pin into what the sidebar shows, keeping
 * no state between calls. serverSections filters first, sorts what is left with hostsByLabel, then
 * deals the hosts into their groups. hostOfPin finds the host that pinSubtitle needs.
 */
#include "ui/screens/editor/editor_sources_model.h"

#include <QHash>

#include <algorithm>

namespace quorindal {

QList<HostItemPtr> hostsByLabel(QList<HostItemPtr> hosts) {
  // A stable sort keeps hosts whose labels differ only in case in the order they came.
  std::stable_sort(hosts.begin(), hosts.end(), [](const HostItemPtr& a, const HostItemPtr& b) {
    return a->label().toLower() < b->label().toLower();
  });
  return hosts;
}

QList<ServerSection> serverSections(const QList<HostItemPtr>& hosts, const QList<GroupItemPtr>& sortedGroups,
                                    const QString& filter) {
  const QString q = filter.trimmed().toLower();
  QList<HostItemPtr> kept;
  for (const HostItemPtr& host : hosts) {
    if (q.isEmpty() || host->label().toLower().contains(q) || host->address().toLower().contains(q)) kept << host;
  }
  QHash<QString, int> known;
  // Maps a group's id to its position; should an id occur twice, the later position wins.
  for (int i = 0; i < sortedGroups.size(); ++i) known.insert(sortedGroups[i]->id(), i);
  QList<ServerSection> byGroup(sortedGroups.size());
  ServerSection outside;
  // Sorting once before dealing out leaves each section already in label order.
  for (const HostItemPtr& host : hostsByLabel(kept)) {
    const std::optional<QString>& groupId = host->groupId();
    if (groupId && known.contains(*groupId)) {
      byGroup[known.value(*groupId)].hosts << host;
    } else {
      outside.hosts << host;
    }
  }
  QList<ServerSection> sections;
  for (int i = 0; i < sortedGroups.size(); ++i) {
    if (byGroup[i].hosts.isEmpty()) continue;
    byGroup[i].group = sortedGroups[i];
    sections << byGroup[i];
  }
  if (!outside.hosts.isEmpty()) sections << outside;
  return sections;
}

QString pinSubtitle(const EditorPin& pin, const HostItemPtr& host) {
  // Without a host id the path stands alone and `host` is ignored.
  if (!pin.hostId) return pin.path;
  return (host ? host->label() : QStringLiteral("?")) + QStringLiteral(" · ") + pin.path;
}

HostItemPtr hostOfPin(const EditorPin& pin, const QList<HostItemPtr>& hosts) {
  if (!pin.hostId) return nullptr;
  for (const HostItemPtr& host : hosts) {
    if (host->id() == *pin.hostId) return host;
  }
  return nullptr;
}

}  // namespace quorindal
