#pragma once

// The sessions running right now on the user's other devices, and those devices' presences,
// derived from the live-session and presence records that sync brings into the vault. Pure
// functions over the records, then the same read from the view's state at the current time.

#include "core/timestamp.h"
#include "ssh/manager/session_manager.h"
#include "vault/device_presence_item.h"
#include "vault/host_item.h"
#include "vault/identity_item.h"
#include "vault/live_session_item.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>

namespace quorindal {

class AppLocalizations;
class ProviderContainer;

struct OtherDeviceSession {
  LiveSessionItemPtr record;
  HostItemPtr host;  // none when the host left the vault
  QString endpoint;  // empty when the host is gone
  bool stale = false;

  // Its host is here and a multiplexer keeps it: it can be opened on this device.
  bool resumable() const { return host && record->persistence() != SessionPersistence::none; }
};

// Another device's session is stale once its heartbeat is older than this.
inline constexpr qint64 kOtherDeviceStaleSeconds = 180;

// Devices (not this one) whose presence says offline, or online but not heard of lately.
QSet<QString> offlineDeviceIdsOf(const QList<DevicePresenceItemPtr>& presences,
                                 const std::optional<QString>& thisDevice, Timestamp now);

struct OtherDeviceSources {
  QList<LiveSessionItemPtr> records;
  QList<DevicePresenceItemPtr> presences;
  std::optional<QString> thisDevice;
  QSet<QString> openHere;  // persistentSessionsOpenHere
  std::function<HostItemPtr(const QString&)> hostOf;
  std::function<IdentityItemPtr(const QString&)> identityOf;
};

// The visible records of other, online devices that are neither open here nor detached; fresh
// ones first, then stale ones, each newest heartbeat first.
QList<OtherDeviceSession> otherDeviceSessionsOf(const OtherDeviceSources& sources, Timestamp now);

// The fresh entries grouped by device, groups in the order of their first entry.
QList<std::pair<QString, QList<OtherDeviceSession>>> otherDeviceSessionsByDevice(
    const QList<OtherDeviceSession>& sessions);

// Per host, the presence of another device with the latest heartbeat (the first met wins a tie).
QHash<QString, DevicePresenceItemPtr> presencesByHostOf(const QList<DevicePresenceItemPtr>& presences,
                                                        const std::optional<QString>& thisDevice);

// The same, read from a view's state: the vault (nothing while it is not unlocked), the
// account (nothing of other devices while signed out), the open sessions and the clock.
QList<OtherDeviceSession> otherDeviceSessions(ProviderContainer& state);
QSet<QString> offlineDeviceIds(ProviderContainer& state);
QHash<QString, DevicePresenceItemPtr> presencesByHost(ProviderContainer& state);
DevicePresenceItemPtr presenceOfHost(ProviderContainer& state, const QString& hostId);
// "Resume <title> from <device>", in the view's language.
QString resumeFromText(const AppLocalizations& l10n, const LiveSessionItem& record);

// This device's id on the account; none while signed out or without an account.
std::optional<QString> thisDeviceId(ProviderContainer& state);

}  // namespace quorindal
