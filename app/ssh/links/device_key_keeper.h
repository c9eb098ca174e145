#pragma once

#include "vault/ssh_key_item.h"

namespace quorindal {

// This device's own SSH key, with which it logs in to the user's other computers.
class DeviceKeyKeeper {
 public:
  virtual ~DeviceKeyKeeper() = default;
  // Null while the vault is not unlocked or before the key exists.
  virtual SshKeyItemPtr current() const = 0;
};

}  // namespace quorindal
