/*
 * Merges the emulator's snapshots into a store of line runs and works out which view rows must be
 * redrawn. takeFrame brings in new bounds, modes and damaged lines, while line() fills gaps by
 * reading the model on demand. Scrolling moves the view's top within the bounds of the last
 * snapshot, and both scrolling and taking a frame end by evicting lines far from view.
 */
#include "ui/screens/session/terminal/terminal_screen_cache.h"

#include "ssh/terminal/terminal_emulator.h"
#include "ssh/terminal/terminal_model.h"

#include <algorithm>

namespace quorindal {

TerminalFrame TerminalScreenCache::takeFrame() {
  // Read before the snapshot, so the shift counts only movement caused by output; a scroll made
  // since the last frame is already in it.
  const qint64 oldTop = viewTop();
  const TerminalCursor oldCursor = cursor_;
  TerminalSnapshot shot = terminal_.snapshot(epoch_);
  TerminalFrame frame;
  // A new size, the other screen or a reset: what was kept may no longer be what is held.
  if (shot.full) {
    lines_.clear();
    frame.all = true;
  }
  epoch_ = shot.epoch;
  snapshotColumns_ = shot.columns;
  snapshotRows_ = shot.rows;
  firstLine_ = shot.firstLine;
  screenTop_ = shot.screenTop;
  cursor_ = shot.cursor;
  alternateScreen_ = shot.alternateScreen;
  reverseVideo_ = shot.reverseVideo;
  inputModes_ = shot.inputModes;
  if (!shot.damaged.isEmpty()) {
    frame.firstChanged = shot.damaged.first().line;
    frame.lastChanged = shot.damaged.last().line;
  }
  for (TerminalRowRuns& row : shot.damaged) lines_.insert(row.line, std::move(row));

  if (!following_ && viewTop_ >= screenTop_) following_ = true;
  if (!following_ && viewTop_ < firstLine_) {
    // The lines in sight were trimmed: show the oldest ones still held.
    viewTop_ = firstLine_;
    frame.all = true;
  }
  const qint64 top = viewTop();
  const qint64 moved = top - oldTop;
  // Rows can be reused only if the old and new views overlap: with 24 rows, a move of 2 shifts,
  // one of 24 repaints all.
  if (moved < 0 || moved >= snapshotRows_) frame.all = true;
  if (!frame.all) {
    frame.shift = int(moved);
    for (const TerminalRowRuns& row : std::as_const(shot.damaged)) {
      const qint64 r = row.line - top;
      if (r >= 0 && r < snapshotRows_) frame.rows.append(int(r));
    }
  }
  frame.cursorMoved = !(oldCursor == cursor_);
  forgetOutside();
  return frame;
}

// The reference may point into the hash, so a later call that inserts or evicts lines can
// invalidate it.
const TerminalRowRuns& TerminalScreenCache::line(qint64 number) {
  if (number < firstLine_ || number > lastLine()) return empty_;
  auto it = lines_.find(number);
  if (it == lines_.end()) {
    TerminalRowRuns runs = terminal_.read([number](const TerminalModel& model) { return model.runs(number); });
    it = lines_.insert(number, std::move(runs));
  }
  return *it;
}

bool TerminalScreenCache::scrollBy(qint64 lines) { return setViewTop(viewTop() + lines); }

bool TerminalScreenCache::reveal(qint64 number) {
  const qint64 top = viewTop();
  if (number >= top && number < top + snapshotRows_) return false;
  // Centred where the buffer allows it.
  return setViewTop(number - snapshotRows_ / 2);
}

bool TerminalScreenCache::setViewTop(qint64 top) {
  const qint64 before = viewTop();
  top = std::clamp(top, firstLine_, screenTop_);
  following_ = top == screenTop_;
  viewTop_ = top;
  forgetOutside();
  return viewTop() != before;
}

void TerminalScreenCache::forgetOutside() {
  // The rows in sight, a screen above them (scrolling back) and the screen itself.
  const qint64 low = std::max(firstLine_, std::min(viewTop(), screenTop_) - snapshotRows_);
  const qint64 high = lastLine();
  if (lines_.size() <= 3 * snapshotRows_ + 8) return;
  for (auto it = lines_.begin(); it != lines_.end();) {
    const bool keep =
        it.key() >= low && it.key() <= high &&
        (it.key() >= screenTop_ || (it.key() >= viewTop() - snapshotRows_ && it.key() < viewTop() + 2 * snapshotRows_));
    it = keep ? std::next(it) : lines_.erase(it);
  }
}

}  // namespace quorindal
