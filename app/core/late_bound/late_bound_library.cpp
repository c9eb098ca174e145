#include "core/late_bound/late_bound_library.h"

#include "core/late_bound/late_bound_libraries.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>

namespace quorindal {

LateBoundLibrary lateBoundSsh{"libssh.so.4"};
LateBoundLibrary lateBoundCrypto{"libcrypto.so.3"};
LateBoundLibrary lateBoundSodium{"libsodium.so.23"};
LateBoundLibrary lateBoundArgon2{"libargon2.so.1"};
LateBoundLibrary lateBoundQrencode{"libqrencode.so.4"};
LateBoundLibrary lateBoundPam{"libpam.so.0"};

namespace {

[[noreturn]] void cannotBind(const char* what) {
  std::fprintf(stderr, "quorindal: cannot load %s: %s\n", what, ::dlerror());
  std::abort();
}

void* handleOf(LateBoundLibrary& library) {
  void* handle = library.handle.load(std::memory_order_acquire);
  if (handle) return handle;
  // The loader opens a library once and counts the rest: two threads racing here get the same.
  handle = ::dlopen(library.file, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) cannotBind(library.file);
  library.handle.store(handle, std::memory_order_release);
  return handle;
}

}  // namespace

void* lateBoundFunction(LateBoundLibrary& library, const char* name, std::atomic<void*>& slot) {
  void* function = ::dlsym(handleOf(library), name);
  if (!function) cannotBind(name);
  slot.store(function, std::memory_order_release);
  return function;
}

void loadLateBoundLibrariesMeanwhile() {
  static std::once_flag started;
  std::call_once(started, [] {
    // Nobody waits for it: a call that comes first opens the library itself, and the loader
    // serializes the two.
    std::thread([] {
      ::pthread_setname_np(::pthread_self(), "quorindal-load");
      handleOf(lateBoundSodium);  // the vault's records, right after the unlock
      handleOf(lateBoundCrypto);
      handleOf(lateBoundSsh);
    }).detach();
  });
}

}  // namespace quorindal
