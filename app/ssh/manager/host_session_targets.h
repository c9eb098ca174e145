#pragma once

// How a vault host becomes what an SSH session connects to, and with what it logs in. Read
// afresh each time: credentials at every connection attempt, so edits in the vault apply to the
// next attempt.

#include "ssh/links/device_key_keeper.h"
#include "ssh/manager/one_shot_connection.h"
#include "ssh/manager/session_target.h"
#include "ssh/transport/ssh_credentials.h"
#include "vault/host_item.h"
#include "vault/local_vault.h"

#include <optional>

namespace quorindal {

class HostSessionSpecs {
 public:
  // `deviceKeys` may be null: no device key is offered then. Both must outlive this object.
  HostSessionSpecs(LocalVault& vault, const DeviceKeyKeeper* deviceKeys) : vault_(vault), deviceKeys_(deviceKeys) {}

  // The host's own user name when set, else its identity's (even an empty one), else none.
  std::optional<QString> usernameOf(const HostItem& host) const;
  // Throws VaultException "corrupted" "host has no username".
  SessionSpec specOf(const HostItem& host) const;
  // One of the user's own computers: in the "my devices" group, or named by a device presence.
  bool isDeviceHost(const HostItem& host) const;
  // The password and keys to log in with; this device's key first on the user's own computers.
  // Throws VaultException "locked" while the vault is locked, and "host_removed" "host removed"
  // once the host is gone from an unlocked vault, so a session whose host was deleted ends
  // instead of waiting for an unlock that changes nothing.
  SshCredentials credentialsOf(const QString& hostId) const;

  // Where a connection without a terminal goes: the via path, else the last path, else the
  // first access path.
  static OneShotTarget oneShotTargetOf(const SessionSpec& spec);

 private:
  LocalVault& vault_;
  const DeviceKeyKeeper* deviceKeys_;
};

}  // namespace quorindal
