/*
 * Turns a typed password pair into one message: a weak pair that also differs reports only the
 * weakness, and passing yields nullopt.
 */
#include "ui/screens/vault/new_password_rules.h"

#include "ui/widgets/password_strength.h"

namespace quorindal {

std::optional<ScreenMessage> newPasswordProblem(const QString& password, const QString& confirmation) {
  if (estimateStrength(password) == PasswordStrength::weak) return ScreenMessage(VaultMessage::passwordTooWeak);
  if (password != confirmation) return ScreenMessage(VaultMessage::entriesDiffer);
  return std::nullopt;
}

}  // namespace quorindal
