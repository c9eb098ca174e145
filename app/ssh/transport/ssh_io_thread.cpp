#include "ssh/transport/ssh_io_thread.h"

#include "core/diagnostics.h"

#include <QString>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <stdexcept>

namespace quorindal {
namespace {

// Everything the thread waits for wakes it, so the idle wait only bounds what a missed
// signal could cost.
constexpr int kIdleWaitMs = 1000;
// libssh reads at most 4 KiB of a socket per poll of its event, so a turn that read once
// would pump every channel for each 4 KiB that comes (eight turns for one 32 KiB packet).
// A turn reads on while more waits, up to this many reads (256 KiB, a channel's share of a
// turn), so the other channels are still served as often.
constexpr int kReadsPerTurn = 64;

void initLibssh() {
  static std::once_flag once;
  std::call_once(once, [] { ssh_init(); });
}

thread_local bool isIoThread = false;

// The threads still running, for waitForAll().
struct LiveThreads {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
};

LiveThreads& liveThreads() {
  static auto* live = new LiveThreads();  // never destroyed: threads may end after static destruction began
  return *live;
}

QString pollerFailureReason(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
    return QStringLiteral("unknown exception");
  }
}

}  // namespace

IoWaker::IoWaker() {
  fd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("no eventfd for the SSH thread");
}

IoWaker::~IoWaker() { ::close(fd_); }

void IoWaker::wake() {
  woken_.store(true);
  const uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(fd_, &one, sizeof one);
}

void IoWaker::drain() {
  uint64_t count = 0;
  [[maybe_unused]] auto got = ::read(fd_, &count, sizeof count);
}

std::shared_ptr<SshIoThread> SshIoThread::start() {
  auto* io = new SshIoThread();
  return std::shared_ptr<SshIoThread>(io, [](SshIoThread* released) { released->release(); });
}

SshIoThread::SshIoThread() : waker_(std::make_shared<IoWaker>()) {
  initLibssh();
  event_ = ssh_event_new();
  if (!event_) throw std::runtime_error("no poll event for the SSH thread");
  std::thread thread([this] { loop(); });
  threadId_.store(thread.get_id());
  thread.detach();
  // Before anyone can let go of it, so the loop's end always follows.
  std::lock_guard lock(liveThreads().mutex);
  ++liveThreads().count;
}

// Runs on the I/O thread itself, once its loop has ended.
SshIoThread::~SshIoThread() { ssh_event_free(event_); }

bool SshIoThread::waitForAll(std::chrono::milliseconds limit) {
  LiveThreads& live = liveThreads();
  std::unique_lock lock(live.mutex);
  return live.changed.wait_for(lock, limit, [&] { return live.count == 0; });
}

void SshIoThread::release() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  waker_->wake();
}

void SshIoThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  waker_->wake();
}

ssh_event SshIoThread::event() const {
  Q_ASSERT(onIoThread());
  return event_;
}

int SshIoThread::addPoller(Poller poller, PollerFailed failed) {
  Q_ASSERT(onIoThread());
  const int id = nextPollerId_++;
  pollers_.emplace(id, Entry{std::move(poller), std::move(failed)});
  return id;
}

void SshIoThread::removePoller(int id) {
  Q_ASSERT(onIoThread());
  pollers_.erase(id);
}

void SshIoThread::runPollers(std::vector<pollfd>& waitOn, bool& moved) {
  // A poller may remove itself or others, so walk over a copy of the ids.
  std::vector<int> ids;
  for (const auto& [id, entry] : pollers_) ids.push_back(id);
  for (int id : ids) {
    auto it = pollers_.find(id);
    if (it == pollers_.end()) continue;
    const Entry entry = it->second;  // it may remove itself
    const size_t watched = waitOn.size();
    try {
      if (entry.poll(waitOn)) moved = true;
    } catch (...) {
      const QString reason = pollerFailureReason(std::current_exception());
      waitOn.resize(watched);
      pollers_.erase(id);
      diag(QStringLiteral("SSH poller failed: ") + reason);
      if (entry.failed) entry.failed(reason.toStdString());
      moved = true;
    }
  }
}

bool SshIoThread::onAnyIoThread() { return isIoThread; }

void SshIoThread::loop() {
  threadId_.store(std::this_thread::get_id());
  isIoThread = true;
  pthread_setname_np(pthread_self(), "quorindal-ssh");
  while (true) {
    waker_->takeWoken();
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
      stopping = stopping_;
    }
    for (auto& job : jobs) {
      try {
        job();
      } catch (...) {
        diag(QStringLiteral("SSH job failed: ") + pollerFailureReason(std::current_exception()));
      }
    }
    if (stopping && jobs.empty()) break;

    bool moved = !jobs.empty();
    std::vector<pollfd> waitOn{{waker_->fd(), POLLIN, 0}};
    runPollers(waitOn, moved);
    // A wake that came while the jobs and pollers ran means there is more to do now.
    const int timeout = moved || waker_->takeWoken() ? 0 : kIdleWaitMs;
    while (::poll(waitOn.data(), nfds_t(waitOn.size()), timeout) < 0 && errno == EINTR) {
    }
    if (waitOn[0].revents & POLLIN) waker_->drain();
    // The sessions' packets: whatever arrived is handled now, without waiting.
    for (int read = 0; read < kReadsPerTurn && ssh_event_dopoll(event_, 0) == SSH_OK; ++read) {
    }
  }
  delete this;
  LiveThreads& live = liveThreads();
  {
    std::lock_guard lock(live.mutex);
    --live.count;
  }
  live.changed.notify_all();
}

}  // namespace quorindal
