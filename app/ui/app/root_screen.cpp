#include "ui/app/root_screen.h"

namespace quorindal {

RootScreen chooseRootScreen(const RootInputs& inputs) {
  if (inputs.onboardingActive) return RootScreen::onboarding;
  if (inputs.vault == VaultStatus::uninitialized) {
    if (inputs.vaultDamaged) return RootScreen::damagedVault;
    // Only the local vault is offered on the welcome screen: any choice leads to its onboarding.
    return inputs.welcome ? RootScreen::onboarding : RootScreen::welcome;
  }
  if ((inputs.vault == VaultStatus::locked || inputs.vault == VaultStatus::unlocking) && !inputs.sessionsOpen) {
    return RootScreen::unlock;
  }
  return RootScreen::shell;
}

}  // namespace quorindal
