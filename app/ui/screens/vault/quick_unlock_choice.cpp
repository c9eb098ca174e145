/*
 * Decides from an optional device report alone, holding no state; an empty report offers no
 * onboarding step and no unlock button, yet still yields the automatic mode as option and
 * recommendation.
 */
#include "ui/screens/vault/quick_unlock_choice.h"

namespace quorindal {

bool offersQuickUnlock(const std::optional<QuickUnlockInfo>& info) {
  return info && info->mode() == QuickUnlockMode::off && (info->available() || info->automaticAvailable());
}

QList<QuickUnlockMode> quickUnlockOptions(const std::optional<QuickUnlockInfo>& info) {
  QList<QuickUnlockMode> options;
  if (info && info->available()) options << QuickUnlockMode::authenticator;
  if (!info || info->automaticAvailable()) options << QuickUnlockMode::automatic;
  return options;
}

QuickUnlockMode recommendedQuickUnlockMode(const std::optional<QuickUnlockInfo>& info) {
  return info && info->available() ? QuickUnlockMode::authenticator : QuickUnlockMode::automatic;
}

ScreenMessage quickUnlockRefusal(QuickUnlockMode mode) {
  return mode == QuickUnlockMode::automatic ? VaultMessage::keychainUnavailable : VaultMessage::authenticationCancelled;
}

QuickUnlockButton quickUnlockButton(const std::optional<QuickUnlockInfo>& info) {
  if (!info) return QuickUnlockButton::none;
  // Any mode but off leads here when an authenticator exists, so automatic mode also shows the
  // authenticator button; its own button needs available() false and automaticAvailable() true.
  if (info->mode() != QuickUnlockMode::off && info->available()) return QuickUnlockButton::authenticator;
  if (info->mode() == QuickUnlockMode::automatic && info->automaticAvailable()) return QuickUnlockButton::automatic;
  return QuickUnlockButton::none;
}

}  // namespace quorindal
