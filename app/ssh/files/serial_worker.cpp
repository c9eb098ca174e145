/*
 * Runs queued jobs one at a time on a detached thread. The thread holds its own shared_ptr to the
 * queue, so the queue outlives a worker destroyed while a job is still running.
 */
#include "ssh/files/serial_worker.h"

#include <pthread.h>

#include <string>

namespace quorindal {

SerialWorker::SerialWorker(const char* threadName) : queue_(std::make_shared<Queue>()) {
  std::thread([queue = queue_, name = std::string(threadName)] {
    // Linux accepts at most 15 characters plus the terminator and rejects longer names.
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock lock(queue->mutex);
        queue->ready.wait(lock, [&] { return queue->stopping || !queue->jobs.empty(); });
        if (queue->stopping) break;
        job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
      }
      job();
    }
  }).detach();
}

SerialWorker::~SerialWorker() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
    // Swapped out so that the dropped jobs are destroyed after the lock is released.
    dropped.swap(queue_->jobs);
  }
  queue_->ready.notify_all();
}

void SerialWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
  }
  queue_->ready.notify_one();
}

}  // namespace quorindal
