// Escape sequences and CSI sequences: what each does to the cursor, the screens and the
// modes. Every count is clamped to the screen before it is used.
#include "ssh/terminal/terminal_model.h"

#include <algorithm>

namespace quorindal {

// Carries out the sequences the parser has recognised, as changes to the cursor, pen, modes,
// margins, tab stops and cells. ESC sequences enter through `escapeSequence`; CSI sequences other
// than plain SGR enter through `otherControlSequence`, which hands those with a leader on to
// `privateControlSequence`. Operations on many cells share one pattern: clamp the range, charge it
// to `spend` so a bounded write can pause after the sequence, then have the current screen erase
// or scroll with `blank()` as the filler. They work on whichever screen `altScreen_` selects,
// while cursor, pen and margins are shared by both screens.
void TerminalModel::escapeSequence(const TerminalSequence& sequence) {
  const char32_t final = sequence.final;
  switch (sequence.intermediate()) {
    case 0:
      switch (final) {
        case U'7':
          saveCursor();
          break;
        case U'8':
          restoreCursor();
          break;
        case U'D':
          // ESC with a letter from D to O here is the 7-bit form of a C1 control, whose code is
          // the letter plus 0x40: D is 0x44, so 0x84. Both forms thus share one implementation in
          // `execute`.
          execute(0x84);
          break;
        case U'E':
          execute(0x85);
          break;
        case U'H':
          execute(0x88);
          break;
        case U'M':
          execute(0x8D);
          break;
        case U'N':
          execute(0x8E);
          break;
        case U'O':
          execute(0x8F);
          break;
        case U'c':
          reset(true);
          break;
        case U'=':
          inputModes_.applicationKeypad = true;
          break;
        case U'>':
          inputModes_.applicationKeypad = false;
          break;
        case U'n':
          // A locking shift: the set stays in use until another shift, unlike `singleShift_`,
          // which serves one character.
          shift_ = 2;
          break;
        case U'o':
          shift_ = 3;
          break;
        case U'Z':
          reply(QStringLiteral("\x1b[?1;2c"));
          break;
        default:
          break;
      }
      break;
    case '#':
      if (final == U'8') {  // DECALN: the screen filled with E, as an erase fills it
        resetMargins();
        // A fresh cell rather than `penCell()`, so the pattern does not take on the pen's look.
        TerminalCell cell;
        cell.codepoint = U'E';
        spend(qint64(rows_) * columns_);
        screen().erase(0, rows_, 0, columns_, false, cell);
        moveCursor(0, 0);
      }
      break;
    case '(':
    case ')':
    case '*':
    case '+': {
      const auto set = final == U'0' ? Charset::lineDrawing : final == U'A' ? Charset::british : Charset::ascii;
      // The four intermediates are consecutive characters, so the difference is the slot, 0 to 3:
      // ESC ) 0 puts line drawing in slot 1, the one SO selects. A final that is neither 0 nor A
      // selects ASCII.
      charsets_[size_t(sequence.intermediate() - '(')] = set;
      break;
    }
    default:
      break;
  }
}

void TerminalModel::otherControlSequence(const TerminalSequence& s) {
  if (s.leader != 0) {
    privateControlSequence(s);
    return;
  }
  const char intermediate = s.intermediate();
  if (intermediate == ' ') {
    if (s.final == U'q') {  // DECSCUSR
      const int style = s.parameter(0, 0);
      if (style > 6) return;
      // Odd styles blink and even ones are steady, except 0, which blinks like 1. Style 4 is thus
      // a steady underline and 5 a blinking bar; a style above 6 has already returned with the
      // cursor unchanged.
      cursorBlink_ = style == 0 || style % 2 == 1;
      cursorShape_ = style <= 2   ? TerminalCursorShape::block
                     : style <= 4 ? TerminalCursorShape::underline
                                  : TerminalCursorShape::bar;
      touch();
    } else if (s.final == U'@' || s.final == U'A') {  // SL, SR
      const int count = std::min(s.count(0), columns_);
      const int left = sideMargins_ ? left_ : 0;
      const int right = sideMargins_ ? right_ : columns_;
      spend(qint64(bottom_ - top_) * (right - left));
      // A positive column count moves cells left, a negative one right. The whole scroll region
      // moves, wherever the cursor is.
      screen().scroll(top_, bottom_, left, right, 0, s.final == U'@' ? count : -count, blank(), nullptr);
      touch();
    }
    return;
  }
  if (intermediate == '"') {
    if (s.final == U'q') {  // DECSCA
      protectedPen_ = s.parameter(0, 0) == 1;
      // Printing uses the cached `penBits_` and `plainPen_`, so they must follow the protection
      // flag as well as the colours.
      penChanged();
    }
    return;
  }
  if (intermediate == '!') {
    if (s.final == U'p') reset(false);  // DECSTR
    return;
  }
  if (intermediate == '$') {
    if (s.final == U'p') requestMode(s);
    return;
  }
  if (intermediate == '\'') {
    // DECIC, DECDC: columns inserted or deleted at the cursor, within the margins.
    if ((s.final != U'}' && s.final != U'~') || !inScrollRegion() || !inSideMargins()) return;
    const int count = std::min(s.count(0), columns_);
    const int right = sideMargins_ ? right_ : columns_;
    spend(qint64(bottom_ - top_) * (right - cursorColumn_));
    // Each row of the region shifts, not just the cursor's, but only from the cursor's column to
    // the right margin; cells left of the cursor stay.
    screen().scroll(top_, bottom_, cursorColumn_, right, 0, s.final == U'}' ? -count : count, blank(), nullptr);
    touch();
    return;
  }
  // Ignored here so that an unknown intermediate is not run as the plain sequence with the same
  // final.
  if (intermediate != 0) return;

  const int first = s.parameter(0, 0);
  switch (s.final) {
    case U'@':
      insertCharacters(s.count(0));
      break;
    case U'A':
      moveCursorRelative(-std::min(s.count(0), rows_), 0);
      break;
    case U'B':
    case U'e':
      moveCursorRelative(std::min(s.count(0), rows_), 0);
      break;
    case U'C':
    case U'a':
      moveCursorRelative(0, std::min(s.count(0), columns_));
      break;
    case U'D':
      moveCursorRelative(0, -std::min(s.count(0), columns_));
      break;
    case U'E':
      moveCursorRelative(std::min(s.count(0), rows_), 0);
      carriageReturn();
      break;
    case U'F':
      moveCursorRelative(-std::min(s.count(0), rows_), 0);
      carriageReturn();
      break;
    case U'G':
    case U'`':
      // `setCursorPosition` applies origin mode, so the present row is passed relative to the top
      // margin: with `top_` 5 and the cursor on row 7 it gets 2, and the row stays 7.
      setCursorPosition(originMode_ ? cursorRow_ - top_ : cursorRow_, std::min(s.count(0), columns_) - 1);
      break;
    case U'H':
    case U'f':
      setCursorPosition(std::min(s.count(0), rows_) - 1, std::min(s.count(1), columns_) - 1);
      break;
    case U'I':
      pendingWrap_ = false;
      tab(std::min(s.count(0), columns_));
      break;
    case U'J':
      eraseInDisplay(first, false);
      break;
    case U'K':
      eraseInLine(first, false);
      break;
    case U'L':
      insertLines(s.count(0));
      break;
    case U'M':
      deleteLines(s.count(0));
      break;
    case U'P':
      deleteCharacters(s.count(0));
      break;
    case U'S':
      scrollUp(std::min(s.count(0), rows_));
      break;
    case U'T':
      if (s.size <= 1) scrollDown(std::min(s.count(0), rows_));  // with more it is a mouse report
      break;
    case U'X':
      eraseCharacters(s.count(0));
      break;
    case U'Z':
      backTab(std::min(s.count(0), columns_));
      break;
    case U'b':
      repeatLast(s.count(0));
      break;
    case U'c':
      if (first == 0) reply(QStringLiteral("\x1b[?1;2c"));
      break;
    case U'd':
      // The column is kept in the same way as the row is for CHA above; the left margin counts
      // only when origin mode and side margins are both on.
      setCursorPosition(std::min(s.count(0), rows_) - 1, cursorColumn_ - (originMode_ && sideMargins_ ? left_ : 0));
      break;
    case U'g':
      // The index is in range because a pending wrap is a flag: the cursor stays on the last
      // column, not one past it.
      if (first == 0) tabStops_[size_t(cursorColumn_)] = false;
      if (first == 3) std::fill(tabStops_.begin(), tabStops_.end(), false);
      break;
    case U'h':
    case U'l':
      setModes(s, s.final == U'h');
      break;
    case U'n':
      if (first == 5) reply(QStringLiteral("\x1b[0n"));
      if (first == 6) {
        // Reported in the coordinates CUP takes, so a program can send the answer back to return
        // here: with origin mode on, `top_` 4 and the cursor on row 6, the row reported is 3.
        const int row = originMode_ ? cursorRow_ - top_ : cursorRow_;
        const int column = originMode_ && sideMargins_ ? cursorColumn_ - left_ : cursorColumn_;
        reply(QStringLiteral("\x1b[%1;%2R").arg(row + 1).arg(column + 1));
      }
      break;
    case U'r':
      setMargins(s.parameter(0, 1), s.parameter(1, rows_));
      break;
    case U's':
      // The same final has two meanings, and DECLRMM decides: side margins while it is on, save
      // cursor otherwise.
      if (sideMargins_) {
        setSideMargins(s.parameter(0, 1), s.parameter(1, columns_));
      } else {
        saveCursor();
      }
      break;
    case U'u':
      restoreCursor();
      break;
    default:
      break;
  }
}

void TerminalModel::privateControlSequence(const TerminalSequence& s) {
  if (s.leader == '>' && s.final == U'c' && s.intermediateCount == 0) {
    if (s.parameter(0, 0) == 0) reply(QStringLiteral("\x1b[>0;100;0c"));
    return;
  }
  if (s.leader != '?') return;
  if (s.intermediate() == '$' && s.final == U'p') {
    requestMode(s);
    return;
  }
  if (s.intermediateCount != 0) return;
  switch (s.final) {
    case U'h':
    case U'l':
      for (int i = 0; i < s.size; ++i) {
        // One sequence may list several modes; they are applied from left to right. Sub-parameters
        // and negative values are passed over.
        if (!s.isSubParameter(i) && s.values[size_t(i)] >= 0) setPrivateMode(s.values[size_t(i)], s.final == U'h');
      }
      break;
    case U'J':
      eraseInDisplay(s.parameter(0, 0), true);
      break;
    case U'K':
      eraseInLine(s.parameter(0, 0), true);
      break;
    case U'n':
      if (s.parameter(0, 0) == 6) {
        const int row = originMode_ ? cursorRow_ - top_ : cursorRow_;
        reply(QStringLiteral("\x1b[?%1;%2R").arg(row + 1).arg(cursorColumn_ + 1));
      }
      break;
    default:
      break;
  }
}

// Rows from the cursor down to the bottom margin move down, and those pushed past it are lost. The
// count stops at the rows available: with the cursor on row 20 and `bottom_` 24, at most 4.
// Outside the margins nothing happens, and a pending wrap stays.
void TerminalModel::insertLines(int count) {
  if (!inScrollRegion() || !inSideMargins()) return;
  const int left = sideMargins_ ? left_ : 0;
  const int right = sideMargins_ ? right_ : columns_;
  spend(qint64(bottom_ - cursorRow_) * (right - left));
  screen().scroll(cursorRow_, bottom_, left, right, -std::min(count, bottom_ - cursorRow_), 0, blank(), nullptr);
  pendingWrap_ = false;
  touch();
}

// The reverse of `insertLines` over the same rows: a positive count pulls the rows below up to the
// cursor and opens blank ones above the bottom margin.
void TerminalModel::deleteLines(int count) {
  if (!inScrollRegion() || !inSideMargins()) return;
  const int left = sideMargins_ ? left_ : 0;
  const int right = sideMargins_ ? right_ : columns_;
  spend(qint64(bottom_ - cursorRow_) * (right - left));
  screen().scroll(cursorRow_, bottom_, left, right, std::min(count, bottom_ - cursorRow_), 0, blank(), nullptr);
  pendingWrap_ = false;
  touch();
}

// Only the side margins matter, so this also works on rows outside the scroll region. Cells move
// right up to `rightEdge()` and drop off there: at column 78 of 80, a count of 5 becomes 2.
void TerminalModel::insertCharacters(int count) {
  if (!inSideMargins()) return;
  const int right = rightEdge();
  spend(right - cursorColumn_);
  screen().scroll(cursorRow_, cursorRow_ + 1, cursorColumn_, right, 0, -std::min(count, right - cursorColumn_), blank(),
                  nullptr);
  pendingWrap_ = false;
  touch();
}

// Bounded as `insertCharacters` is; the cells that open at the right edge take the pen's colours.
void TerminalModel::deleteCharacters(int count) {
  if (!inSideMargins()) return;
  const int right = rightEdge();
  spend(right - cursorColumn_);
  screen().scroll(cursorRow_, cursorRow_ + 1, cursorColumn_, right, 0, std::min(count, right - cursorColumn_), blank(),
                  nullptr);
  pendingWrap_ = false;
  touch();
}

// Margins play no part: the erase covers the full width and height. A selective erase spares
// protected cells. An unknown mode returns early, leaving the pending wrap as it was.
void TerminalModel::eraseInDisplay(int mode, bool selective) {
  TerminalScreen& current = screen();
  spend(qint64(rows_) * columns_);
  switch (mode) {
    case 0:
      // Two steps, as the cursor's row is erased only in part; on the last row the second range is
      // empty.
      current.erase(cursorRow_, cursorRow_ + 1, cursorColumn_, columns_, selective, blank());
      current.erase(cursorRow_ + 1, rows_, 0, columns_, selective, blank());
      break;
    case 1:
      current.erase(0, cursorRow_, 0, columns_, selective, blank());
      current.erase(cursorRow_, cursorRow_ + 1, 0, cursorColumn_ + 1, selective, blank());
      break;
    case 2:
      current.erase(0, rows_, 0, columns_, selective, blank());
      break;
    case 3:
      // The saved lines go (what `clear` asks for); their numbers are not reused.
      if (!altScreen_ && !selective) {
        spend(qint64(scrollback_.size()) * columns_);
        // A limit of 0 makes the scrollback let go of its lines, so the old limit must be read
        // first. The dropped count grows by what the size loses, and `screenTop()` holds: 300
        // dropped and 200 kept become 500 and 0. The alternate screen has no scrollback, so it
        // leaves these lines alone.
        const int limit = scrollback_.limit();
        scrollback_.setLimit(0);
        scrollback_.setLimit(limit);
      }
      break;
    default:
      return;
  }
  pendingWrap_ = false;
  touch();
}

void TerminalModel::eraseInLine(int mode, bool selective) {
  TerminalScreen& current = screen();
  spend(columns_);
  switch (mode) {
    case 0:
      // To the end in the default look, what programs redrawing a screen send after each row.
      if (!selective && blank().isPlainBlank()) {
        current.eraseRowEnd(cursorRow_, cursorColumn_);
      } else {
        // A pen with a background colour lands here, since the erased cells must carry that
        // colour.
        current.erase(cursorRow_, cursorRow_ + 1, cursorColumn_, columns_, selective, blank());
      }
      break;
    case 1:
      // The end is exclusive, so the 1 added takes in the cursor's own cell.
      current.erase(cursorRow_, cursorRow_ + 1, 0, cursorColumn_ + 1, selective, blank());
      break;
    case 2:
      current.erase(cursorRow_, cursorRow_ + 1, 0, columns_, selective, blank());
      break;
    default:
      return;
  }
  pendingWrap_ = false;
  touch();
}

void TerminalModel::eraseCharacters(int count) {
  // Bounded by the screen's edge, not the right margin: at column 75 of 80, a count of 10 becomes
  // 5.
  count = std::min(count, columns_ - cursorColumn_);
  spend(count);
  screen().erase(cursorRow_, cursorRow_ + 1, cursorColumn_, cursorColumn_ + count, false, blank());
  pendingWrap_ = false;
  touch();
}

// Takes 1-based inclusive rows and stores a 0-based half-open range: 5 and 20 become `top_` 4 and
// `bottom_` 20, 16 rows. A bottom of 0 means the last row. A region needs at least two rows;
// otherwise the old margins and the cursor stay.
void TerminalModel::setMargins(int top, int bottom) {
  top = std::clamp(top, 1, rows_);
  bottom = std::clamp(bottom == 0 ? rows_ : bottom, 1, rows_);
  if (top >= bottom) return;
  top_ = top - 1;
  bottom_ = bottom;
  // Comes after the margins are stored, because in origin mode the home position depends on them.
  setCursorPosition(0, 0);
}

// Converts columns as `setMargins` does rows, with a minimum of two. Reached only while
// `sideMargins_` is on.
void TerminalModel::setSideMargins(int left, int right) {
  left = std::clamp(left, 1, columns_);
  right = std::clamp(right == 0 ? columns_ : right, 1, columns_);
  if (left >= right) return;
  left_ = left - 1;
  right_ = right;
  setCursorPosition(0, 0);
}

// Leaves the `sideMargins_` flag alone; if it is on, the margins simply span the full width.
void TerminalModel::resetMargins() {
  top_ = 0;
  bottom_ = rows_;
  left_ = 0;
  right_ = columns_;
}

void TerminalModel::resetTabStops() {
  // Also sizes the vector to the current width, which indexing by the cursor's column relies on.
  // With 80 columns the stops are 0, 8 and so on to 72.
  tabStops_.assign(size_t(columns_), false);
  for (int c = 0; c < columns_; c += 8) tabStops_[size_t(c)] = true;
}

void TerminalModel::saveCursor() {
  SavedCursor& saved = altScreen_ ? savedAlternate_ : savedPrimary_;
  // Each screen has its own slot, so a save on the alternate screen keeps the primary's. The
  // values are matched by position: their order must stay that of the `SavedCursor` fields, as
  // swapping two of the same type would still compile.
  saved = {cursorRow_, cursorColumn_, pen_, protectedPen_, originMode_, autowrap_, charsets_, shift_};
}

// The slot is not used up, so it can be restored again. Without an earlier save it holds the
// defaults: top left, default pen, autowrap on.
void TerminalModel::restoreCursor() {
  const SavedCursor& saved = altScreen_ ? savedAlternate_ : savedPrimary_;
  pen_ = saved.pen;
  protectedPen_ = saved.protectedPen;
  penChanged();
  originMode_ = saved.originMode;
  autowrap_ = saved.autowrap;
  charsets_ = saved.charsets;
  shift_ = saved.shift;
  // The saved position is absolute, hence `moveCursor` rather than `setCursorPosition`, which
  // would add the margins in origin mode.
  moveCursor(saved.row, saved.column);
}

void TerminalModel::switchScreen(bool alternate) {
  if (alternate == altScreen_) return;
  // Built once and kept, so its cells outlast a return to the primary screen.
  if (alternate && !alternate_) alternate_.emplace(columns_, rows_, false);  // its rows are never kept
  altScreen_ = alternate;
  spend(rows_);
  // Must follow the change of `altScreen_`, so that `screen()` is the one coming into view. It
  // then gets the current epoch, and all its rows are marked for the next snapshot.
  screen().setEpoch(epoch_);
  layoutEpoch_ = epoch_;
  screen().touchAll();
  touch();
}

// A soft reset restores the pen, modes, margins and both saved cursors but leaves cells, cursor
// position and tab stops. A hard one goes on to switch to the primary screen and clear it.
void TerminalModel::reset(bool hard) {
  pen_ = {};
  protectedPen_ = false;
  penChanged();
  autowrap_ = true;
  originMode_ = false;
  insertMode_ = false;
  sideMargins_ = false;
  cursorVisible_ = true;
  charsets_ = {};
  shift_ = 0;
  singleShift_ = -1;
  inputModes_.applicationCursorKeys = false;
  inputModes_.applicationKeypad = false;
  resetMargins();
  savedPrimary_ = {};
  savedAlternate_ = {};
  if (!hard) {
    touch();
    return;
  }
  // Comes before the erase and the cursor move, so that both act with the primary screen current.
  switchScreen(false);
  inputModes_ = {};
  reverseVideo_ = false;
  cursorBlink_ = true;
  cursorShape_ = TerminalCursorShape::block;
  lastPrinted_ = 0;
  resetTabStops();
  spend(qint64(rows_) * columns_);
  // The pen was reset above, so `blank()` has the default colours here.
  primary_.erase(0, rows_, 0, columns_, false, blank());
  moveCursor(0, 0);
  // Set here too, because `switchScreen` returns early when the primary screen was already
  // showing.
  layoutEpoch_ = epoch_;
}

}  // namespace quorindal
