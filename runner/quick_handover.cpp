#include "runner/quick_handover.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace quorindal {

namespace {

// What the program's own single instance sends for a launch without files.
constexpr char kShowYourself[] = "{\"files\":[]}\n";

// A directory of this user that nobody else may enter; `exactMode` also wants 0700 itself (the
// runtime folder, as Qt wants it). Nothing is made or changed here: the program does that.
bool ownedFolder(const std::string& path, uid_t owner, bool exactMode) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != owner) return false;
  return exactMode ? (info.st_mode & 07777) == 0700 : (info.st_mode & 0077) == 0;
}

long long nowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on `fd` until `deadline`; false at the deadline or on an error.
bool waitFor(int fd, short events, long long deadline) {
  while (true) {
    const long long left = deadline - nowMs();
    if (left <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, int(left));
    if (ready > 0) return (entry.revents & events) != 0 || (entry.revents & POLLHUP) != 0;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::string quickHandoverSocket(const std::string& runtimeFolder) {
  if (runtimeFolder.empty() || runtimeFolder.front() != '/') return {};
  const std::string folder = runtimeFolder + "/quorindal";
  if (!ownedFolder(runtimeFolder, ::geteuid(), true) || !ownedFolder(folder, ::getuid(), false)) return {};
  std::string socket = folder + "/instance.sock";
  if (socket.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
  return socket;
}

QuickHandover handOverWithoutFiles(const std::string& runtimeFolder, std::chrono::milliseconds limit) {
  const std::string path = quickHandoverSocket(runtimeFolder);
  if (path.empty()) return QuickHandover::notTried;
  const long long deadline = nowMs() + limit.count();

  Fd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return QuickHandover::notTried;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // No instance listening (no socket, one left by a crash, a full backlog): the program decides.
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return QuickHandover::notTried;
  }

  const char* rest = kShowYourself;
  size_t left = sizeof kShowYourself - 1;
  while (left > 0) {
    if (!waitFor(socket.get(), POLLOUT, deadline)) return QuickHandover::failed;
    const ssize_t written = ::send(socket.get(), rest, left, MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return QuickHandover::failed;
    }
    rest += written;
    left -= size_t(written);
  }

  std::string answer;
  while (answer.find('\n') == std::string::npos && answer.size() < 64) {
    if (!waitFor(socket.get(), POLLIN, deadline)) return QuickHandover::failed;
    char buffer[64];
    const ssize_t got = ::recv(socket.get(), buffer, sizeof buffer, 0);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return QuickHandover::failed;
    }
    answer.append(buffer, size_t(got));
  }
  return answer.rfind("ok", 0) == 0 ? QuickHandover::handedOver : QuickHandover::failed;
}

}  // namespace quorindal
