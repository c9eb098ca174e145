#include "ssh/terminal/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

namespace quorindal {
namespace {

void eraseMarks(TerminalLine& line, int from, int to) {
  if (line.marks.empty()) return;
  std::erase_if(line.marks, [&](const auto& mark) { return mark.first >= from && mark.first < to; });
}

}  // namespace

TerminalScreen::TerminalScreen(int columns, int rows, const TerminalCell& blank)
    : columns_(columns), rows_(rows), lines_(size_t(rows)) {
  for (TerminalLine& line : lines_) line.cells.assign(size_t(columns), blank);
}

bool TerminalScreen::isRowEmpty(int index) const {
  const auto& cells = row(index).cells;
  return std::all_of(cells.begin(), cells.end(), [](const TerminalCell& cell) { return cell.codepoint == 0; });
}

void TerminalScreen::put(int rowIndex, int column, const uint32_t* chars, int maxChars, int width,
                         const TerminalCell& pen) {
  if (rowIndex < 0 || rowIndex >= rows_ || column < 0 || column >= columns_) return;
  TerminalLine& line = row(rowIndex);
  TerminalCell& cell = line.cells[size_t(column)];
  cell = pen;
  cell.codepoint = chars[0];
  cell.width = quint8(std::max(width, 1));
  eraseMarks(line, column, column + 1);
  if (maxChars > 1 && chars[1] != 0) {
    std::u32string marks;
    for (int i = 1; i < maxChars && chars[i] != 0; ++i) marks += char32_t(chars[i]);
    line.marks.emplace_back(column, std::move(marks));
  }
  for (int tail = column + 1; tail < column + width && tail < columns_; ++tail) {
    TerminalCell& half = line.cells[size_t(tail)];
    half = pen;
    half.codepoint = TerminalCell::kWideTail;
    half.width = 1;
    eraseMarks(line, tail, tail + 1);
  }
}

void TerminalScreen::erase(int startRow, int endRow, int startColumn, int endColumn, bool selective,
                           const TerminalCell& blank) {
  startRow = std::max(startRow, 0);
  endRow = std::min(endRow, rows_);
  startColumn = std::max(startColumn, 0);
  endColumn = std::min(endColumn, columns_);
  for (int r = startRow; r < endRow; ++r) {
    TerminalLine& line = row(r);
    if (!selective && startColumn == 0 && endColumn == columns_) {
      // A whole row (also one whose storage came back shorter from the scrollback).
      line.cells.assign(size_t(columns_), blank);
      line.marks.clear();
      continue;
    }
    if (line.width() != columns_) line.cells.resize(size_t(columns_), blank);
    if (!selective) eraseMarks(line, startColumn, endColumn);
    for (int c = startColumn; c < endColumn; ++c) {
      TerminalCell& cell = line.cells[size_t(c)];
      if (selective) {
        if (cell.protectedCell) continue;
        eraseMarks(line, c, c + 1);
      }
      cell = blank;
    }
  }
}

void TerminalScreen::scroll(int startRow, int endRow, int startColumn, int endColumn, int downward, int rightward,
                            const TerminalCell& blank, const ScrolledOff& scrolledOff) {
  const int height = endRow - startRow;
  const int width = endColumn - startColumn;
  if (height <= 0 || width <= 0) return;
  // A scroll past the whole area only empties it (and keeps nothing).
  if (std::abs(downward) >= height || std::abs(rightward) >= width) {
    erase(startRow, endRow, startColumn, endColumn, false, blank);
    return;
  }
  if (rightward == 0 && startColumn == 0 && endColumn == columns_) {
    if (downward > 0 && startRow == 0 && scrolledOff) {
      for (int r = 0; r < downward; ++r) scrolledOff(row(r));
    }
    if (startRow == 0 && endRow == rows_) {
      top_ = (top_ + downward + rows_) % rows_;  // the whole screen: the ring turns
    } else {
      moveRows(startRow, endRow, downward);
    }
    if (downward > 0) {
      erase(endRow - downward, endRow, 0, columns_, false, blank);
    } else {
      erase(startRow, startRow - downward, 0, columns_, false, blank);
    }
    return;
  }
  // Part of the width (inserted or deleted characters, side margins): cells move.
  const int destinationColumn = rightward >= 0 ? startColumn : startColumn - rightward;
  const int sourceColumn = rightward >= 0 ? startColumn + rightward : startColumn;
  const int count = width - std::abs(rightward);
  if (downward >= 0) {
    for (int r = startRow; r < endRow - downward; ++r)
      moveCells(r, r + downward, destinationColumn, sourceColumn, count);
  } else {
    for (int r = endRow - 1; r >= startRow - downward; --r)
      moveCells(r, r + downward, destinationColumn, sourceColumn, count);
  }
  // What the move left behind, as libvterm's state expects.
  int eraseStartRow = startRow;
  int eraseEndRow = endRow;
  int eraseStartColumn = startColumn;
  int eraseEndColumn = endColumn;
  if (downward > 0) eraseStartRow = endRow - downward;
  if (downward < 0) eraseEndRow = startRow - downward;
  if (rightward > 0) eraseStartColumn = endColumn - rightward;
  if (rightward < 0) eraseEndColumn = startColumn - rightward;
  erase(eraseStartRow, eraseEndRow, eraseStartColumn, eraseEndColumn, false, blank);
}

void TerminalScreen::moveRows(int startRow, int endRow, int downward) {
  // Only the rows that stay matter: the vacated ones are erased afterwards.
  if (downward > 0) {
    for (int r = startRow; r < endRow - downward; ++r) std::swap(row(r), row(r + downward));
  } else {
    const int upward = -downward;
    for (int r = endRow - 1; r >= startRow + upward; --r) std::swap(row(r), row(r - upward));
  }
}

// Row `destinationRow` takes `count` cells (and their marks) of row `sourceRow`.
void TerminalScreen::moveCells(int destinationRow, int sourceRow, int destinationColumn, int sourceColumn, int count) {
  const TerminalLine& source = row(sourceRow);
  const std::vector<TerminalCell> cells(source.cells.begin() + sourceColumn,
                                        source.cells.begin() + sourceColumn + count);
  std::vector<std::pair<int, std::u32string>> moved;
  for (const auto& [column, marks] : source.marks) {
    if (column >= sourceColumn && column < sourceColumn + count) {
      moved.emplace_back(column - sourceColumn + destinationColumn, marks);
    }
  }
  TerminalLine& destination = row(destinationRow);
  std::copy(cells.begin(), cells.end(), destination.cells.begin() + destinationColumn);
  eraseMarks(destination, destinationColumn, destinationColumn + count);
  for (auto& mark : moved) destination.marks.push_back(std::move(mark));
}

void TerminalScreen::resize(int columns, int rows, const TerminalCell& blank) {
  std::vector<TerminalLine> lines(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    if (r < rows_) {
      lines[size_t(r)] = std::move(row(r));
      eraseMarks(lines[size_t(r)], columns, std::max(columns_, columns));
    }
    lines[size_t(r)].cells.resize(size_t(columns), blank);
  }
  lines_ = std::move(lines);
  columns_ = columns;
  rows_ = rows;
  top_ = 0;
}

void TerminalScreen::settle(TerminalLine& line) {
  auto& cells = line.cells;
  for (size_t c = 0; c < cells.size(); ++c) {
    TerminalCell& cell = cells[c];
    if (cell.isWideTail()) {
      // A tail whose character was overwritten or erased is an empty cell.
      if (c == 0 || cells[c - 1].isWideTail()) cell.codepoint = 0;
      cell.width = 1;
      continue;
    }
    cell.width = c + 1 < cells.size() && cells[c + 1].isWideTail() ? 2 : 1;
  }
}

}  // namespace quorindal
