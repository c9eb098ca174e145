#pragma once

#include "core/coded_exception.h"

namespace quorindal {

// A failure of the account server or of an account operation: a short snake_case code
// ("network", "token_expired", "invalid_credentials", the server's own codes …) and an optional
// detail. Never carries a token or key.
class AccountException : public CodedException {
 public:
  using CodedException::CodedException;
  QString toString() const { return QStringLiteral("AccountException(") + code() + QStringLiteral(")"); }
};

}  // namespace quorindal
