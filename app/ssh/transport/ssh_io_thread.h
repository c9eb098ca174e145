#pragma once

#include <QFuture>
#include <QPromise>

#include <libssh/libssh.h>
#include <poll.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorindal {

// The one thread on which every libssh call of one connection runs. Jobs run in the order
// they were posted; between jobs the thread runs its pollers and then sleeps in poll() on
// the connection's socket and every descriptor registered with its event, until one of
// them is ready or someone wakes it. No libssh object of the connection is ever touched
// from another thread.
class SshIoThread {
 public:
  SshIoThread();
  ~SshIoThread();  // runs the jobs still queued, then joins
  SshIoThread(const SshIoThread&) = delete;
  SshIoThread& operator=(const SshIoThread&) = delete;

  // Any thread.
  void post(std::function<void()> job);
  // Any thread: makes the thread run its pollers again soon (e.g. room came free).
  void wake();

  // Any thread: runs `job` on the I/O thread; the future holds its result or exception.
  template <typename T>
  QFuture<T> run(std::function<T()> job) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    post([promise, job = std::move(job)] {
      try {
        promise->addResult(job());
      } catch (...) {
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
    return future;
  }

  bool onIoThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  // I/O thread only. The event libssh processes its sessions' packets through; it holds
  // nothing but sessions, so libssh's own waits inside a call never wake for our sockets.
  ssh_event event() const { return event_; }
  // A poller runs once per loop turn: it does its work, adds the descriptors it waits on
  // (with the events it waits for) and says whether it moved anything (then the loop does
  // not sleep before the next turn). The thread sleeps until one of those descriptors is
  // ready or someone wakes it.
  using Poller = std::function<bool(std::vector<pollfd>& waitOn)>;
  int addPoller(Poller poller);
  void removePoller(int id);

 private:
  void loop();

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  // Set by wake(); a nested poll inside a libssh call may swallow the descriptor's signal,
  // this flag survives it.
  std::atomic<bool> woken_{false};
  int wakeFd_ = -1;
  ssh_event event_ = nullptr;
  std::map<int, Poller> pollers_;
  int nextPollerId_ = 1;
  std::thread thread_;
};

}  // namespace quorindal
