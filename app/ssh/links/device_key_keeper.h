#pragma once

#include "vault/ssh_key_item.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace quorindal {

// This device's own SSH key, with which it logs in to the user's other computers.
class DeviceKeyKeeper {
 public:
  virtual ~DeviceKeyKeeper() = default;
  // Null while the vault is not unlocked or before the key exists.
  virtual SshKeyItemPtr current() const = 0;
  // This device's account id; none when it has none (signed out before ever signing in).
  virtual std::optional<QString> deviceId() const = 0;
  // Makes the key and publishes it when missing; null when that is not possible now (no
  // device id, vault not unlocked). Concurrent calls share one run.
  virtual QCoro::Task<SshKeyItemPtr> ensure() = 0;
};

}  // namespace quorindal
