#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quorindal {

// One thread of its own that runs jobs one after another, in the order they were given,
// for blocking calls that must stay off the UI thread. Dropping the worker never waits:
// the job under way finishes on its own, the jobs still queued are dropped.
class SerialWorker {
 public:
  explicit SerialWorker(const char* threadName);
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // The future holds the job's result or what it threw.
  template <typename T>
  QFuture<T> run(std::function<T()> job) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    post([promise, job = std::move(job)] {
      try {
        if constexpr (std::is_void_v<T>) {
          job();
        } else {
          promise->addResult(job());
        }
      } catch (...) {
        promise->setException(std::current_exception());
      }
      promise->finish();
    });
    return future;
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
  };
  void post(std::function<void()> job);

  std::shared_ptr<Queue> queue_;
};

}  // namespace quorindal
