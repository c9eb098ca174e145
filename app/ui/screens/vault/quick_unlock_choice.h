#pragma once

// The quick-unlock choices a device offers, shared by the onboarding, the unlock view and the
// mode control: which modes can be picked, which one to recommend, and why one cannot.

#include "ui/screens/vault/vault_message.h"
#include "vault/quick_unlock_info.h"

#include <QList>

#include <optional>

namespace quorindal {

// The onboarding offers quick unlock while it is off and the device can do it some way.
bool offersQuickUnlock(const std::optional<QuickUnlockInfo>& info);
// The onboarding's options, in order: the authenticator when there is one, the automatic
// opening when the keychain answers (or before the information is known).
QList<QuickUnlockMode> quickUnlockOptions(const std::optional<QuickUnlockInfo>& info);
QuickUnlockMode recommendedQuickUnlockMode(const std::optional<QuickUnlockInfo>& info);
// Why picking `mode` did not take: the keychain (automatic) or the authenticator.
ScreenMessage quickUnlockRefusal(QuickUnlockMode mode);

// The unlock view's quick button: the authenticator when its mode is on and it exists, else the
// automatic opening when that is the mode and it works, else none.
enum class QuickUnlockButton { none, authenticator, automatic };
QuickUnlockButton quickUnlockButton(const std::optional<QuickUnlockInfo>& info);

}  // namespace quorindal
