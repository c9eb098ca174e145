#pragma once

// What a terminal view paints from: the rows that changed since it last looked, as runs of
// cells that share one style, with absolute line numbers, and the cursor.
//
// Lines are numbered from the first line the terminal ever showed, so a number keeps naming
// the same text while the bounded scrollback lets older lines go (`firstLine` moves up).
// The screen's row r is line `screenTop + r`.
//
// Rows that only moved keep their stamps (are not listed as damaged) in one case alone: the
// whole primary screen scrolled up and the rows that left its top went into the scrollback
// (a line feed on the bottom row, SU with the full screen as region). There `screenTop`
// advances with them, so every line number still names the same text and only the new rows at
// the bottom are damaged: a view that keeps what it painted per line number repaints just
// those. Every other move puts new text under unchanged line numbers, and every row it moved
// is listed: a scroll down (RI at the top, SD, IL), DL, a scroll region (and, when the rows
// leaving a region that starts at the top go to the scrollback, the rows below it), and any
// scroll of the alternate screen, which keeps no scrollback.

#include "ssh/terminal/terminal_cell.h"
#include "ssh/terminal/terminal_input.h"

#include <QList>
#include <QString>

namespace quorindal {

enum class TerminalCursorShape : quint8 { block, underline, bar };

// Consecutive cells of one row with one style.
struct TerminalRun {
  int column = 0;  // the first cell
  int cells = 0;   // how many cells it covers; a wide character counts two
  TerminalStyle style;
  // The characters with their combining marks, a wide character once, blanks as spaces.
  QString text;
  friend bool operator==(const TerminalRun&, const TerminalRun&) = default;
};

struct TerminalRowRuns {
  qint64 line = 0;       // absolute line number
  bool wrapped = false;  // goes on in the next line (an automatic wrap)
  // Left to right. Cells after the last run are plain blanks: paint the default background.
  QList<TerminalRun> runs;
  friend bool operator==(const TerminalRowRuns&, const TerminalRowRuns&) = default;
};

struct TerminalCursor {
  qint64 line = 0;  // absolute line number
  int column = 0;
  bool visible = true;
  bool blinking = true;
  TerminalCursorShape shape = TerminalCursorShape::block;
  friend bool operator==(const TerminalCursor&, const TerminalCursor&) = default;
};

// One consistent picture of the terminal, taken at most once per frame.
struct TerminalSnapshot {
  // Pass this back as `since` to get only what changed after this picture.
  quint64 epoch = 0;
  int columns = 0;
  int rows = 0;
  qint64 firstLine = 0;  // the oldest line still held (the scrollback's first, or the screen's)
  qint64 screenTop = 0;  // the line of the screen's first row
  // The screen rows that changed since `since`, top to bottom; every row when the size or
  // the screen changed, or for a first picture (since 0).
  QList<TerminalRowRuns> damaged;
  // Whether `damaged` holds every row of the screen.
  bool full = false;
  TerminalCursor cursor;
  bool alternateScreen = false;
  bool reverseVideo = false;  // the program asked for the whole screen in reverse video
  TerminalInputModes inputModes;
  QString title;
  QString workingDirectory;
};

}  // namespace quorindal
