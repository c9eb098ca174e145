// The quorindal program's entry. A launch without arguments while Quorindal runs (the menu or dock
// entry clicked again) is handed over with the C library alone, without loading the program's
// libraries; every other launch loads the program (libquorindal-program.so) and runs it.

#include "runner/quick_handover.h"
#include "web/web_engine_environment.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <dlfcn.h>
#include <pthread.h>

namespace {

// Fontconfig's first set-up (its configuration under /etc/fonts, read and parsed, and its caches)
// costs about as much as the loader's work on the program's libraries, and the first screen needs
// it before its first text: it runs on a thread of its own meanwhile. Qt's font database uses the
// same library object (the loader finds it loaded by its name) and finds the configuration made.
void* setUpFontconfig(void*) {
  void* fontconfig = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!fontconfig) return nullptr;
  using Init = int (*)();
  if (auto* init = reinterpret_cast<Init>(::dlsym(fontconfig, "FcInit"))) init();
  return nullptr;
}

pthread_t fontconfigSetUp;
bool fontconfigSetUpRunning = false;

// The program calls this before anything measures or draws text: a configuration asked for
// while the thread still builds one would be built twice.
void awaitFontconfigSetUp() {
  if (!fontconfigSetUpRunning) return;
  fontconfigSetUpRunning = false;
  ::pthread_join(fontconfigSetUp, nullptr);
}

// The loader looks each symbol a library needs up along the scope of the dlopen that loaded it:
// for the program, every library it needs, breadth first, ours and their dependencies ahead of
// Qt's. Opened first, each of these is relocated against its own dependencies alone, and the
// program finds them loaded: a sixth of the loader's instructions at the start. A name this
// system lacks is passed over, as it changes only the order of the look-ups.
constexpr const char* kOpenedBeforeTheProgram[] = {"libQt6DBus.so.6", "libQt6Network.so.6", "libQt6Widgets.so.6"};

}  // namespace

int main(int argc, char** argv) {
  // The start's trace counts its steps from here (runner/first_frame_trace.h).
  if (std::getenv("QUORINDAL_TRACE_START")) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = now.tv_sec * 1000000000LL + now.tv_nsec;
    ::setenv("QUORINDAL_TRACE_LAUNCHED_NS", std::to_string(ns).c_str(), 1);
  }
  if (argc == 1) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && quorindal::handOverWithoutFiles(runtime) == quorindal::QuickHandover::handedOver) return 0;
  }
  // The program's own changes to its environment, before the first thread: fontconfig's set-up
  // reads it.
  quorindal::prepareWebEngine();
  fontconfigSetUpRunning = ::pthread_create(&fontconfigSetUp, nullptr, setUpFontconfig, nullptr) == 0;
  for (const char* library : kOpenedBeforeTheProgram) ::dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  // Found through this program's own search path: beside it in the build, in ../lib installed.
  void* program = ::dlopen("libquorindal-program.so", RTLD_LAZY | RTLD_LOCAL);
  if (!program) {
    std::fprintf(stderr, "quorindal: cannot load the program: %s\n", ::dlerror());
    return 1;
  }
  using ProgramMain = int (*)(int, char**, void (*)());
  auto* entry = reinterpret_cast<ProgramMain>(::dlsym(program, "quorindalProgramMain"));
  if (!entry) {
    std::fprintf(stderr, "quorindal: the program has no entry: %s\n", ::dlerror());
    return 1;
  }
  const int status = entry(argc, argv, awaitFontconfigSetUp);
  // A launch the program handed over ends before it needed text.
  awaitFontconfigSetUp();
  return status;
}
