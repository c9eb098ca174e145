#pragma once

// Who may log in to this computer through its own SSH server: one restricted authorized_keys
// line per device of the account (device mode), or one for a vault key the user chose (key
// mode). Every read and write of authorized_keys goes through the share adapter; nothing here
// is stored, each step decides from what the file holds at that moment.

#include "core/notifier.h"
#include "ssh/links/device_key_keeper.h"
#include "ssh/links/local_share_access.h"
#include "vault/host_item.h"
#include "vault/ssh_key_item.h"
#include "vault/vault_repository.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorindal {

class ComputerAuthorization {
 public:
  struct Services {
    LocalShareAccess* share = nullptr;
    VaultRepository* vault = nullptr;
    DeviceKeyKeeper* deviceKeys = nullptr;
    const Notifier<bool>* accountSignedIn = nullptr;
    // The ids of the account's devices; may throw.
    std::function<QCoro::Task<QStringList>()> listActiveDevices;
    std::function<QString()> deviceName;
    // The id of this computer's published host.
    std::function<QString()> localHostId;
    QString productLabel = QStringLiteral("Quorindal");
  };

  // How this computer is shared, as authorized_keys says now.
  struct Share {
    bool deviceMode = false;
    std::optional<QString> keyId;
    bool shared = false;
    bool operator==(const Share&) const = default;
  };

  static const QString kOptions;  // the restrictions of every line written here

  explicit ComputerAuthorization(Services services);

  // "<type> <blob>" of a single-line OpenSSH public key, none for anything else.
  static std::optional<QString> safePrefix(const QString& publicKey);
  // "@quorindal <host name>": the comment of a chosen key's line.
  QString authorizedComment() const;

  // The key named after this computer by earlier versions; null unless the vault is unlocked.
  SshKeyItemPtr legacyKey() const;
  // The stored keys the host names: its own, then its identity's.
  QList<SshKeyItemPtr> keysOf(const HostItem& host) const;

  QCoro::Task<Share> shareOf(const HostItem* host);
  QCoro::Task<std::optional<QSet<QString>>> readActiveDevices();
  // This device's line, then the lines of the account's devices. VaultException "locked"
  // when this device has no key.
  QCoro::Task<void> authorizeDevices();
  // Makes the device lines follow `deviceIds`; does nothing unless this device is among them.
  QCoro::Task<void> reconcile(QSet<QString> deviceIds);
  // Adds the chosen key's line; InvalidArgumentError "not an authorized_keys line" (nothing
  // written) for a key text that is not one public key line.
  QCoro::Task<void> authorizeKey(SshKeyItemPtr key);
  // Drops the device lines, and the lines this system wrote for the host's keys or the legacy
  // key; a line the user wrote for the same key stays.
  QCoro::Task<void> revoke(const HostItem* host);

  // The line `key` would get, or this device's own line without a key.
  QString linePreview(const SshKeyItemPtr& key) const;

  const std::optional<QSet<QString>>& lastActiveDevices() const { return lastActiveDevices_; }

 private:
  bool vaultUnlocked() const;
  std::optional<QString> legacyPrefix() const;
  // The device line, or none when the key is no public key or the id would not read back.
  static std::optional<QString> deviceLine(const QString& publicKey, const QString& deviceName,
                                           const QString& deviceId);

  Services s_;
  std::optional<QSet<QString>> lastActiveDevices_;
};

}  // namespace quorindal
