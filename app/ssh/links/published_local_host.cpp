/*
 * Keeps this computer's host record in the vault, together with what hangs on it: the devices
 * group, conflict copies of the record and the pinned SSH host keys. The list built from the
 * current addresses feeds the host record, and that record's access paths then decide which copies
 * are folded in and which pins are written. Records are compared before the host or a pin is
 * stored, so a repeated run with the same facts writes neither again.
 */
#include "ssh/links/published_local_host.h"

#include "core/tailscale.h"
#include "ssh/links/relay_paths.h"
#include "vault/device_presence_item.h"
#include "vault/keys/ssh_keychain.h"
#include "vault/known_host_item.h"
#include "vault/live_session_item.h"
#include "vault/vault_ids.h"

#include <QRegularExpression>
#include <QSet>

namespace quorindal {
namespace {

// Marks a host as a candidate for folding; absorbConflictCopies also wants the same user name and
// a shared address before it touches one.
const QString kConflictSuffix = QStringLiteral(" (conflict)");

}  // namespace

// The same pair of names gives the same id on each run, so upsertHost finds its earlier record. A
// changed host or user name leads to a different id, hence a new record.
QString PublishedLocalHost::localHostIdFor(const QString& hostname, const QString& username) {
  return VaultIds::derived(QStringLiteral("local-host/") + hostname + QLatin1Char('/') + username);
}

// Order matters, because upsertHost takes the first path's address as the host's main address. The
// mDNS path is added unconditionally, so the list is never empty. One LAN and one Tailscale
// address, with remote access on and a device id known, give LAN, mDNS, Relais.
QList<HostPath> PublishedLocalHost::pathsFor(const QStringList& addresses, const QString& hostname, bool remoteAccess,
                                             int sshPort) const {
  QList<HostPath> paths;
  for (const QString& address : addresses) {
    if (!isTailscaleAddress(address)) paths.append(HostPath(QStringLiteral("LAN"), address, sshPort));
  }
  paths.append(HostPath(QStringLiteral("mDNS"), hostname + QStringLiteral(".local"), sshPort));
  // The callback may be unset; that counts as having no device id and leaves out the relay path.
  const std::optional<QString> deviceId = s_.currentDeviceId ? s_.currentDeviceId() : std::nullopt;
  if (remoteAccess && deviceId && !deviceId->isEmpty()) {
    paths.append(HostPath(QStringLiteral("Relais"), RelayPaths::address(*deviceId), sshPort));
  }
  return paths;
}

// Needs a non-empty `paths`, since the first entry is read at once. Label and group are set only
// on creation; the update passes neither of them.
QCoro::Task<HostItemPtr> PublishedLocalHost::upsertHost(QString hostId, QString hostname, LocalSshdInfo probe,
                                                        QList<HostPath> paths, SessionPersistence persistence) {
  VaultRepository& vault = *s_.vault;
  const QString address = paths.first().address();
  const HostItemPtr stored = vault.byId<HostItem>(hostId);
  if (!stored) {
    QCoro::Task<GroupItemPtr> grouping = devicesGroup();
    const GroupItemPtr group = co_await std::move(grouping);
    auto host = std::make_shared<const HostItem>(
        hostId, now(),
        HostItem::Fields{.label = hostname,
                         .address = address,
                         .port = probe.port,
                         .paths = paths,
                         .groupId = group ? std::optional<QString>(group->id()) : std::nullopt,
                         .username = probe.username,
                         .persistence = persistence});
    QCoro::Task<void> storing = vault.upsert(host);
    co_await std::move(storing);
    co_return host;
  }
  // Compares in order and length: the same paths rearranged count as a change, as the first one
  // supplies the main address.
  const bool samePaths =
      std::equal(stored->paths().begin(), stored->paths().end(), paths.begin(), paths.end(),
                 [](const HostPath& a, const HostPath& b) {
                   return a.label() == b.label() && a.address() == b.address() && a.port() == b.port();
                 });
  if (samePaths && stored->address() == address && stored->port() == probe.port &&
      stored->username() == probe.username && stored->persistence() == persistence) {
    co_return stored;
  }
  HostItemPtr updated = stored->copyWith(
      {.address = address, .port = probe.port, .paths = paths, .username = probe.username, .persistence = persistence});
  QCoro::Task<void> storing = vault.upsert(updated);
  co_await std::move(storing);
  co_return updated;
}

// Labels under which a devices group is recognised, whatever language it was created in. The
// stored group's own label is included so that duplicates of a renamed group match too.
QStringList PublishedLocalHost::groupNames(const GroupItem* stored) const {
  QStringList names{s_.devicesGroupLabel, QStringLiteral("My devices"), QStringLiteral("Mes appareils")};
  if (stored) names.append(stored->label());
  return names;
}

// Uses the same test as devicesGroup but writes nothing and ignores the election, so it can be
// true on a device that leaves the merge to another.
bool PublishedLocalHost::hasDuplicateDevicesGroups() const {
  const QString& id = VaultIds::myDevicesGroup();
  const QStringList names = groupNames(s_.vault->byId<GroupItem>(id).get());
  for (const GroupItemPtr& group : s_.vault->allOf<GroupItem>()) {
    if (group->id() != id && names.contains(group->label())) return true;
  }
  return false;
}

// Finds or creates the group with the fixed id, then merges same-named groups into it if this
// device is elected. A failure yields null, and upsertHost then creates the host without a group
// instead of failing.
QCoro::Task<GroupItemPtr> PublishedLocalHost::devicesGroup() {
  VaultRepository& vault = *s_.vault;
  const QString& id = VaultIds::myDevicesGroup();
  try {
    const QList<GroupItemPtr> groups = vault.allOf<GroupItem>();
    GroupItemPtr group = vault.byId<GroupItem>(id);
    if (!group) {
      group = std::make_shared<const GroupItem>(
          id, now(), GroupItem::Fields{.label = s_.devicesGroupLabel, .color = GroupColor::graphite});
      QCoro::Task<void> storing = vault.upsert(group);
      co_await std::move(storing);
    }
    const QStringList names = groupNames(group.get());
    QList<GroupItemPtr> duplicates;
    for (const GroupItemPtr& other : groups) {
      if (other->id() != id && names.contains(other->label())) duplicates.append(other);
    }
    if (duplicates.isEmpty() || !electedForMerge()) co_return group;
    // Hosts move before their group is removed, so a failure midway leaves no host pointing at a
    // group deleted here.
    for (const GroupItemPtr& duplicate : duplicates) {
      for (const HostItemPtr& host : vault.allOf<HostItem>()) {
        if (host->groupId() != duplicate->id()) continue;
        QCoro::Task<void> moving = vault.upsert(host->copyWith({.groupId = id}));
        co_await std::move(moving);
      }
      QCoro::Task<void> removing = vault.remove(duplicate->id());
      co_await std::move(removing);
    }
    co_return group;
  } catch (...) {
    co_return GroupItemPtr();
  }
}

// Among devices that are online with a fresh presence, the smallest id merges: with "a", "b" and
// "c" online it is "a", and once "a" goes stale it is "b". A device without an id elects itself.
bool PublishedLocalHost::electedForMerge() const {
  const std::optional<QString> own = s_.currentDeviceId ? s_.currentDeviceId() : std::nullopt;
  if (!own || own->isEmpty()) return true;
  const Timestamp at = now();
  for (const auto& presence : s_.vault->allOf<DevicePresenceItem>()) {
    if (presence->deviceId() == *own || !presence->online()) continue;
    if (!presence->isStale(at) && presence->deviceId() < *own) return false;
  }
  return true;
}

// The copy itself goes last, after its live sessions are repointed and its presence records
// removed. If a step throws, the copy is still there for a later call to finish.
QCoro::Task<void> PublishedLocalHost::absorbConflictCopies(HostItemPtr host) {
  VaultRepository& vault = *s_.vault;
  QSet<QString> addresses;
  for (const HostPath& path : host->accessPaths()) addresses.insert(path.address());
  for (const HostItemPtr& copy : vault.allOf<HostItem>()) {
    if (copy->id() == host->id() || !copy->label().endsWith(kConflictSuffix) || copy->username() != host->username()) {
      continue;
    }
    const QList<HostPath> copyPaths = copy->accessPaths();
    if (std::none_of(copyPaths.begin(), copyPaths.end(),
                     [&](const HostPath& path) { return addresses.contains(path.address()); })) {
      continue;
    }
    try {
      for (const auto& live : vault.allOf<LiveSessionItem>()) {
        if (live->hostId() != copy->id()) continue;
        LiveSessionItem::Fields fields = live->fields();
        fields.hostId = host->id();
        // A title that merely repeats the copy's label loses the suffix with it: "desk (conflict)"
        // becomes "desk" if that is the host's label. Other titles stay as they are.
        if (fields.title == copy->label()) fields.title = host->label();
        QCoro::Task<void> moving =
            vault.upsert(std::make_shared<const LiveSessionItem>(live->id(), live->updatedAt(), std::move(fields)));
        co_await std::move(moving);
      }
      for (const auto& presence : vault.allOf<DevicePresenceItem>()) {
        if (presence->hostId() != copy->id()) continue;
        QCoro::Task<void> removing = vault.remove(presence->id());
        co_await std::move(removing);
      }
      QCoro::Task<void> removing = vault.remove(copy->id());
      co_await std::move(removing);
    } catch (...) {
      // One copy that cannot be folded in does not hold up the others.
    }
  }
}

// An Ed25519 key wins wherever it stands in the list: RSA then Ed25519 gives Ed25519. Without one,
// the first non-blank line is taken.
std::optional<QString> PublishedLocalHost::preferredHostKeyLine(const QStringList& hostKeys) {
  for (const QString& key : hostKeys) {
    if (key.startsWith(QStringLiteral("ssh-ed25519 "))) return key;
  }
  for (const QString& key : hostKeys) {
    if (!key.trimmed().isEmpty()) return key;
  }
  return std::nullopt;
}

QCoro::Task<void> PublishedLocalHost::pinHostKey(HostItemPtr host, LocalSshdInfo probe) {
  VaultRepository& vault = *s_.vault;
  const std::optional<QString> line = preferredHostKeyLine(probe.hostKeys);
  if (!line) co_return;
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  const QStringList words = line->trimmed().split(blanks, Qt::SkipEmptyParts);
  // A public key line needs at least its type and its key data; the trailing comment is optional.
  if (words.size() < 2) co_return;
  QString fingerprint;
  try {
    fingerprint = SshKeychain::fingerprintOfPublicLine(*line);
  } catch (...) {
    // A line that cannot be fingerprinted leaves the existing pins untouched.
    co_return;
  }
  const QString& keyType = words.first();

  // A pin for an address another vault host also uses may be one the user confirmed for that
  // host on another network (the same private address); it is not this computer's to replace.
  QSet<QString> elsewhere;
  for (const HostItemPtr& other : vault.allOf<HostItem>()) {
    if (other->id() == host->id()) continue;
    for (const HostPath& path : other->accessPaths()) elsewhere.insert(path.key());
  }
  const auto pins = vault.allOf<KnownHostItem>();
  for (const HostPath& path : host->accessPaths()) {
    if (elsewhere.contains(path.key())) continue;
    // The port counts as well: another SSH server at the same address has its own pin.
    const auto pinned = std::find_if(pins.begin(), pins.end(), [&](const auto& pin) {
      return pin->address() == path.address() && pin->port() == path.port();
    });
    KnownHostItemPtr next;
    if (pinned == pins.end()) {
      next = std::make_shared<const KnownHostItem>(VaultIds::random(), now(),
                                                   KnownHostItem::Fields{.address = path.address(),
                                                                         .port = path.port(),
                                                                         .keyType = keyType,
                                                                         .fingerprintSha256 = fingerprint,
                                                                         .firstSeenAt = now()});
    } else if ((*pinned)->keyType() != keyType || (*pinned)->fingerprintSha256() != fingerprint) {
      // Keeping the id replaces the pin instead of adding a second one for the same address and
      // port, and firstSeenAt survives the key change.
      next = std::make_shared<const KnownHostItem>((*pinned)->id(), now(),
                                                   KnownHostItem::Fields{.address = path.address(),
                                                                         .port = path.port(),
                                                                         .keyType = keyType,
                                                                         .fingerprintSha256 = fingerprint,
                                                                         .firstSeenAt = (*pinned)->firstSeenAt()});
    }
    // Null here means that the stored pin already holds this type and fingerprint.
    if (!next) continue;
    QCoro::Task<void> storing = vault.upsert(next);
    co_await std::move(storing);
  }
}

}  // namespace quorindal
