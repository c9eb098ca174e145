#include "ssh/transport/ssh_io_thread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace quorindal {
namespace {

// Everything the thread waits for wakes it, so the idle wait only bounds what a missed
// signal could cost.
constexpr int kIdleWaitMs = 1000;

void initLibssh() {
  static std::once_flag once;
  std::call_once(once, [] { ssh_init(); });
}

}  // namespace

SshIoThread::SshIoThread() {
  initLibssh();
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) throw std::runtime_error("no eventfd for the SSH thread");
  event_ = ssh_event_new();
  if (!event_) {
    ::close(wakeFd_);
    throw std::runtime_error("no poll event for the SSH thread");
  }
  thread_ = std::thread([this] { loop(); });
}

SshIoThread::~SshIoThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  const uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  if (thread_.joinable()) thread_.join();
  ssh_event_free(event_);
  ::close(wakeFd_);
}

void SshIoThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake();
}

void SshIoThread::wake() {
  woken_.store(true);
  const uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
}

int SshIoThread::addPoller(Poller poller) {
  const int id = nextPollerId_++;
  pollers_.emplace(id, std::move(poller));
  return id;
}

void SshIoThread::removePoller(int id) { pollers_.erase(id); }

void SshIoThread::loop() {
  pthread_setname_np(pthread_self(), "quorindal-ssh");
  while (true) {
    woken_.store(false);
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
      stopping = stopping_;
    }
    for (auto& job : jobs) job();
    if (stopping && jobs.empty()) break;

    bool moved = !jobs.empty();
    std::vector<pollfd> waitOn{{wakeFd_, POLLIN, 0}};
    // A poller may remove itself or others, so walk over a copy of the ids.
    std::vector<int> ids;
    for (const auto& [id, poller] : pollers_) ids.push_back(id);
    for (int id : ids) {
      auto it = pollers_.find(id);
      if (it == pollers_.end()) continue;
      const auto poller = it->second;  // it may remove itself
      if (poller(waitOn)) moved = true;
    }
    // A wake that came while the jobs and pollers ran means there is more to do now.
    const int timeout = moved || woken_.load() ? 0 : kIdleWaitMs;
    while (::poll(waitOn.data(), nfds_t(waitOn.size()), timeout) < 0 && errno == EINTR) {
    }
    if (waitOn[0].revents & POLLIN) {
      uint64_t count = 0;
      [[maybe_unused]] auto got = ::read(wakeFd_, &count, sizeof count);
    }
    // The sessions' packets: whatever arrived is handled now, without waiting.
    ssh_event_dopoll(event_, 0);
  }
}

}  // namespace quorindal
