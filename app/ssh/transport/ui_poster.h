#pragma once

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace quorindal {

// Posts calls from an I/O thread to an object on the UI thread for as long as that object
// has not detached; the object detaches before it goes, so a post never races its end.
class UiPoster {
 public:
  explicit UiPoster(QObject* target) : target_(target) {}

  void post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (target_) QMetaObject::invokeMethod(target_, std::move(call), Qt::QueuedConnection);
  }
  void detach() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
  }

 private:
  std::mutex mutex_;
  QObject* target_;
};

}  // namespace quorindal
