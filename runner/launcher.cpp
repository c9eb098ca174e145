// The quorindal program's entry. A launch without arguments while Quorindal runs (the menu or dock
// entry clicked again) is handed over with the C library alone, without loading the program's
// libraries; every other launch loads the program (libquorindal-program.so) and runs it.

#include "runner/quick_handover.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

int main(int argc, char** argv) {
  if (argc == 1) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && quorindal::handOverWithoutFiles(runtime) == quorindal::QuickHandover::handedOver) return 0;
  }
  // Found through this program's own search path: beside it in the build, in ../lib installed.
  void* program = ::dlopen("libquorindal-program.so", RTLD_LAZY | RTLD_LOCAL);
  if (!program) {
    std::fprintf(stderr, "quorindal: cannot load the program: %s\n", ::dlerror());
    return 1;
  }
  using ProgramMain = int (*)(int, char**);
  auto* entry = reinterpret_cast<ProgramMain>(::dlsym(program, "quorindalProgramMain"));
  if (!entry) {
    std::fprintf(stderr, "quorindal: the program has no entry: %s\n", ::dlerror());
    return 1;
  }
  return entry(argc, argv);
}
