// Preloaded into the program by its test. The C library's getenv reads the variables' array
// without a lock, and a setenv that adds a variable may move that array and free the old one:
// this library writes each change of the environment made while another thread runs to the file
// that QUORINDAL_TEST_ENV_CHANGES names. It also holds the process's first thread back a moment
// before it runs, so that a change made before that thread is joined is seen every time, not
// only when the thread happens to be slow.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

int threadsRunning() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(tasks);
  return count;
}

// Before the change, while the variable naming the file can still be read safely.
void noteChange(const char* call, const char* name) {
  const char* file = std::getenv("QUORINDAL_TEST_ENV_CHANGES");
  if (!file) return;
  const int threads = threadsRunning();
  if (threads <= 1) return;
  const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // putenv's argument is "NAME=value": only the name is written.
  const size_t length = std::strcspn(name, "=");
  ::dprintf(fd, "%s %.*s while %d threads ran\n", call, static_cast<int>(length), name, threads);
  ::close(fd);
}

template <typename Function>
Function next(const char* symbol) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}

struct HeldStart {
  void* (*routine)(void*);
  void* argument;
};

void* startHeldBack(void* held) {
  const HeldStart start = *static_cast<HeldStart*>(held);
  delete static_cast<HeldStart*>(held);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return start.routine(start.argument);
}

std::atomic<bool> firstThreadMade{false};

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite) {
  static const auto real = next<int (*)(const char*, const char*, int)>("setenv");
  noteChange("setenv", name);
  return real(name, value, overwrite);
}

int unsetenv(const char* name) {
  static const auto real = next<int (*)(const char*)>("unsetenv");
  noteChange("unsetenv", name);
  return real(name);
}

int putenv(char* string) {
  static const auto real = next<int (*)(char*)>("putenv");
  noteChange("putenv", string);
  return real(string);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*), void* argument) {
  static const auto real = next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  if (firstThreadMade.exchange(true)) return real(thread, attributes, routine, argument);
  auto* held = new HeldStart{routine, argument};
  const int status = real(thread, attributes, startHeldBack, held);
  if (status != 0) delete held;
  return status;
}

}  // extern "C"
