/*
 * Defines write, fsync, fdatasync and rename for the whole test program and decides per call
 * whether to fail or to forward. A FailingWrites object publishes one Fault through the atomic
 * pointer `armed`; the replaced functions, on whatever thread, read it, compare step and path, and
 * count each failure they cause. With no fault armed they go straight on to libc.
 */
#include "support/failing_writes.h"

#include <QByteArray>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace quorindal::test {
namespace {

// `folder` and `step` do not change once the fault is published; `failures` is atomic because
// several threads may hit the fault together.
struct Fault {
  QByteArray folder;  // canonical, with a trailing slash
  FailingWrites::Step step;
  std::atomic<int> failures{0};
};

std::atomic<Fault*> armed{nullptr};

// RTLD_NEXT searches the objects after this one, so it finds libc's function and not the
// replacement here, which would call itself without end.
template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The folder's trailing slash keeps siblings out: "/tmp/a/" is a prefix of "/tmp/a/x" but not of
// "/tmp/ab/x".
bool below(const Fault& fault, const char* path) {
  return path && std::strncmp(path, fault.folder.constData(), size_t(fault.folder.size())) == 0;
}

// Whether the call on `fd` (or on `path`) is one the armed fault makes fail.
bool failsOn(FailingWrites::Step step, int fd) {
  Fault* fault = armed.load();
  if (!fault || fault->step != step) return false;
  // A descriptor carries no path, so it is read from the link under /proc. Pipes and sockets give
  // names such as "pipe:[123]", which cannot start with the folder's path.
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  // readlink adds no terminator; the spare byte leaves room for the one set below.
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  if (!below(*fault, target)) return false;
  ++fault->failures;
  return true;
}

// One end below the folder is enough, so moving a file in or out fails as well as renaming within
// it.
bool failsOn(FailingWrites::Step step, const char* from, const char* to) {
  Fault* fault = armed.load();
  if (!fault || fault->step != step || (!below(*fault, from) && !below(*fault, to))) return false;
  ++fault->failures;
  return true;
}

}  // namespace

FailingWrites::FailingWrites(const QString& folder, Step step) {
  // The links under /proc show resolved paths, so a folder reached through a symbolic link must be
  // resolved too or nothing would match. A folder that does not exist gives an empty path.
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) throw std::invalid_argument("FailingWrites: no such folder");
  auto* fault = new Fault{(canonical + QLatin1Char('/')).toLocal8Bit(), step};
  Fault* none = nullptr;
  // The exchange succeeds only from null, so of two objects made at once one is armed and the
  // other throws after freeing its own fault.
  if (!armed.compare_exchange_strong(none, fault)) {
    delete fault;
    throw std::logic_error("FailingWrites: one at a time");
  }
}

FailingWrites::~FailingWrites() {
  // Freed only when the next one goes: a call on another thread may still be reading it.
  static std::unique_ptr<Fault> retired;
  retired.reset(armed.exchange(nullptr));
}

int FailingWrites::failures() const {
  const Fault* fault = armed.load();
  return fault ? fault->failures.load() : 0;
}

}  // namespace quorindal::test

using quorindal::test::FailingWrites;

extern "C" {

ssize_t write(int fd, const void* buffer, size_t count) {
  static const auto next = quorindal::test::real<ssize_t (*)(int, const void*, size_t)>("write");
  // The real write is not called, so no byte of the buffer reaches the file.
  if (quorindal::test::failsOn(FailingWrites::Step::write, fd)) {
    errno = ENOSPC;
    return -1;
  }
  return next(fd, buffer, count);
}

int fsync(int fd) {
  static const auto next = quorindal::test::real<int (*)(int)>("fsync");
  if (quorindal::test::failsOn(FailingWrites::Step::sync, fd)) {
    errno = EIO;
    return -1;
  }
  return next(fd);
}

int fdatasync(int fd) {
  static const auto next = quorindal::test::real<int (*)(int)>("fdatasync");
  // Shares Step::sync with fsync, since a caller may use either to flush its data.
  if (quorindal::test::failsOn(FailingWrites::Step::sync, fd)) {
    errno = EIO;
    return -1;
  }
  return next(fd);
}

int rename(const char* from, const char* to) {
  static const auto next = quorindal::test::real<int (*)(const char*, const char*)>("rename");
  if (quorindal::test::failsOn(FailingWrites::Step::rename, from, to)) {
    errno = EIO;
    return -1;
  }
  return next(from, to);
}

}  // extern "C"
