#include "ui/app/root_screen.h"

namespace quorindal {

RootScreen chooseRootScreen(const RootInputs& inputs) {
  if (inputs.onboardingActive) return RootScreen::onboarding;
  if (inputs.vault == VaultStatus::uninitialized) {
    if (inputs.vaultDamaged) return RootScreen::damagedVault;
    if (!inputs.welcome) return RootScreen::welcome;
    // Signing in brings the account's vault; the other choices make one here.
    return *inputs.welcome == WelcomeChoice::signIn ? RootScreen::welcomeSignIn : RootScreen::onboarding;
  }
  if ((inputs.vault == VaultStatus::locked || inputs.vault == VaultStatus::unlocking) && !inputs.sessionsOpen) {
    return RootScreen::unlock;
  }
  return RootScreen::shell;
}

}  // namespace quorindal
