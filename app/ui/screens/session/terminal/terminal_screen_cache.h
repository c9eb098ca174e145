#pragma once

// What a terminal view shows, kept between frames: the runs of the lines in sight, by absolute
// line number, taken from the emulator's per-frame snapshots, and where the view looks.
//
// The view follows the output (its last row is the screen's last) until the user scrolls back;
// then it stays on the same absolute lines while output arrives, until they are trimmed.

#include "ssh/terminal/terminal_snapshot.h"

#include <QHash>
#include <QList>

namespace quorindal {

class TerminalEmulator;

// What one frame changed in the view.
struct TerminalFrame {
  bool all = false;  // repaint every row (size, screen switch, a jump in the scroll position)
  int shift = 0;     // rows the view's content moved up since the last frame (before `rows`)
  QList<int> rows;   // view rows to repaint, top to bottom
  // The absolute lines that changed lie in [firstChanged, lastChanged] (none: first > last),
  // in sight or not.
  qint64 firstChanged = 0;
  qint64 lastChanged = -1;
  bool cursorMoved = false;
  bool isEmpty() const { return !all && shift == 0 && rows.isEmpty() && !cursorMoved; }
};

class TerminalScreenCache {
 public:
  explicit TerminalScreenCache(TerminalEmulator& terminal) : terminal_(terminal) {}

  // Takes what changed since the last frame.
  TerminalFrame takeFrame();

  int columns() const { return snapshotColumns_; }
  int rows() const { return snapshotRows_; }
  qint64 firstLine() const { return firstLine_; }
  qint64 screenTop() const { return screenTop_; }
  qint64 lastLine() const { return screenTop_ + snapshotRows_ - 1; }
  // The absolute line of the view's first row.
  qint64 viewTop() const { return following_ ? screenTop_ : viewTop_; }
  bool following() const { return following_; }
  const TerminalCursor& cursor() const { return cursor_; }
  bool alternateScreen() const { return alternateScreen_; }
  bool reverseVideo() const { return reverseVideo_; }
  const TerminalInputModes& inputModes() const { return inputModes_; }

  // The runs of a line; empty runs for a line that is not held (trimmed or not yet written).
  const TerminalRowRuns& line(qint64 number);

  // Moves the view by `lines` (negative: older lines); returns whether it moved.
  bool scrollBy(qint64 lines);
  // Moves the view so that `number` is in sight; returns whether it moved.
  bool reveal(qint64 number);
  void followOutput() { following_ = true; }

 private:
  bool setViewTop(qint64 top);
  void forgetOutside();

  TerminalEmulator& terminal_;
  quint64 epoch_ = 0;
  int snapshotColumns_ = 0;
  int snapshotRows_ = 0;
  qint64 firstLine_ = 0;
  qint64 screenTop_ = 0;
  qint64 viewTop_ = 0;
  bool following_ = true;
  TerminalCursor cursor_;
  bool alternateScreen_ = false;
  bool reverseVideo_ = false;
  TerminalInputModes inputModes_;
  QHash<qint64, TerminalRowRuns> lines_;
  TerminalRowRuns empty_;
};

}  // namespace quorindal
