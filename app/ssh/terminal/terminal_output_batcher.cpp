/*
 * Gathers output in one buffer and hands it on in a single write, either when the timer started by
 * the first pending bytes fires or when add has counted enough text. Later chunks don't restart
 * that timer, so steady output cannot postpone the write.
 */
#include "ssh/terminal/terminal_output_batcher.h"

#include "ssh/terminal/terminal_utf8.h"

#include <utility>

namespace quorindal {

TerminalOutputBatcher::TerminalOutputBatcher(Write write, Clock& clock) : write_(std::move(write)), clock_(clock) {}

// The scheduled callback captures this, so it must not outlive the object.
TerminalOutputBatcher::~TerminalOutputBatcher() { cancelTimer(); }

void TerminalOutputBatcher::add(QByteArrayView bytes) {
  if (disposed_ || bytes.isEmpty()) return;
  const qsizetype start = pending_.size();
  pending_ += std::exchange(unfinished_, QByteArray());
  pending_ += bytes;
  if (const qsizetype cut = terminal_utf8::unfinishedLength(QByteArrayView(pending_).sliced(start))) {
    unfinished_ = pending_.last(cut);
    pending_.chop(cut);
  }
  // Counts from start on, as earlier calls have already counted the text before it.
  pendingUnits_ += terminal_utf8::utf16Length(QByteArrayView(pending_).sliced(start));
  if (pendingUnits_ >= limit) {
    flush();
  } else {
    arm();
  }
}

void TerminalOutputBatcher::addText(const QString& text) {
  if (disposed_ || text.isEmpty()) return;
  pending_ += terminal_utf8::fromText(text);
  arm();
}

void TerminalOutputBatcher::flush() {
  cancelTimer();
  if (pending_.isEmpty()) return;
  // Taken before the write, so output the model's write provokes lands in a new batch.
  const QByteArray bytes = std::exchange(pending_, QByteArray());
  pendingUnits_ = 0;
  write_(bytes);
}

void TerminalOutputBatcher::dispose() {
  if (disposed_) return;
  flush();
  disposed_ = true;
  // The write inside flush may have called add or addText and armed the timer again.
  cancelTimer();
}

void TerminalOutputBatcher::arm() {
  if (timer_ || pending_.isEmpty()) return;
  timer_ = clock_.schedule(interval, [this] {
    timer_.reset();
    if (intervalEnd_) {
      intervalEnd_();
    } else {
      flush();
    }
  });
}

void TerminalOutputBatcher::cancelTimer() {
  if (!timer_) return;
  timer_->cancel();
  timer_.reset();
}

}  // namespace quorindal
