#pragma once

// libssh and OpenSSL's libcrypto cost the loader 2 to 3 ms (4.6 million instructions) at every
// start, libsodium, libargon2, libqrencode and PAM six more files to map and relocate, and nothing
// before the unlock needs them. The App library is not linked to them: it calls the functions it
// uses through forwarders of its own (late_bound_<library>.cpp) that open the library on the
// first call of any of them and look each function up once. Each forwarder is declared by the
// library's own header, so the compiler checks its signature; a function used without a
// forwarder fails the App library's link. The forwarders are hidden inside the App library: a
// program or library that links the real one (a test, the database clients) keeps calling it
// directly.

#include <atomic>

namespace quorindal {

struct LateBoundLibrary {
  const char* file;
  std::atomic<void*> handle{nullptr};
};

extern LateBoundLibrary lateBoundSsh;
extern LateBoundLibrary lateBoundCrypto;
extern LateBoundLibrary lateBoundSodium;
extern LateBoundLibrary lateBoundArgon2;
extern LateBoundLibrary lateBoundQrencode;
extern LateBoundLibrary lateBoundPam;

// The address of `name` in `library`, which is opened first if need be; kept in `slot`. A library
// or function that cannot be found ends the program with the loader's reason, as a missing
// library did at the start when it was linked.
void* lateBoundFunction(LateBoundLibrary& library, const char* name, std::atomic<void*>& slot);

}  // namespace quorindal

#define QUORINDAL_LATE_BOUND(library, result, name, parameters, arguments)          \
  extern "C" result name parameters {                                               \
    static std::atomic<void*> slot;                                                 \
    void* function = slot.load(std::memory_order_acquire);                          \
    if (!function) function = ::quorindal::lateBoundFunction(library, #name, slot); \
    return reinterpret_cast<decltype(&name)>(function) arguments;                   \
  }
