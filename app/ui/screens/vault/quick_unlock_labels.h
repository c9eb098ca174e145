#pragma once

// The words of quick unlock, shared by the onboarding, the unlock view and the mode control.

#include "core/quick_unlock_kind.h"
#include "vault/quick_unlock_info.h"
#include "vault/vault_enums.h"

#include <QString>

#include <optional>

class QWidget;

namespace quorindal {

// The mode's name: "Password", "Automatic", or the authenticator's name for its kind.
QString quickUnlockModeLabel(const QWidget* widget, QuickUnlockMode mode, QuickUnlockKind kind);
QString quickUnlockModeBody(const QWidget* widget, QuickUnlockMode mode);
// The unlock view's authenticator button.
QString unlockWithLabel(const QWidget* widget, QuickUnlockKind kind);
// The onboarding's button that turns `mode` on.
QString enableModeLabel(const QWidget* widget, QuickUnlockMode mode, QuickUnlockKind kind);
// Why a mode cannot be chosen on this device, once the information is known.
std::optional<QString> quickUnlockUnavailableReason(const QWidget* widget, const std::optional<QuickUnlockInfo>& info);
std::optional<QString> quickUnlockAutomaticUnavailableReason(const QWidget* widget,
                                                             const std::optional<QuickUnlockInfo>& info);

}  // namespace quorindal
