#pragma once

// What the application root shows: the first-run screens while no vault exists, the unlock
// screen while the vault is locked and no terminal is open, otherwise the shell. A vault file
// that could not be read comes first, with its way forward, so nothing is made over it.

#include "ui/app/gate_states.h"
#include "vault/vault_status.h"

#include <optional>

namespace quorindal {

enum class RootScreen { damagedVault, welcome, welcomeSignIn, onboarding, unlock, shell };

struct RootInputs {
  VaultStatus vault = VaultStatus::uninitialized;
  bool vaultDamaged = false;
  bool sessionsOpen = false;
  bool onboardingActive = false;
  std::optional<WelcomeChoice> welcome;
};

RootScreen chooseRootScreen(const RootInputs& inputs);

}  // namespace quorindal
