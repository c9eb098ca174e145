#pragma once

#include <QFuture>
#include <QPromise>

#include <libssh/libssh.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorindal {

// Wakes an I/O thread from any thread. Shared, so a worker that outlives its thread (a name
// lookup still running when the connection went) writes to a descriptor that is still open.
class IoWaker {
 public:
  IoWaker();  // throws std::runtime_error when the system has no eventfd left
  ~IoWaker();
  IoWaker(const IoWaker&) = delete;
  IoWaker& operator=(const IoWaker&) = delete;

  void wake();
  int fd() const { return fd_; }
  // I/O thread: empties the descriptor once poll() said it is readable.
  void drain();
  // I/O thread: whether a wake came since the last call, which it forgets. A nested poll
  // inside a libssh call may swallow the descriptor's signal; this flag survives it.
  bool takeWoken() { return woken_.exchange(false); }

 private:
  int fd_ = -1;
  std::atomic<bool> woken_{false};
};

// The one thread on which every libssh call of one connection runs. Jobs run in the order
// they were posted; between jobs the thread runs its pollers and then sleeps in poll() on the
// descriptors they wait on, until one of them is ready or someone wakes it. No libssh object
// of the connection is ever touched from another thread.
//
// The thread's contract, which everything that runs on it keeps:
// - It never waits on anything but the server: no name lookup, no blocking connect, no
//   channel open that waits for a third host. A job may wait for the server's answer (a
//   channel request); a poller never waits at all.
// - Nothing throws out of it. A job's exception goes to its future (run) or to standard error
//   (post); a poller that throws is removed and its failure handler told, and the poller
//   itself keeps its units apart so that one failing channel ends only that channel (see
//   SshConnectionCore).
// - Nobody waits for it to end. The thread is shared by whoever posts to it; when the last
//   holder lets go (on any thread) the thread runs the jobs still queued, ends, and frees
//   itself. Only a process that is quitting waits, bounded, through waitForAll().
class SshIoThread {
 public:
  // Starts a thread; the shared pointer's last holder lets it finish on its own.
  static std::shared_ptr<SshIoThread> start();
  SshIoThread(const SshIoThread&) = delete;
  SshIoThread& operator=(const SshIoThread&) = delete;

  // Waits up to `limit` for every I/O thread to end (at process exit, so that no thread still
  // sends a goodbye while the crypto libraries are torn down); whether they all did.
  static bool waitForAll(std::chrono::milliseconds limit);

  // Any thread.
  void post(std::function<void()> job);
  // Any thread: makes the thread run its pollers again soon (e.g. room came free).
  void wake() { waker_->wake(); }
  // Any thread: for workers that may outlive this thread and want to wake it when done.
  std::shared_ptr<IoWaker> waker() const { return waker_; }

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

  bool onIoThread() const { return std::this_thread::get_id() == threadId_.load(); }
  // Whether the calling thread is some connection's I/O thread, for code that does not know
  // which (asserted where a function is for I/O threads only).
  static bool onAnyIoThread();

  // I/O thread only. The event libssh processes its sessions' packets through; it holds
  // nothing but sessions, so libssh's own waits inside a call never wake for our sockets.
  ssh_event event() const;

  // I/O thread only. A poller runs once per loop turn: it does what can be done now without
  // waiting, adds the descriptors it waits on (with the events it waits for) and says whether
  // it moved anything (then the loop does not sleep before the next turn). When it throws,
  // the thread removes it and calls `failed` with the reason (which must not throw either).
  using Poller = std::function<bool(std::vector<pollfd>& waitOn)>;
  using PollerFailed = std::function<void(const std::string& reason)>;
  int addPoller(Poller poller, PollerFailed failed = {});
  void removePoller(int id);

 private:
  struct Entry {
    Poller poll;
    PollerFailed failed;
  };

  SshIoThread();
  ~SshIoThread();
  void release();  // the last holder let go
  void loop();
  void runPollers(std::vector<pollfd>& waitOn, bool& moved);

  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::shared_ptr<IoWaker> waker_;
  ssh_event event_ = nullptr;
  std::map<int, Entry> pollers_;
  int nextPollerId_ = 1;
  std::atomic<std::thread::id> threadId_;
};

}  // namespace quorindal
