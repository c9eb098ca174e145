#include "ssh/terminal/terminal_screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorindal {
namespace {

// Blanks a wide character's half whose other half is gone, at the border between the cells
// `column - 1` and `column`.
void repairBorder(TerminalLine& line, int column) {
  auto& cells = line.cells;
  const int width = line.width();
  if (column < 0 || column > width) return;
  if (column < width && cells[size_t(column)].isWideTail() &&
      (column == 0 || cells[size_t(column - 1)].width != 2 || cells[size_t(column - 1)].isWideTail())) {
    cells[size_t(column)] = TerminalCell{};
  }
  if (column > 0) {
    TerminalCell& before = cells[size_t(column - 1)];
    if (before.width == 2 && !before.isWideTail() && (column == width || !cells[size_t(column)].isWideTail())) {
      before = TerminalCell{};
      TerminalScreen::eraseMarks(line, column - 1, column);
    }
  }
}

}  // namespace

// A cell is written as one vector (or two words): g++ copies a TerminalCell field by field,
// and erasing or scrolling with a colour (a program's status line, its background) writes
// whole rows of them.
void TerminalScreen::fill(TerminalLine& line, int from, int to, const TerminalCell& blank) {
  TerminalScreen::materialize(line, from);
  if (line.width() < to) line.cells.grow(size_t(to - line.width()));
  TerminalCell* const end = line.cells.data() + to;
#if defined(__SSE2__)
  const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&blank));
#pragma GCC unroll 4
  for (TerminalCell* cell = line.cells.data() + from; cell != end; ++cell) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), bits);
  }
#else
  quint64 words[2];
  std::memcpy(words, &blank, sizeof words);
  for (TerminalCell* cell = line.cells.data() + from; cell != end; ++cell) {
    std::memcpy(static_cast<void*>(cell), words, sizeof words);
  }
#endif
}

TerminalScreen::TerminalScreen(int columns, int rows, bool keepsLooks)
    : columns_(columns),
      rows_(rows),
      lines_(size_t(rows)),
      stamps_(size_t(rows), 1),
      order_(size_t(rows)),
      keepsLooks_(keepsLooks) {
  for (TerminalLine& line : lines_) line.plainText = line.plainLook = line.looksKnown = true;
  std::iota(order_.begin(), order_.end(), quint16(0));
}

bool TerminalScreen::isRowEmpty(int index) const {
  const auto& cells = row(index).cells;
  return std::all_of(cells.begin(), cells.end(), [](const TerminalCell& cell) { return cell.codepoint == 0; });
}

void TerminalScreen::eraseMarks(TerminalLine& line, int from, int to) {
  if (line.marks.empty()) return;
  std::erase_if(line.marks, [&](const auto& mark) { return mark.first >= from && mark.first < to; });
}

void TerminalScreen::clearCutWideHalves(TerminalLine& line, int from, int to, const TerminalCell& blank) {
  auto& cells = line.cells;
  if (from > 0 && from < line.width() && cells[size_t(from)].isWideTail()) {
    cells[size_t(from - 1)] = blank;
    eraseMarks(line, from - 1, from);
  }
  if (to > 0 && to < line.width() && cells[size_t(to)].isWideTail()) cells[size_t(to)] = blank;
}

void TerminalScreen::erase(int startRow, int endRow, int startColumn, int endColumn, bool selective,
                           const TerminalCell& blank) {
  startRow = std::max(startRow, 0);
  endRow = std::min(endRow, rows_);
  startColumn = std::max(startColumn, 0);
  endColumn = std::min(endColumn, columns_);
  if (startColumn >= endColumn) return;
  const bool plain = !selective && blank.isPlainBlank();
  for (int r = startRow; r < endRow; ++r) {
    // Plain blanks keep a row of plain text (or of the default look) what it was.
    TerminalLine& line = plain ? editPlain(r) : edit(r);
    if (endColumn == columns_) line.wrapped = false;
    if (plain && startColumn == 0 && endColumn == columns_) {
      clearRow(line);
      continue;
    }
    if (plain && endColumn >= line.width()) {
      // The stored cells end inside the erased columns: they are cut there.
      if (startColumn < line.width()) cutRow(line, startColumn);
      continue;
    }
    clearCutWideHalves(line, startColumn, endColumn, blank);
    if (!selective) {
      eraseMarks(line, startColumn, endColumn);
      fill(line, startColumn, endColumn, blank);
      continue;
    }
    materialize(line, endColumn);
    for (int c = startColumn; c < endColumn; ++c) {
      TerminalCell& cell = line.cells[size_t(c)];
      if (cell.protectedCell) continue;
      eraseMarks(line, c, c + 1);
      cell = blank;
    }
    repairBorder(line, startColumn);
    repairBorder(line, endColumn);
  }
}

void TerminalScreen::cutRow(TerminalLine& line, int column) {
  clearCutWideHalves(line, column, line.width(), TerminalCell{});
  if (!line.marks.empty()) eraseMarks(line, column, std::max(line.width(), column + 1));
  line.cells.resize(size_t(column));
}

void TerminalScreen::scroll(int startRow, int endRow, int startColumn, int endColumn, int downward, int rightward,
                            const TerminalCell& blank, const ScrolledOff& scrolledOff) {
  startRow = std::max(startRow, 0);
  endRow = std::min(endRow, rows_);
  startColumn = std::max(startColumn, 0);
  endColumn = std::min(endColumn, columns_);
  const int height = endRow - startRow;
  const int width = endColumn - startColumn;
  if (height <= 0 || width <= 0 || (downward == 0 && rightward == 0)) return;
  // A scroll past the whole area only empties it (and keeps nothing).
  if (std::abs(downward) >= height || std::abs(rightward) >= width) {
    if (downward > 0 && rightward == 0 && startRow == 0 && startColumn == 0 && endColumn == columns_ && scrolledOff) {
      for (int r = 0; r < height; ++r) scrolledOff(lines_[slot(r)]);
      // The rows below the region kept their text while their numbers moved on.
      if (endRow < rows_) movedEpoch_ = epoch_;
    }
    erase(startRow, endRow, startColumn, endColumn, false, blank);
    return;
  }
  if (rightward == 0 && startColumn == 0 && endColumn == columns_) {
    const bool kept = downward > 0 && startRow == 0 && scrolledOff;
    if (kept) {
      for (int r = 0; r < downward; ++r) scrolledOff(lines_[slot(r)]);
    }
    if (startRow == 0 && endRow == rows_) {
      // The whole screen: the ring turns. Rows that went to the scrollback took their line
      // numbers along, so the rows that only moved still hold their numbers' text; any other
      // turn (down, or up with nothing kept) put new text under every number.
      top_ = (top_ + downward + rows_) % rows_;
      if (!kept) movedEpoch_ = epoch_;
    } else {
      // The moved rows are stamped; rows below the region keep their text under new numbers.
      if (kept) movedEpoch_ = epoch_;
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
  // What the move left behind.
  int eraseStartRow = startRow;
  int eraseEndRow = endRow;
  int eraseStartColumn = startColumn;
  int eraseEndColumn = endColumn;
  if (downward > 0) eraseStartRow = endRow - downward;
  if (downward < 0) eraseEndRow = startRow - downward;
  if (rightward > 0) eraseStartColumn = endColumn - rightward;
  if (rightward < 0) eraseEndColumn = startColumn - rightward;
  if (downward != 0) erase(eraseStartRow, eraseEndRow, startColumn, endColumn, false, blank);
  if (rightward != 0) erase(startRow, endRow, eraseStartColumn, eraseEndColumn, false, blank);
  // Wide characters cut by the borders of the rectangle lose their other half.
  for (int r = startRow; r < endRow; ++r) {
    TerminalLine& line = edit(r);
    repairBorder(line, startColumn);
    repairBorder(line, endColumn);
    if (rightward > 0) repairBorder(line, endColumn - rightward);
    if (rightward < 0) repairBorder(line, startColumn - rightward);
  }
}

void TerminalScreen::moveRows(int startRow, int endRow, int downward) {
  // The rows stay where they are stored, what they hold and what is known of it; their places
  // turn, the vacated ones (erased afterwards) coming round to the other end. On a ring
  // turned by scrolls of the whole screen the places are put in order first.
  if (top_ != 0) {
    std::rotate(order_.begin(), order_.begin() + top_, order_.end());
    top_ = 0;
  }
  const auto first = order_.begin() + startRow;
  const auto last = order_.begin() + endRow;
  std::rotate(first, downward > 0 ? first + downward : last + downward, last);
  for (auto place = first; place != last; ++place) stamps_[*place] = epoch_;
}

// Row `destinationRow` takes `count` cells (and their marks) of row `sourceRow`.
void TerminalScreen::moveCells(int destinationRow, int sourceRow, int destinationColumn, int sourceColumn, int count) {
  TerminalLine& source = edit(sourceRow);
  materialize(source, sourceColumn + count);
  const std::vector<TerminalCell> cells(source.cells.begin() + sourceColumn,
                                        source.cells.begin() + sourceColumn + count);
  std::vector<std::pair<int, std::u32string>> moved;
  for (const auto& [column, marks] : source.marks) {
    if (column >= sourceColumn && column < sourceColumn + count) {
      moved.emplace_back(column - sourceColumn + destinationColumn, marks);
    }
  }
  TerminalLine& destination = edit(destinationRow);
  materialize(destination, destinationColumn + count);
  std::copy(cells.begin(), cells.end(), destination.cells.begin() + destinationColumn);
  eraseMarks(destination, destinationColumn, destinationColumn + count);
  for (auto& mark : moved) destination.marks.push_back(std::move(mark));
}

void TerminalScreen::resize(int columns, int rows) {
  std::vector<TerminalLine> lines(static_cast<size_t>(rows));
  // Rows below the old ones start empty.
  for (TerminalLine& line : lines) line.plainText = line.plainLook = line.looksKnown = true;
  for (int r = 0; r < std::min(rows, rows_); ++r) {
    TerminalLine& line = lines[size_t(r)];
    line = std::move(lines_[slot(r)]);
    if (line.width() > columns) {
      line.cells.resize(size_t(columns));
      eraseMarks(line, columns, std::max(columns_, line.width() + 1));
      repairBorder(line, columns);
      line.wrapped = false;
      line.plainLook = false;
      line.looksKnown = false;
    }
  }
  lines_ = std::move(lines);
  stamps_.assign(size_t(rows), epoch_);
  order_.resize(size_t(rows));
  std::iota(order_.begin(), order_.end(), quint16(0));
  columns_ = columns;
  rows_ = rows;
  top_ = 0;
}

void TerminalScreen::rotateDown(int count) {
  if (rows_ == 0) return;
  count %= rows_;
  top_ = (top_ - count + rows_) % rows_;
  touchAll();
}

}  // namespace quorindal
