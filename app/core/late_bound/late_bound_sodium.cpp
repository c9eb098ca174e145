// The libsodium functions the App library calls, bound on first use (late_bound_library.h). One
// line each: the result, the name, the parameters as sodium's headers declare them, the arguments.

#include "core/late_bound/late_bound_library.h"

#include <sodium.h>

#define BOUND_SODIUM(result, name, parameters, arguments) \
  QUORINDAL_LATE_BOUND(::quorindal::lateBoundSodium, result, name, parameters, arguments)

// clang-format off
BOUND_SODIUM(int, crypto_aead_xchacha20poly1305_ietf_decrypt, (unsigned char *a0, unsigned long long *a1, unsigned char *a2, const unsigned char *a3, unsigned long long a4, const unsigned char *a5, unsigned long long a6, const unsigned char *a7, const unsigned char *a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8))
BOUND_SODIUM(int, crypto_aead_xchacha20poly1305_ietf_encrypt, (unsigned char *a0, unsigned long long *a1, const unsigned char *a2, unsigned long long a3, const unsigned char *a4, unsigned long long a5, const unsigned char *a6, const unsigned char *a7, const unsigned char *a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8))
BOUND_SODIUM(int, crypto_sign_keypair, (unsigned char *a0, unsigned char *a1), (a0, a1))
BOUND_SODIUM(int, crypto_sign_seed_keypair, (unsigned char *a0, unsigned char *a1, const unsigned char *a2), (a0, a1, a2))
BOUND_SODIUM(void, randombytes_buf, (void *const a0, const size_t a1), (a0, a1))
BOUND_SODIUM(int, sodium_init, (void), ())
BOUND_SODIUM(int, sodium_memcmp, (const void *const a0, const void *const a1, size_t a2), (a0, a1, a2))
BOUND_SODIUM(void, sodium_memzero, (void *const a0, const size_t a1), (a0, a1))
// clang-format on
