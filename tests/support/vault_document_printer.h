#pragma once

#include "vault/vault_document.h"

#include <ostream>

namespace quorindal {
// Failure messages show the document as its file text.
inline void PrintTo(const VaultDocument& document, std::ostream* out) { *out << document.toJson().dump(); }
}  // namespace quorindal
