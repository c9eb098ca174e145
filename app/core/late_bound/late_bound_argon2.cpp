// The libargon2 functions the App library calls, bound on first use (late_bound_library.h).

#include "core/late_bound/late_bound_library.h"

#include <argon2.h>

#define BOUND_ARGON2(result, name, parameters, arguments) \
  QUORINDAL_LATE_BOUND(::quorindal::lateBoundArgon2, result, name, parameters, arguments)

// clang-format off
BOUND_ARGON2(int, argon2_ctx, (argon2_context *a0, argon2_type a1), (a0, a1))
BOUND_ARGON2(const char *, argon2_error_message, (int a0), (a0))
// clang-format on
