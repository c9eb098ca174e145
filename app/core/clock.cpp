#include "core/clock.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace quorindal {
namespace {

class TimerCall : public ScheduledCall {
 public:
  TimerCall(std::chrono::milliseconds delay, std::function<void()> call) : timer_(new QTimer) {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_, [call = std::move(call), timer = timer_] {
      timer->deleteLater();
      call();
    });
    timer_->start(delay);
  }
  ~TimerCall() override = default;

  void cancel() override {
    if (!timer_) return;
    // A timer that has not fired goes at once: its thread may end before a deleteLater runs
    // (a terminal's worker cancels its batch as the thread finishes), and the timer would
    // stay. One that is firing, or one of another thread, goes once its loop is back.
    if (timer_->isActive() && timer_->thread() == QThread::currentThread()) {
      delete timer_;
      return;
    }
    timer_->stop();
    timer_->deleteLater();
  }
  bool isActive() const override { return timer_ && timer_->isActive(); }

 private:
  // The timer owns itself and is deleted after it fires or is cancelled.
  QPointer<QTimer> timer_;
};

class SystemClock : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
  ScheduledCallHandle schedule(std::chrono::milliseconds delay, std::function<void()> call) override {
    return std::make_shared<TimerCall>(delay, std::move(call));
  }
};

}  // namespace

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

}  // namespace quorindal
