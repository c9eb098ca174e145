/*
 * Works out which sessions on other devices can be offered here, and which of those devices count
 * as offline. The functions that take plain lists do the work with the time passed in as a value;
 * those taking a ProviderContainer gather vault records, account, open sessions and clock, then
 * call them. Offline devices are found first, because their sessions are dropped before the rest
 * are marked stale and sorted. No records are read from the vault unless it is unlocked.
 */
#include "ui/shell/other_device_sessions.h"

#include "api/account_service.h"
#include "engine/engine_services.h"
#include "l10n/app_localizations.h"
#include "ui/app/account_providers.h"
#include "ui/app/provider_container.h"
#include "ui/app/providers.h"
#include "ui/shell/kept_session_list.h"
#include "ui/shell/shell_texts.h"
#include "ui/util/endpoint_format.h"
#include "vault/vault_repository.h"

#include <algorithm>

namespace quorindal {

namespace {

// Without a known id for this device nothing matches, so every record then counts as another
// device's.
bool isThisDevice(const QString& deviceId, const std::optional<QString>& thisDevice) {
  return thisDevice && deviceId == *thisDevice;
}

bool unlocked(ProviderContainer& state) { return state.read(vaultProvider)->status().value() == VaultStatus::unlocked; }

Timestamp nowOf(ProviderContainer& state) { return Timestamp::fromDateTime(state.read(clockProvider)->now()); }

}  // namespace

QSet<QString> offlineDeviceIdsOf(const QList<DevicePresenceItemPtr>& presences,
                                 const std::optional<QString>& thisDevice, Timestamp now) {
  QSet<QString> offline;
  for (const DevicePresenceItemPtr& presence : presences) {
    if (isThisDevice(presence->deviceId(), thisDevice)) continue;
    // A device with no presence record never enters the set, so its sessions are still listed. One
    // unreachable record is enough to put its device in.
    if (!presence->reachableAt(now)) offline.insert(presence->deviceId());
  }
  return offline;
}

QList<OtherDeviceSession> otherDeviceSessionsOf(const OtherDeviceSources& sources, Timestamp now) {
  const QSet<QString> offline = offlineDeviceIdsOf(sources.presences, sources.thisDevice, now);
  QList<OtherDeviceSession> result;
  for (const LiveSessionItemPtr& record : LiveSessionItem::visible(sources.records, now)) {
    if (isThisDevice(record->deviceId(), sources.thisDevice) || offline.contains(record->deviceId())) continue;
    if (sources.openHere.contains(record->sessionId()) || record->detachedAt()) continue;
    OtherDeviceSession entry{record, sources.hostOf(record->hostId()), {}, false};
    if (entry.host) {
      // The identity stays null when the host names none; the endpoint is then worked out from the
      // host alone.
      const IdentityItemPtr identity =
          entry.host->identityId() ? sources.identityOf(*entry.host->identityId()) : nullptr;
      entry.endpoint = endpointOf(*entry.host, identity.get());
    }
    // The limit itself is still fresh: with now at 1000 s the bound is 820 s, so a heartbeat at
    // 820 is fresh and one at 819 is stale.
    entry.stale = record->lastSeenAt() < now.addSecs(-kOtherDeviceStaleSeconds);
    result.append(entry);
  }
  // Stable, so entries with equal staleness and heartbeat keep the order in which the visible
  // records came.
  std::stable_sort(result.begin(), result.end(), [](const OtherDeviceSession& a, const OtherDeviceSession& b) {
    if (a.stale != b.stale) return !a.stale;
    return a.record->lastSeenAt() > b.record->lastSeenAt();
  });
  return result;
}

QList<std::pair<QString, QList<OtherDeviceSession>>> otherDeviceSessionsByDevice(
    const QList<OtherDeviceSession>& sessions) {
  QList<std::pair<QString, QList<OtherDeviceSession>>> groups;
  // Holds positions, not pointers, since appending a group may move the others. Entries from
  // devices A, B, A give A=0 and B=1, and the third joins group 0.
  QHash<QString, qsizetype> indexOf;
  for (const OtherDeviceSession& session : sessions) {
    if (session.stale) continue;
    const QString& device = session.record->deviceId();
    auto it = indexOf.constFind(device);
    if (it == indexOf.constEnd()) {
      it = indexOf.insert(device, groups.size());
      groups.append({device, {}});
    }
    groups[*it].second.append(session);
  }
  return groups;
}

QHash<QString, DevicePresenceItemPtr> presencesByHostOf(const QList<DevicePresenceItemPtr>& presences,
                                                        const std::optional<QString>& thisDevice) {
  QHash<QString, DevicePresenceItemPtr> byHost;
  for (const DevicePresenceItemPtr& presence : presences) {
    if (isThisDevice(presence->deviceId(), thisDevice)) continue;
    // A host met for the first time gets a null slot here, which the next line fills.
    DevicePresenceItemPtr& slot = byHost[presence->hostId()];
    if (!slot || presence->lastSeenAt() > slot->lastSeenAt()) slot = presence;
  }
  return byHost;
}

QString resumeFromText(const AppLocalizations& l10n, const LiveSessionItem& record) {
  return l10n.text(shell_texts::resumeFrom, {{"title", record.title()}, {"device", record.deviceName()}});
}

std::optional<QString> thisDeviceId(ProviderContainer& state) {
  if (!state.read(engineProvider)->account) return std::nullopt;
  return state.read(accountProvider)->deviceId();
}

QList<OtherDeviceSession> otherDeviceSessions(ProviderContainer& state) {
  if (!unlocked(state) || state.read(accountStatusProvider)->value() != AccountStatus::signedIn) return {};
  const std::shared_ptr<VaultRepository> vault = state.read(vaultProvider);
  // The two lookups capture the local vault pointer by reference, so `sources` must not outlive
  // this call.
  OtherDeviceSources sources{
      vault->allOf<LiveSessionItem>(),
      vault->allOf<DevicePresenceItem>(),
      thisDeviceId(state),
      persistentSessionsOpenHere(state.read(sessionsProvider)->value()),
      [&vault](const QString& id) { return vault->byId<HostItem>(id); },
      [&vault](const QString& id) { return vault->byId<IdentityItem>(id); },
  };
  return otherDeviceSessionsOf(sources, nowOf(state));
}

QSet<QString> offlineDeviceIds(ProviderContainer& state) {
  if (!unlocked(state)) return {};
  return offlineDeviceIdsOf(state.read(vaultProvider)->allOf<DevicePresenceItem>(), thisDeviceId(state), nowOf(state));
}

QHash<QString, DevicePresenceItemPtr> presencesByHost(ProviderContainer& state) {
  if (!unlocked(state)) return {};
  return presencesByHostOf(state.read(vaultProvider)->allOf<DevicePresenceItem>(), thisDeviceId(state));
}

// Builds the whole map for one lookup; a caller with many hosts should take presencesByHost once.
// Null when no other device has a presence on the host.
DevicePresenceItemPtr presenceOfHost(ProviderContainer& state, const QString& hostId) {
  return presencesByHost(state).value(hostId);
}

}  // namespace quorindal
