/*
 * Turns vault records and sessions into the plain values that the hosts list shows. HostsCatalogue
 * resolves each host's identity and group once, and grouped() then only filters the finished rows
 * and deals them out to their groups. The session map is made in two steps: hostSessionsOf()
 * starts it from the sessions here and the kept ones, and addOtherDevices() adds to the same map.
 * The remaining functions keep no state and work from their arguments alone.
 */
#include "ui/screens/parc/hosts/hosts_list_model.h"

#include "l10n/app_localizations.h"
#include "ssh/links/relay_paths.h"
#include "ssh/session/terminal_session.h"
#include "ui/screens/parc/hosts/hosts_texts.h"
#include "ui/util/endpoint_format.h"
#include "ui/util/fuzzy_score.h"

#include <algorithm>

namespace quorindal {

// Ids are resolved through hashes, so each host costs a lookup and not a walk through all groups.
// An id without a record leaves the pointer null, which is what later puts the row among the
// ungrouped.
HostsCatalogue::HostsCatalogue(const QList<HostItemPtr>& hosts, const QList<GroupItemPtr>& sortedGroups,
                               const QList<IdentityItemPtr>& identities)
    : groups_(sortedGroups) {
  QHash<QString, IdentityItemPtr> identityById;
  for (const IdentityItemPtr& identity : identities) identityById.insert(identity->id(), identity);
  for (int i = 0; i < groups_.size(); ++i) groupIndex_.insert(groups_.at(i)->id(), i);
  rows_.reserve(std::size_t(hosts.size()));
  for (const HostItemPtr& host : hosts) {
    HostRow row{host, nullptr, nullptr};
    if (host->identityId()) row.identity = identityById.value(*host->identityId());
    if (host->groupId()) {
      const auto found = groupIndex_.constFind(*host->groupId());
      if (found != groupIndex_.constEnd()) row.group = groups_.at(*found);
    }
    rows_.push_back(std::move(row));
  }
}

const std::vector<QString>& HostsCatalogue::searchTexts() const {
  // rows_ is filled only by the constructor, so the sizes differ only until the texts are made;
  // with no hosts both are zero and there is nothing to make. A const call may write this cache,
  // so it must not run on two threads at once.
  if (searchTexts_.size() != rows_.size()) {
    searchTexts_.clear();
    searchTexts_.reserve(rows_.size());
    for (const HostRow& row : rows_) searchTexts_.push_back(hostSearchText(*row.host, row.identity.get()));
  }
  return searchTexts_;
}

std::vector<HostGroupRows> HostsCatalogue::grouped(const QString& query) const {
  const QString trimmed = query.trimmed();
  const std::vector<QString>* texts = trimmed.isEmpty() ? nullptr : &searchTexts();
  // One slot per group in display order and a last one for the ungrouped: three groups give slots
  // 0 to 3, and a host without a group goes to 3.
  std::vector<HostGroupRows> byGroup(std::size_t(groups_.size()) + 1);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Only whether the text matches counts here. The score does not order the rows, which stay in
    // vault order.
    if (texts && !fuzzyScore(trimmed, (*texts)[i])) continue;
    const HostRow& row = rows_[i];
    const std::size_t slot = row.group ? std::size_t(groupIndex_.value(row.group->id())) : byGroup.size() - 1;
    byGroup[slot].rows.push_back(row);
  }
  std::vector<HostGroupRows> shown;
  for (std::size_t g = 0; g < byGroup.size(); ++g) {
    if (byGroup[g].rows.empty()) continue;
    HostGroupRows group = std::move(byGroup[g]);
    if (g < std::size_t(groups_.size())) {
      group.group = groups_.at(qsizetype(g));
      group.id = group.group->id();
    } else {
      group.id = kUngroupedGroupId;
    }
    shown.push_back(std::move(group));
  }
  return shown;
}

// Walks all the rows, as there is no index by host id; null when the id is not among them.
HostItemPtr HostsCatalogue::host(const QString& id) const {
  for (const HostRow& row : rows_) {
    if (row.host->id() == id) return row.host;
  }
  return nullptr;
}

QString hostSearchText(const HostItem& host, const IdentityItem* identity) {
  return host.label() + QLatin1Char(' ') + endpointOf(host, identity) + QLatin1Char(' ') +
         host.tags().join(QLatin1Char(' '));
}

std::optional<VoSortKey> hostSortKey(const QString& column, const HostRow& row) {
  const HostItem& host = *row.host;
  if (column == QLatin1String("name")) return VoSortKey(host.label().toLower());
  if (column == QLatin1String("address")) return VoSortKey(host.address());
  if (column == QLatin1String("identity")) {
    if (row.identity) return VoSortKey(row.identity->label());
    // The user name counts only for a host that names no identity. One whose identity is gone
    // sorts as empty, even if it has a user name.
    return VoSortKey(host.identityId() ? QString() : host.username().value_or(QString()));
  }
  if (column == QLatin1String("last")) {
    // A host never connected to counts as time 0 and so comes first in ascending order.
    return VoSortKey(host.lastConnectedAt() ? host.lastConnectedAt()->millis() : qint64(0));
  }
  return std::nullopt;
}

QString hostIdentityCell(const AppLocalizations& t, const HostRow& row) {
  if (row.identity) return row.identity->label();
  if (row.host->username() && !row.host->username()->isEmpty()) return t.text(hosts_texts::hostSpecificCredentials);
  return {};
}

HostSelectionEffect hostSelectionEffect(const QSet<QString>& selection, bool singleHostExists, WidthClass widthClass) {
  if (selection.isEmpty()) return HostSelectionEffect::emptyPanel;
  // Several hosts, a single id whose host is gone, and any selection in the medium class leave the
  // inspector as it is.
  if (selection.size() == 1 && singleHostExists && widthClass != WidthClass::medium) {
    return HostSelectionEffect::openEditor;
  }
  return HostSelectionEffect::nothing;
}

QHash<QString, HostSessions> hostSessionsOf(const TerminalSessions& sessions, const QList<KeptSession>& kept) {
  QHash<QString, HostSessions> byHost;
  for (const TerminalSessionPtr& session : sessions) {
    const std::optional<QString> hostId = session->hostId();
    if (!hostId) continue;
    HostSessions& host = byHost[*hostId];
    // Overwritten on each turn and set for closed sessions too, so the last one listed wins even
    // when it is not counted in openHere.
    host.last = session;
    if (session->state() != LinkState::closed) host.openHere << session;
  }
  for (const KeptSession& session : kept) ++byHost[session.record->hostId()].kept;
  return byHost;
}

// Sessions reach `remote` in two passes: by the host they are recorded on, then by the device
// behind a host. One session can match both ways, and `listed` drops the second. It starts empty
// on each call, so a map that already went through here would get its sessions twice.
void addOtherDevices(QHash<QString, HostSessions>& byHost, const QList<OtherDeviceSession>& others,
                     const QHash<QString, DevicePresenceItemPtr>& presences,
                     const std::function<HostItemPtr(const QString&)>& hostOf, Timestamp now) {
  QHash<QString, QSet<QString>> listed;  // host id → record ids already on its marker
  const auto add = [&](const QString& hostId, const OtherDeviceSession& session) {
    QSet<QString>& ids = listed[hostId];
    if (ids.contains(session.record->id())) return;
    ids.insert(session.record->id());
    byHost[hostId].remote << session;
  };
  for (const OtherDeviceSession& session : others) {
    if (!session.stale) add(session.record->hostId(), session);
  }
  for (auto it = presences.constBegin(); it != presences.constEnd(); ++it) {
    const DevicePresenceItemPtr& presence = it.value();
    HostSessions& host = byHost[it.key()];
    host.presence = presence;
    const bool reachable = presence->reachableAt(now);
    host.deviceOffline = !reachable;
    const HostItemPtr item = hostOf(it.key());
    // `item` can be null, since a presence may name a host that hostOf() does not find; such a
    // host offers no new terminal.
    host.newTerminal = reachable && item &&
                       std::any_of(item->paths().cbegin(), item->paths().cend(),
                                   [](const HostPath& path) { return RelayPaths::isRelayPath(path); });
    for (const OtherDeviceSession& session : others) {
      if (!session.stale && session.record->deviceId() == presence->deviceId()) add(it.key(), session);
    }
  }
}

QString remoteDeviceNames(const QList<OtherDeviceSession>& sessions) {
  QStringList names;
  for (const OtherDeviceSession& session : sessions) {
    // Compares names and not device ids, so two devices of the same name appear as one.
    if (!names.contains(session.record->deviceName())) names << session.record->deviceName();
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace quorindal
