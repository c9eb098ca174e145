#include "ui/util/link_countdown.h"

#include "ui/util/link_status_text.h"

#include <chrono>

namespace quorindal {

LinkCountdown::LinkCountdown(Clock& clock, Show show, QObject* parent)
    : QObject(parent), clock_(clock), show_(std::move(show)) {}

LinkCountdown::~LinkCountdown() {
  life_.end();
  stop();
}

bool LinkCountdown::shouldTick(const LinkStatus& status) {
  return isRetrying(status) && status.nextRetryAt && !status.waiting;
}

void LinkCountdown::setStatus(const LinkStatus& status) {
  status_ = status;
  if (!shouldTick(status_))
    stop();
  else if (!timer_)
    schedule();
  show();
}

void LinkCountdown::show() {
  if (show_) show_(status_, Timestamp::fromDateTime(clock_.now()));
}

void LinkCountdown::schedule() {
  timer_ = clock_.schedule(std::chrono::seconds(1), [this, guard = life_.guard()] {
    if (guard.gone()) return;
    timer_.reset();
    show();
    if (shouldTick(status_)) schedule();
  });
}

void LinkCountdown::stop() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

}  // namespace quorindal
