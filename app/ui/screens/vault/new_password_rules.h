#pragma once

#include "ui/screens/vault/vault_message.h"

#include <QString>

#include <optional>

namespace quorindal {

// Why a new master password or export passphrase is refused: too weak (checked first), or a
// confirmation that differs. None when it may be used.
std::optional<ScreenMessage> newPasswordProblem(const QString& password, const QString& confirmation);

}  // namespace quorindal
