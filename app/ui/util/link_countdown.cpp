#include "ui/util/link_countdown.h"

#include "ui/util/link_status_text.h"

#include <QPointer>

#include <chrono>

namespace quorindal {

LinkCountdown::LinkCountdown(Clock& clock, Show show, QObject* parent)
    : QObject(parent), clock_(clock), show_(std::move(show)) {}

LinkCountdown::~LinkCountdown() { stop(); }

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
  QPointer<LinkCountdown> self(this);
  timer_ = clock_.schedule(std::chrono::seconds(1), [self] {
    if (!self) return;
    self->timer_.reset();
    self->show();
    if (shouldTick(self->status_)) self->schedule();
  });
}

void LinkCountdown::stop() {
  if (timer_) timer_->cancel();
  timer_.reset();
}

}  // namespace quorindal
