#pragma once

#include "ssh/terminal/terminal_cell.h"

#include <functional>
#include <vector>

namespace quorindal {

// The cells of one terminal screen (the primary or the alternate one), changed by what
// libvterm's state asks for. Rows live in a ring, so scrolling the whole screen moves no
// cell: the row that leaves is handed over and comes back blank at the bottom.
class TerminalScreen {
 public:
  // Receives a row that scrolls off the top; it may swap the row's storage with another
  // line (the row is erased afterwards either way).
  using ScrolledOff = std::function<void(TerminalLine& row)>;

  TerminalScreen(int columns, int rows, const TerminalCell& blank);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  const TerminalLine& row(int index) const { return lines_[size_t((top_ + index) % rows_)]; }
  TerminalLine& row(int index) { return lines_[size_t((top_ + index) % rows_)]; }
  // No cell of the row holds a character.
  bool isRowEmpty(int index) const;

  // A character (base and combining marks, 0-terminated up to `maxChars`) written with `pen`.
  void put(int rowIndex, int column, const uint32_t* chars, int maxChars, int width, const TerminalCell& pen);
  // Columns [startColumn, endColumn) of rows [startRow, endRow) become `blank`; a selective
  // erase spares protected cells.
  void erase(int startRow, int endRow, int startColumn, int endColumn, bool selective, const TerminalCell& blank);
  // Scrolls the rectangle `downward` rows up (negative: down) and `rightward` columns left
  // (negative: right), as libvterm's state means it; rows leaving the top of a full-width
  // rectangle that starts at row 0 go to `scrolledOff` when it is given.
  void scroll(int startRow, int endRow, int startColumn, int endColumn, int downward, int rightward,
              const TerminalCell& blank, const ScrolledOff& scrolledOff);
  // New size; cells keep their place, new ones are `blank`.
  void resize(int columns, int rows, const TerminalCell& blank);

  // Makes each cell's width follow the tails after it and empties tails whose character
  // was overwritten or erased; done on every line handed out of the screen.
  static void settle(TerminalLine& line);

 private:
  void moveRows(int startRow, int endRow, int downward);
  void moveCells(int startRow, int endRow, int destinationColumn, int sourceColumn, int count);

  int columns_;
  int rows_;
  std::vector<TerminalLine> lines_;
  int top_ = 0;  // where row 0 is in lines_
};

}  // namespace quorindal
