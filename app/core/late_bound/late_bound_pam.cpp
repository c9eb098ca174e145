// The PAM functions the password check calls, bound on first use (late_bound_library.h). Built
// only where PAM's headers are.

#include "core/late_bound/late_bound_library.h"

#include <security/pam_appl.h>

#define BOUND_PAM(result, name, parameters, arguments) \
  QUORINDAL_LATE_BOUND(::quorindal::lateBoundPam, result, name, parameters, arguments)

// clang-format off
BOUND_PAM(int, pam_acct_mgmt, (pam_handle_t *a0, int a1), (a0, a1))
BOUND_PAM(int, pam_authenticate, (pam_handle_t *a0, int a1), (a0, a1))
BOUND_PAM(int, pam_end, (pam_handle_t *a0, int a1), (a0, a1))
BOUND_PAM(int, pam_start_confdir, (const char *a0, const char *a1, const struct pam_conv *a2, const char *a3, pam_handle_t **a4), (a0, a1, a2, a3, a4))
BOUND_PAM(const char *, pam_strerror, (pam_handle_t *a0, int a1), (a0, a1))
// clang-format on
