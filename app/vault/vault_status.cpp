#include "vault/vault_status.h"

namespace quorindal {

QString toString(VaultStatus status) {
  switch (status) {
    case VaultStatus::uninitialized:
      return QStringLiteral("uninitialized");
    case VaultStatus::locked:
      return QStringLiteral("locked");
    case VaultStatus::unlocking:
      return QStringLiteral("unlocking");
    case VaultStatus::unlocked:
      return QStringLiteral("unlocked");
  }
  return {};
}

}  // namespace quorindal
