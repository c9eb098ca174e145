#pragma once

#include "ssh/terminal/terminal_cell.h"
#include "ssh/terminal/terminal_scrollback.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace quorindal {

// The cells of one terminal screen (the primary or the alternate one). Rows live in a ring,
// so scrolling the whole screen moves no cell: the row that leaves is handed over and comes
// back blank at the bottom. The ring holds the rows' places in their storage, so scrolling a
// region moves places, not rows. A row holds only the cells up to its last written one; the rest
// are plain blanks, so erasing a row to the default look is clearing a vector.
//
// Every change stamps the row with the current epoch, so a reader can ask which rows changed
// since it last looked (`changedSince`). A move that shifts text across the rows' line numbers
// (terminal_snapshot.h) stamps the whole screen at once (`movedEpoch_`), so a scroll costs no
// pass over the rows.
class TerminalScreen {
 public:
  // Receives a row that scrolls off the top; it may take the row's content (the row is
  // erased afterwards either way).
  using ScrolledOff = std::function<void(TerminalLine& row)>;

  // `keepsLooks`: rows learn their looks as text is appended (TerminalLine::looksKnown), for a
  // scrollback to take them; a screen whose rows never go there spares that.
  TerminalScreen(int columns, int rows, bool keepsLooks = true);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const TerminalLine& row(int index) const { return lines_[slot(index)]; }
  // The row to change; stamps it.
  TerminalLine& edit(int index) {
    TerminalLine& line = editPlain(index);
    line.plainText = false;
    line.plainLook = false;
    return line;
  }
  // The row to append printable ASCII to, from its last cell on, in any look: what keeps its
  // looks known (noteLook tells the look of each piece). Stamps it.
  TerminalLine& editAppending(int index, bool plainPen) {
    const size_t at = slot(index);
    stamps_[at] = epoch_;
    TerminalLine& line = lines_[at];
    if (!plainPen) line.plainText = line.plainLook = false;
    if (!keepsLooks_) line.looksKnown = false;
    return line;
  }
  // Printable ASCII of this look appended from `column` on (the row's end) of a row from
  // editAppending; `plain`: the look is the default one, unprotected.
  Q_ALWAYS_INLINE static void noteLook(TerminalLine& line, int column, const TerminalStyle& style, bool protectedCell,
                                       bool plain) {
    if (!line.looksKnown) return;
    if (line.looks.empty()) {
      if (plain) return;  // the default look goes on
    } else if (const TerminalLookRun& last = line.looks.back();
               last.style == style && last.protectedCell == protectedCell) {
      return;
    }
    line.looks.push_back(TerminalLookRun{quint16(column), style, protectedCell});
  }
  // The row's wrap state set; stamps it.
  void setWrapped(int index) {
    const size_t at = slot(index);
    stamps_[at] = epoch_;
    lines_[at].wrapped = true;
  }
  // The row to change with cells of the default look only, wide characters written whole and
  // the halves they cut blanked: what keeps its look known as plain.
  TerminalLine& editPlainLook(int index) {
    TerminalLine& line = editPlain(index);
    line.plainText = false;
    return line;
  }
  // The row to change with plain blanks and plain narrow characters below the surrogates
  // only, or its wrap state: what keeps a row of plain text known as such.
  // Printing calls this for every run of text: kept inline.
  Q_ALWAYS_INLINE TerminalLine& editPlain(int index) {
    const size_t at = slot(index);
    stamps_[at] = epoch_;
    TerminalLine& line = lines_[at];
    line.looksKnown = false;
    return line;
  }
  // The row emptied to plain blanks, to be written; stamps it.
  TerminalLine& clearedRow(int index) {
    TerminalLine& line = editPlain(index);
    clearRow(line);
    return line;
  }
  // No cell of the row holds a character.
  bool isRowEmpty(int index) const;

  // The stamp every later change takes; a reader that saw the rows at stamp e asks for the
  // rows changed since e and then moves the epoch past e.
  void setEpoch(quint64 epoch) { epoch_ = epoch; }
  bool changedSince(int index, quint64 epoch) const { return std::max(stamps_[slot(index)], movedEpoch_) > epoch; }
  void touchAll() { movedEpoch_ = epoch_; }

  // Columns [startColumn, endColumn) of rows [startRow, endRow) become `blank`; a selective
  // erase spares protected cells. A wide character cut in half goes whole.
  void erase(int startRow, int endRow, int startColumn, int endColumn, bool selective, const TerminalCell& blank);
  // Columns from `column` on of the row become plain blanks: what `erase` does for them.
  void eraseRowEnd(int row, int column) {
    const size_t at = slot(row);
    stamps_[at] = epoch_;
    TerminalLine& line = lines_[at];
    line.wrapped = false;
    if (column >= line.width()) return;  // past the stored cells: nothing to erase, the looks stay known
    line.looksKnown = false;
    cutRow(line, column);
  }
  // Scrolls the rectangle `downward` rows up (negative: down) and `rightward` columns left
  // (negative: right); rows leaving the top of a full-width rectangle that starts at row 0
  // go to `scrolledOff` when it is given. What the move leaves behind becomes `blank`.
  // Only rows that left through `scrolledOff` advance the line numbers (the scrollback grew),
  // so every row whose text the move put under another line number is stamped.
  void scroll(int startRow, int endRow, int startColumn, int endColumn, int downward, int rightward,
              const TerminalCell& blank, const ScrolledOff& scrolledOff);
  // Scrolls the whole screen up by one row: the top row goes to `keep` (when given) and
  // comes back empty at the bottom. What `scroll` does for it, without its generality.
  void scrollWholeScreenUp(TerminalScrollback* keep) {
    const size_t at = order_[size_t(top_)];
    TerminalLine& leaving = lines_[at];
    // Kept, the row's line number leaves with it and the others follow their text; without a
    // scrollback every row's number now names the text of the row below.
    if (keep) {
      keep->push(leaving);
    } else {
      movedEpoch_ = epoch_;
    }
    clearRow(leaving);
    stamps_[at] = epoch_;
    top_ = top_ + 1 == rows_ ? 0 : top_ + 1;
  }
  // New size; rows keep their place from the top, new cells are plain blanks and a wide
  // character cut by the new width goes.
  void resize(int columns, int rows);
  // Moves the rows [0, count) to the end of the ring and back: what `scroll` does to the
  // whole screen, without erasing (used to bring lines back from the scrollback on top).
  void rotateDown(int count);

  // Makes the row hold its cells up to `column` (exclusive), so they can be written.
  static void materialize(TerminalLine& line, int column) {
    if (line.width() < column) line.cells.resize(size_t(column));
  }
  // Writing over one half of a wide character takes the other half away too: clears the
  // halves of wide characters cut by the edges of [from, to) in an already materialized row.
  static void clearCutWideHalves(TerminalLine& line, int from, int to, const TerminalCell& blank);
  // Columns [from, to) of the row become `cell`, the cells it lacks added as they are written;
  // nothing else of the row is looked at (its marks, the wide characters its edges cut).
  static void fill(TerminalLine& line, int from, int to, const TerminalCell& cell);
  static void eraseMarks(TerminalLine& line, int from, int to);

 private:
  // Where row `index` is stored.
  size_t slot(int index) const {
    const int at = top_ + index;
    return order_[size_t(at >= rows_ ? at - rows_ : at)];
  }
  static void clearRow(TerminalLine& line) {
    line.cells.clear();
    line.marks.clear();
    line.wrapped = false;
    line.plainText = true;
    line.plainLook = true;
    line.looksKnown = true;
    line.looks.clear();
  }
  // The row's stored cells end at `column` (before its end): plain blanks from there on.
  static void cutRow(TerminalLine& line, int column);
  void moveRows(int startRow, int endRow, int downward);
  void moveCells(int destinationRow, int sourceRow, int destinationColumn, int sourceColumn, int count);

  int columns_;
  int rows_;
  std::vector<TerminalLine> lines_;
  std::vector<quint64> stamps_;  // by place in lines_
  quint64 movedEpoch_ = 0;       // the last move that changed the text under every row's number
  std::vector<quint16> order_;   // the ring: where each row is stored in lines_
  int top_ = 0;                  // where row 0 is in order_
  quint64 epoch_ = 1;
  bool keepsLooks_;
};

}  // namespace quorindal
