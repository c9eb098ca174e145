#include "ssh/terminal/terminal_output_batcher.h"

#include <utility>

namespace quorindal {

TerminalOutputBatcher::TerminalOutputBatcher(Write write, Clock& clock) : write_(std::move(write)), clock_(clock) {}

TerminalOutputBatcher::~TerminalOutputBatcher() { cancelTimer(); }

void TerminalOutputBatcher::add(QByteArrayView bytes) {
  if (disposed_) return;
  pending_ += decoder_.decode(bytes);
  if (pending_.size() >= limit) {
    flush();
  } else {
    arm();
  }
}

void TerminalOutputBatcher::addText(const QString& text) {
  if (disposed_) return;
  pending_ += text;
  arm();
}

void TerminalOutputBatcher::flush() {
  cancelTimer();
  if (pending_.isEmpty()) return;
  // Taken before the write, so output the model's write provokes lands in a new batch.
  const QString text = std::exchange(pending_, QString());
  write_(text);
}

void TerminalOutputBatcher::dispose() {
  if (disposed_) return;
  flush();
  disposed_ = true;
  cancelTimer();
}

void TerminalOutputBatcher::arm() {
  if (timer_ || pending_.isEmpty()) return;
  timer_ = clock_.schedule(interval, [this] {
    timer_.reset();
    flush();
  });
}

void TerminalOutputBatcher::cancelTimer() {
  if (!timer_) return;
  timer_->cancel();
  timer_.reset();
}

}  // namespace quorindal
