/*
 * Queues a channel's events under one mutex and hands them over in batches on the target's thread.
 * A push appends and schedules a delivery unless one is already waiting or the sink is paused; the
 * delivery swaps out the whole queue, so handlers run without the lock and may call back into the
 * sink. Detaching drops what is queued and makes later pushes add nothing.
 */
#include "ssh/transport/ssh_channel_sink.h"

#include <QMetaObject>

#include <cstdint>
#include <utility>

namespace quorindal {

void ChannelSink::detach() {
  std::lock_guard lock(mutex_);
  target_ = nullptr;
  events_.clear();
  pending_ = 0;
}

void ChannelSink::setOnRoom(std::function<void()> onRoom) {
  std::lock_guard lock(mutex_);
  onRoom_ = std::move(onRoom);
}

size_t ChannelSink::room() const {
  std::lock_guard lock(mutex_);
  if (!target_ || closed_) return SIZE_MAX;
  // Pushes do not enforce the limit, so the comparison keeps the unsigned subtraction from
  // wrapping when more is pending.
  const size_t room = pending_ >= kPendingLimit ? 0 : kPendingLimit - pending_;
  // Remembers that a reader was turned away; deliver() calls onRoom_ only then.
  if (room == 0) full_ = true;
  return room;
}

void ChannelSink::resume() {
  std::lock_guard lock(mutex_);
  paused_ = false;
  if (target_ && !events_.empty()) scheduleLocked();
}

void ChannelSink::pushData(const void* data, size_t length, bool isStderr) {
  if (length == 0) return;
  std::lock_guard lock(mutex_);
  if (closed_ || !target_) return;
  pending_ += length;
  // Only the newest event may grow. Joining with an older one would move data ahead of an end of
  // file or of the other stream's output.
  if (!events_.empty() && events_.back().kind == Kind::data && events_.back().isStderr == isStderr) {
    events_.back().bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(length));
  } else {
    events_.push_back({Kind::data, isStderr, QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length)),
                       std::nullopt});
  }
  scheduleLocked();
}

void ChannelSink::pushEof(bool isStderr) {
  std::lock_guard lock(mutex_);
  if (closed_ || !target_) return;
  events_.push_back({Kind::eof, isStderr, {}, std::nullopt});
  scheduleLocked();
}

void ChannelSink::pushExitStatus(int status) {
  std::lock_guard lock(mutex_);
  exitStatus_ = status;
}

void ChannelSink::pushClosed() {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  closed_ = true;
  if (!target_) return;
  // The exit status travels with this event, so it must have been pushed before.
  events_.push_back({Kind::closed, false, {}, exitStatus_});
  scheduleLocked();
}

bool ChannelSink::closedPushed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

void ChannelSink::scheduleLocked() {
  if (scheduled_ || paused_) return;
  scheduled_ = true;
  // The captured pointer keeps the sink alive until the queued call has run or been discarded.
  QMetaObject::invokeMethod(
      target_, [self = shared_from_this()] { self->deliver(); }, Qt::QueuedConnection);
}

void ChannelSink::deliver() {
  std::vector<Event> events;
  std::function<void()> onRoom;
  {
    std::lock_guard lock(mutex_);
    scheduled_ = false;
    if (!target_) return;
    events.swap(events_);
    pending_ = 0;
    if (std::exchange(full_, false)) onRoom = onRoom_;
  }
  // Before the handlers run: the I/O thread fetches the next batch while this one is handled.
  if (onRoom) onRoom();
  for (auto& event : events) {
    switch (event.kind) {
      case Kind::data:
        if (handlers_.data) handlers_.data(event.bytes, event.isStderr);
        break;
      case Kind::eof:
        if (handlers_.eof) handlers_.eof(event.isStderr);
        break;
      case Kind::closed:
        if (handlers_.closed) handlers_.closed(event.status);
        break;
    }
    // A handler may have let the target go.
    std::lock_guard lock(mutex_);
    if (!target_) return;
  }
}

}  // namespace quorindal
