#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>

namespace quorindal {

// Runs `job` on Qt's shared pool of worker threads, so that slow work (decrypting a key) never
// holds the UI thread. The future holds the job's result, or its exception exactly as thrown;
// a coroutine that awaits it resumes on its own thread.
template <typename T>
QFuture<T> runOnWorker(std::function<T()> job) {
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, job = std::move(job)] {
    try {
      promise->addResult(job());
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

}  // namespace quorindal
