#pragma once

#include "vault/ssh_key_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorindal {

// What one connection may authenticate with. The password also answers keyboard-interactive
// prompts; keys are offered in their order.
struct SshCredentials {
  std::optional<QString> password;
  QList<SshKeyItemPtr> keys;

  // Never shows a secret.
  QString toString() const;
};

}  // namespace quorindal
