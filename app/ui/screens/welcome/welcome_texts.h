#pragma once

#include "ui/screens/vault/vault_texts.h"

namespace quorindal::welcome_texts {

extern const VaultText tagline;
extern const VaultText localTitle;
extern const VaultText localBody;

}  // namespace quorindal::welcome_texts
