/*
 * Holds the state of one terminal, with a primary and an alternate screen, scrollback, cursor and
 * input modes, and serves it as lines, selections and snapshots. User input is encoded with the
 * current modes and goes straight to the output handler through sendInput. Replies, titles, bells
 * and clipboard writes instead wait in pending fields until afterInput hands them out. Lines have
 * running numbers that span scrollback and screen, and epochs tell snapshot which rows changed
 * since the last picture.
 */
#include "ssh/terminal/terminal_model.h"

#include <QStringList>

#include <algorithm>

namespace quorindal {
namespace {

using terminal_input::modifiersOf;

// Unwritten cells end a word. The set holds 16-bit units, so a code point above 0xFFFF is never a
// separator.
bool isSeparator(const QSet<char16_t>& separators, const TerminalCell& cell) {
  if (cell.codepoint == 0) return true;
  return cell.codepoint <= 0xFFFF && separators.contains(char16_t(cell.codepoint));
}

}  // namespace

// primary_ is built from columns_ and rows_, so those two must be declared before it in the class.
// Sizes are clamped to at least 1, which keeps bounds such as rows_ - 1 valid.
TerminalModel::TerminalModel(const QSet<char16_t>& wordSeparators, int columns, int rows, QObject* parent)
    : QObject(parent),
      separators_(wordSeparators),
      columns_(std::clamp(columns, 1, kMaxColumns)),
      rows_(std::clamp(rows, 1, kMaxRows)),
      primary_(columns_, rows_),
      bottom_(rows_),
      right_(columns_) {
  resetTabStops();
}

TerminalModel::~TerminalModel() = default;

void TerminalModel::setOutputHandler(std::function<void(const QString&)> handler) {
  outputHandler_ = std::move(handler);
}

void TerminalModel::setResizeHandler(std::function<void(int, int)> handler) { resizeHandler_ = std::move(handler); }

// From here on input is dropped and pending replies are discarded, since both handlers are tested
// before use.
void TerminalModel::clearHandlers() {
  outputHandler_ = nullptr;
  resizeHandler_ = nullptr;
}

void TerminalModel::resize(int columns, int rows) {
  if (columns < 1 || rows < 1) return;
  columns = std::min(columns, kMaxColumns);
  rows = std::min(rows, kMaxRows);
  // Compared after the upper clamp, so asking again for an oversized screen does nothing.
  if (columns == columns_ && rows == rows_) return;
  resizeScreens(columns, rows);
  touch();
  // Listeners see the new layout before the resize handler is told, and the handler gets the
  // clamped size.
  afterInput();
  // A handler that outlives nothing: copy it, it may clear the handlers.
  if (const auto handler = resizeHandler_) handler(columns, rows);
}

void TerminalModel::paste(const QString& text) {
  if (text.isEmpty()) return;
  sendInput(terminal_input::paste(text, inputModes_));
}

// False means the key was not translated and the view may use it. A key that translates to empty
// text, such as F13, still returns true and sends nothing.
bool TerminalModel::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const std::optional<QString> sent = terminal_input::qtKey(key, modifiers, text, inputModes_);
  if (!sent) return false;
  sendInput(*sent);
  return true;
}

void TerminalModel::sendCharacter(char32_t character, Qt::KeyboardModifiers modifiers) {
  sendInput(terminal_input::character(character, modifiersOf(modifiers)));
}

void TerminalModel::mouseMove(int row, int column, Qt::KeyboardModifiers modifiers) {
  // Clamping makes a drag outside the screen report the nearest edge cell.
  sendInput(mouse_.move(std::clamp(row, 0, rows_ - 1), std::clamp(column, 0, columns_ - 1), modifiersOf(modifiers),
                        inputModes_));
}

void TerminalModel::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  sendInput(mouse_.button(button, pressed, modifiersOf(modifiers), inputModes_));
}

void TerminalModel::setFocused(bool focused) { sendInput(terminal_input::focus(focused, inputModes_)); }

void TerminalModel::sendInput(const QString& text) {
  if (text.isEmpty()) return;
  // The handler is copied because it may call clearHandlers, which would destroy the function
  // while it runs.
  if (const auto handler = outputHandler_) handler(text);
}

// Collected while input is processed and sent in one piece by afterInput.
void TerminalModel::reply(const QString& text) { output_ += text; }

// Numbers start at the count of dropped lines, so a line keeps its number while older ones go.
// With 100 dropped, 50 kept and 24 rows, lines are 100 to 173 and the screen starts at 150. The
// alternate screen has no scrollback and starts at its own top.
qint64 TerminalModel::firstLine() const { return altScreen_ ? screenTop() : scrollback_.dropped(); }

int TerminalModel::scrollbackLineCount() const { return altScreen_ ? 0 : scrollback_.size(); }

int TerminalModel::lineCount() const { return scrollbackLineCount() + rows_; }

void TerminalModel::setScrollbackLimit(int lines) { scrollback_.setLimit(lines); }

void TerminalModel::keepScrolledRow(TerminalLine& row) {
  touch();
  scrollback_.push(row);
}

// Returns a copy, and an empty line for a number out of range. materialize works on that copy and
// leaves the stored row alone.
TerminalLine TerminalModel::line(qint64 number) const {
  const qint64 index = number - firstLine();
  const int scrolled = scrollbackLineCount();
  if (index < 0 || index >= scrolled + rows_) return {};
  if (index < scrolled) return scrollback_.line(int(index));
  TerminalLine line = screen().row(int(index - scrolled));
  TerminalScreen::materialize(line, columns_);
  return line;
}

QString TerminalModel::lineText(qint64 number) const {
  const qint64 index = number - firstLine();
  if (index >= 0 && index < scrollbackLineCount()) return scrollback_.text(int(index));
  return line(number).text();
}

QString TerminalModel::screenText() const {
  QStringList lines;
  for (int row = 0; row < rows_; ++row) lines.append(screen().row(row).text());
  return lines.join(QLatin1Char('\n'));
}

// The end column is exclusive, and the points may come in either order. Lines outside the kept
// range are cut off, and a wrapped line joins the next without a newline.
QString TerminalModel::textBetween(TerminalPoint from, TerminalPoint to) const {
  if (to < from) std::swap(from, to);
  from.line = std::max(from.line, firstLine());
  to.line = std::min(to.line, firstLine() + lineCount() - 1);
  QString text;
  for (qint64 number = from.line; number <= to.line; ++number) {
    const TerminalLine current = line(number);
    const int start = number == from.line ? from.column : 0;
    const int end = number == to.line ? to.column : std::max(current.width(), columns_);
    const bool continues = current.wrapped && number < to.line;
    // A wide character that did not fit in the last column wrapped early and left that cell
    // unwritten: no space of the text.
    const bool wrappedEarly = continues && end >= columns_ && current.width() >= columns_ &&
                              current.cells[size_t(columns_ - 1)].codepoint == 0 && [&] {
                                const TerminalLine next = line(number + 1);
                                return next.width() > 0 && next.cells[0].width == 2;
                              }();
    QString part = current.text(start, wrappedEarly ? columns_ - 1 : end);
    // A part that reaches past the line's last character loses the blanks it ends with (a
    // drag beyond the end of a line takes its text, not the empty cells after it).
    const auto blankFrom = [&current](int column) {
      return std::all_of(current.cells.begin() + std::min(column, current.width()), current.cells.end(),
                         [](const TerminalCell& cell) { return cell.codepoint == 0 || cell.codepoint == U' '; });
    };
    // Blanks go only if nothing but blanks follows the end. In "ab  cd" columns 0 to 4 keep both
    // spaces; in "ab" followed by blanks the same columns give "ab". A wrapped line keeps its
    // blanks, as the text goes on.
    if (!continues && (end >= current.width() || blankFrom(end))) {
      qsizetype keep = part.size();
      while (keep > 0 && part.at(keep - 1) == QLatin1Char(' ')) --keep;
      part.truncate(keep);
    }
    text += part;
    if (number < to.line && !continues) text += QLatin1Char('\n');
  }
  return text;
}

// In "ls foo.txt" with space as the separator and the dot not one, column 5 gives 3 to 10, the end
// being exclusive. A line out of range gives an empty range, and a column past the text gives one
// cell.
TerminalRange TerminalModel::wordAt(TerminalPoint point) const {
  if (point.line < firstLine() || point.line >= firstLine() + lineCount()) {
    return {point.line, point.column, point.column};
  }
  const TerminalLine current = line(point.line);
  if (point.column >= current.width() || current.width() == 0) return {point.line, point.column, point.column + 1};
  int column = std::max(point.column, 0);
  // The second half of a wide character counts as the character itself, so start from its first
  // half.
  if (column > 0 && current.cells[size_t(column)].isWideTail()) --column;
  const auto cellAt = [&](int c) -> const TerminalCell& { return current.cells[size_t(c)]; };
  if (isSeparator(separators_, cellAt(column))) return {point.line, column, column + cellAt(column).width};
  int start = column;
  while (start > 0) {
    int previous = start - 1;
    // Step over the second half here too, so that the separator test sees the cell that holds the
    // character.
    if (previous > 0 && cellAt(previous).isWideTail()) --previous;
    if (isSeparator(separators_, cellAt(previous))) break;
    start = previous;
  }
  int end = column;
  while (end < current.width() && !isSeparator(separators_, cellAt(end))) end += std::max<int>(cellAt(end).width, 1);
  // A wide character at the end of the line can push end one past the width.
  return {point.line, start, std::min(end, current.width())};
}

// Groups neighbouring cells of one style into runs and leaves out plain blanks at the end of the
// line. A run's cells count columns, not characters: a wide character adds two cells but is
// written once.
TerminalRowRuns TerminalModel::rowRuns(const TerminalLine& line, qint64 number) const {
  TerminalRowRuns row{number, line.wrapped, {}};
  int end = line.width();
  while (end > 0 && line.cells[size_t(end - 1)].isPlainBlank()) --end;
  TerminalRun* run = nullptr;
  for (int c = 0; c < end; ++c) {
    const TerminalCell& cell = line.cells[size_t(c)];
    if (!run || !(run->style == cell.style)) {
      row.runs.append(TerminalRun{c, 0, cell.style, {}});
      // Append may move the list's storage, so the pointer is taken again after each one.
      run = &row.runs.last();
    }
    ++run->cells;
    if (cell.isWideTail()) continue;
    if (cell.codepoint == 0) {
      // An unwritten cell inside the line needs a space to keep the later text in its column.
      run->text += QLatin1Char(' ');
    } else if (cell.codepoint < 0x10000 && line.marks.empty()) {
      run->text += QChar(char16_t(cell.codepoint));
    } else {
      run->text += line.textAt(c);
    }
  }
  return row;
}

TerminalRowRuns TerminalModel::runs(qint64 number) const { return rowRuns(line(number), number); }

// Pass the epoch of the previous snapshot as since. If that was 7, epoch_ became 8 and later
// changes carry 8, so just those rows come back. A layout change after that snapshot makes every
// screen row return. Scrollback lines are not included; fetch them with runs.
TerminalSnapshot TerminalModel::snapshot(quint64 since) {
  TerminalSnapshot shot;
  shot.epoch = epoch_;
  shot.columns = columns_;
  shot.rows = rows_;
  shot.firstLine = firstLine();
  shot.screenTop = screenTop();
  shot.full = since < layoutEpoch_;
  const TerminalScreen& current = screen();
  for (int r = 0; r < rows_; ++r) {
    if (shot.full || current.changedSince(r, since)) shot.damaged.append(rowRuns(current.row(r), shot.screenTop + r));
  }
  shot.cursor = {cursorLine(), cursorColumn_, cursorVisible_, cursorBlink_, cursorShape_};
  shot.alternateScreen = altScreen_;
  shot.reverseVideo = reverseVideo_;
  shot.inputModes = inputModes_;
  shot.title = title_;
  shot.workingDirectory = workingDirectory_;
  // Later changes are newer than this picture.
  ++epoch_;
  // Both screens must share the counter, or changes on the one not shown would be stamped with an
  // old epoch.
  primary_.setEpoch(epoch_);
  if (alternate_) alternate_->setEpoch(epoch_);
  return shot;
}

// The order is fixed: surplus rows leave while the old size still holds, then the screens are
// resized, then scrollback lines fill the space gained. Cursors, margins and tab stops are fitted
// to the new size last.
void TerminalModel::resizeScreens(int columns, int rows) {
  const int oldRows = rows_;
  // Fewer rows: the empty rows below the cursor go first, then the rows at the top go to the
  // scrollback (the primary screen) or away (the alternate one).
  if (rows < oldRows) {
    TerminalScreen& current = screen();
    int firstEmpty = oldRows;
    while (firstEmpty > rows && firstEmpty - 1 > cursorRow_ && current.isRowEmpty(firstEmpty - 1)) --firstEmpty;
    if (firstEmpty > rows) {
      const int scrolled = firstEmpty - rows;
      TerminalScreen::ScrolledOff keep;
      if (!altScreen_) keep = [this](TerminalLine& row) { keepScrolledRow(row); };
      current.scroll(0, oldRows, 0, columns_, scrolled, 0, TerminalCell{}, keep);
      cursorRow_ = std::max(cursorRow_ - scrolled, 0);
      savedPrimary_.row = std::max(savedPrimary_.row - (altScreen_ ? 0 : scrolled), 0);
    }
  }
  primary_.resize(columns, rows);
  if (alternate_) alternate_->resize(columns, rows);
  columns_ = columns;
  rows_ = rows;
  // More rows: lines come back from the scrollback above the screen.
  if (!altScreen_ && rows > oldRows) {
    const int back = std::min(rows - oldRows, scrollback_.size());
    if (back > 0) {
      primary_.rotateDown(back);
      // Filled from the bottom up, because takeNewest gives the latest line first and that one
      // belongs right above the old top row.
      for (int r = back - 1; r >= 0; --r) {
        TerminalLine& row = primary_.edit(r);
        row = scrollback_.takeNewest();
        // A line from the scrollback may be wider than the new screen.
        if (row.width() > columns) row.cells.resize(size_t(columns));
      }
      cursorRow_ += back;
      savedPrimary_.row += back;
    }
  }
  cursorRow_ = std::clamp(cursorRow_, 0, rows_ - 1);
  cursorColumn_ = std::clamp(cursorColumn_, 0, columns_ - 1);
  // The cursor may no longer stand in the last column, so a wrap that was waiting no longer
  // applies.
  pendingWrap_ = false;
  for (SavedCursor* saved : {&savedPrimary_, &savedAlternate_}) {
    saved->row = std::clamp(saved->row, 0, rows_ - 1);
    saved->column = std::clamp(saved->column, 0, columns_ - 1);
  }
  resetMargins();
  const size_t oldColumns = tabStops_.size();
  tabStops_.resize(size_t(columns_));
  // Stops already set are kept and new columns get one every eight: from 80 to 100 columns adds
  // 80, 88 and 96.
  for (size_t c = oldColumns; c < tabStops_.size(); ++c) tabStops_[c] = c % 8 == 0;
  // A snapshot asked for with an older epoch is now full, since row numbers and widths may have
  // shifted.
  layoutEpoch_ = epoch_;
  primary_.touchAll();
  if (alternate_) alternate_->touchAll();
}

// Signals leave only here, after the parser returned: a receiver may write to the model again.
void TerminalModel::afterInput() {
  // Each pending value is taken out before it is delivered, so a receiver that calls back into the
  // model does not get it twice. Replies go first and changed comes last, after title and
  // directory are up to date.
  if (!output_.isEmpty()) {
    const QString text = std::exchange(output_, QString());
    if (const auto handler = outputHandler_) handler(text);
  }
  // Compared with the current title at the end, so one that was changed and set back meanwhile
  // gives no signal.
  if (auto title = std::exchange(pendingTitle_, std::nullopt); title && *title != title_) {
    title_ = *title;
    Q_EMIT titleChanged(title_);
  }
  if (auto directory = std::exchange(pendingDirectory_, std::nullopt); directory && *directory != workingDirectory_) {
    workingDirectory_ = *directory;
    Q_EMIT workingDirectoryChanged(workingDirectory_);
  }
  for (int bells = std::exchange(pendingBells_, 0); bells > 0; --bells) Q_EMIT bell();
  if (auto write = std::exchange(pendingClipboard_, std::nullopt)) {
    Q_EMIT clipboardWritten(write->text, write->clipboard, write->primary);
  }
  if (dirty_) {
    // Cleared before the signal, so a change made by a receiver marks the model again and is not
    // lost.
    dirty_ = false;
    Q_EMIT changed();
  }
}

}  // namespace quorindal
