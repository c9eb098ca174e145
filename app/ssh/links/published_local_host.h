#pragma once

// This computer as a vault host the user's other devices can open: its record with every path
// that reaches it, the devices group it lives in, the conflict copies sync makes of it folded
// back, and its SSH host key pinned for each path so no device is asked to confirm it.

#include "core/clock.h"
#include "ssh/links/local_device_access.h"
#include "vault/group_item.h"
#include "vault/host_item.h"
#include "vault/vault_repository.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorindal {

class PublishedLocalHost {
 public:
  struct Services {
    VaultRepository* vault = nullptr;
    Clock* clock = nullptr;
    std::function<std::optional<QString>()> currentDeviceId;
    QString devicesGroupLabel;
  };

  explicit PublishedLocalHost(Services services) : s_(std::move(services)) {}

  // The same host name and user always give the same id, on every device.
  static QString localHostIdFor(const QString& hostname, const QString& username);
  // LAN paths (no Tailscale address), the mDNS name, and the relay path with remote access on,
  // each on the port the SSH server answered.
  QList<HostPath> pathsFor(const QStringList& addresses, const QString& hostname, bool remoteAccess, int sshPort) const;

  // Creates the host or brings its paths, port, user and persistence up to date; the user's
  // other changes stay.
  QCoro::Task<HostItemPtr> upsertHost(QString hostId, QString hostname, LocalSshdInfo probe, QList<HostPath> paths,
                                      SessionPersistence persistence);
  // True when another group carries one of the devices group's names.
  bool hasDuplicateDevicesGroups() const;
  // The devices group, created when missing, its duplicates merged on the elected device;
  // none after a failure.
  QCoro::Task<GroupItemPtr> devicesGroup();
  // Only the online, fresh device with the smallest id merges duplicate groups.
  bool electedForMerge() const;
  QCoro::Task<void> absorbConflictCopies(HostItemPtr host);
  QCoro::Task<void> pinHostKey(HostItemPtr host, LocalSshdInfo probe);
  static std::optional<QString> preferredHostKeyLine(const QStringList& hostKeys);

 private:
  Timestamp now() const { return Timestamp::fromDateTime(s_.clock->now()); }
  QStringList groupNames(const GroupItem* stored) const;

  Services s_;
};

}  // namespace quorindal
