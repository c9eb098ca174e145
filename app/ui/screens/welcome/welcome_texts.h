#pragma once

#include "ui/screens/vault/vault_texts.h"

namespace quorindal::welcome_texts {

extern const Text tagline;
extern const Text localTitle;
extern const Text localBody;

}  // namespace quorindal::welcome_texts
