#pragma once

// Small states of the root view: whether the user locked the vault, whether vault onboarding is
// in charge, and what the welcome screen chose.

#include "core/notifier.h"
#include "vault/vault_status.h"

#include <optional>

namespace quorindal {

enum class WelcomeChoice { local, createAccount, signIn };

using OnboardingGate = Notifier<bool>;
using WelcomeGate = Notifier<std::optional<WelcomeChoice>>;

// True from a lock the user asked for until the next unlock, by any means: the unlock screen
// does not start the automatic quick unlock meanwhile.
class LockedByUser : public Notifier<bool> {
 public:
  explicit LockedByUser(const Notifier<VaultStatus>& vaultStatus) : Notifier<bool>(false) {
    QObject::connect(&vaultStatus, &NotifierSignals::changed, this, [this, &vaultStatus] {
      if (vaultStatus.value() == VaultStatus::unlocked) set(false);
    });
  }
  void mark() { set(true); }
};

}  // namespace quorindal
