#include "ssh/terminal/terminal_model.h"

#include "ssh/terminal/terminal_keys.h"

#include <vterm.h>

#include <algorithm>

namespace quorindal {
namespace {

inline TerminalColor colorOf(const VTermColor& color, bool background) {
  if (color.type & (background ? VTERM_COLOR_DEFAULT_BG : VTERM_COLOR_DEFAULT_FG)) return {};
  if (VTERM_COLOR_IS_INDEXED(&color)) return {TerminalColor::Kind::indexed, color.indexed.idx};
  return {TerminalColor::Kind::rgb, 0, color.rgb.red, color.rgb.green, color.rgb.blue};
}

int modifiersOf(Qt::KeyboardModifiers modifiers) {
  int mod = VTERM_MOD_NONE;
  if (modifiers & Qt::ShiftModifier) mod |= VTERM_MOD_SHIFT;
  if (modifiers & Qt::AltModifier) mod |= VTERM_MOD_ALT;
  if (modifiers & Qt::ControlModifier) mod |= VTERM_MOD_CTRL;
  return mod;
}

bool isSeparator(const QSet<char16_t>& separators, const TerminalCell& cell) {
  if (cell.codepoint == 0) return true;
  return cell.codepoint <= 0xFFFF && separators.contains(char16_t(cell.codepoint));
}

}  // namespace

// libvterm's state callbacks: the state parses, the model keeps the cells.
struct TerminalModel::Callbacks {
  static TerminalModel& model(void* user) { return *static_cast<TerminalModel*>(user); }

  static int putglyph(VTermGlyphInfo* info, VTermPos pos, void* user) {
    TerminalModel& m = model(user);
    TerminalCell pen = m.pen_;
    pen.protectedCell = info->protected_cell;
    m.screen().put(pos.row, pos.col, info->chars, VTERM_MAX_CHARS_PER_CELL, info->width, pen);
    m.dirty_ = true;
    return 1;
  }
  static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
    TerminalModel& m = model(user);
    m.cursor_ = QPoint(pos.col, pos.row);
    m.cursorVisible_ = visible != 0;
    m.dirty_ = true;
    return 1;
  }
  static int scrollrect(VTermRect rect, int downward, int rightward, void* user) {
    TerminalModel& m = model(user);
    // Only the primary screen keeps what scrolls off its top.
    TerminalScreen::ScrolledOff keep;
    if (!m.altScreen_) keep = [&m](TerminalLine& row) { m.keepScrolledRow(row); };
    m.screen().scroll(rect.start_row, rect.end_row, rect.start_col, rect.end_col, downward, rightward, m.blank(), keep);
    m.dirty_ = true;
    return 1;
  }
  static int erase(VTermRect rect, int selective, void* user) {
    TerminalModel& m = model(user);
    m.screen().erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col, selective != 0, m.blank());
    m.dirty_ = true;
    return 1;
  }
  static int initpen(void* user) {
    model(user).pen_ = TerminalCell{};
    return 1;
  }
  static int setpenattr(VTermAttr attr, VTermValue* value, void* user) {
    TerminalCell& pen = model(user).pen_;
    switch (attr) {
      case VTERM_ATTR_BOLD:
        pen.bold = value->boolean != 0;
        return 1;
      case VTERM_ATTR_UNDERLINE:
        pen.underline = quint8(value->number);
        return 1;
      case VTERM_ATTR_ITALIC:
        pen.italic = value->boolean != 0;
        return 1;
      case VTERM_ATTR_BLINK:
        pen.blink = value->boolean != 0;
        return 1;
      case VTERM_ATTR_REVERSE:
        pen.reverse = value->boolean != 0;
        return 1;
      case VTERM_ATTR_STRIKE:
        pen.strike = value->boolean != 0;
        return 1;
      case VTERM_ATTR_FOREGROUND:
        pen.foreground = colorOf(value->color, false);
        return 1;
      case VTERM_ATTR_BACKGROUND:
        pen.background = colorOf(value->color, true);
        return 1;
      default:
        return 0;
    }
  }
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    TerminalModel& m = model(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        m.cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        m.cursorBlink_ = value->boolean != 0;
        break;
      case VTERM_PROP_ALTSCREEN:
        // The state erases the alternate screen right after this.
        m.altScreen_ = value->boolean != 0;
        if (m.altScreen_ && !m.alternate_) m.alternate_.emplace(m.columns_, m.rows_, m.blank());
        break;
      case VTERM_PROP_TITLE:
        m.pendingTitle_ = QString::fromUtf8(value->string ? value->string : "");
        return 1;
      case VTERM_PROP_REVERSE:
        m.reverseVideo_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        m.cursorShape_ = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? TerminalCursorShape::underline
                         : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? TerminalCursorShape::bar
                                                                            : TerminalCursorShape::block;
        break;
      case VTERM_PROP_MOUSE:
        m.mouseMode_ = value->number == VTERM_PROP_MOUSE_CLICK  ? TerminalMouseMode::click
                       : value->number == VTERM_PROP_MOUSE_DRAG ? TerminalMouseMode::drag
                       : value->number == VTERM_PROP_MOUSE_MOVE ? TerminalMouseMode::move
                                                                : TerminalMouseMode::none;
        return 1;
      default:
        return 1;  // noted by the state, nothing to show
    }
    m.dirty_ = true;
    return 1;
  }
  static int bell(void* user) {
    ++model(user).pendingBells_;
    return 1;
  }
  static int resize(int rows, int columns, VTermPos* delta, void* user) {
    model(user).resizeScreens(columns, rows, delta->row);
    return 1;
  }
  static int setlineinfo(int, const VTermLineInfo*, const VTermLineInfo*, void*) { return 1; }
  static void output(const char* bytes, size_t length, void* user) {
    model(user).output_.append(bytes, qsizetype(length));
  }
};

TerminalModel::TerminalModel(const QSet<char16_t>& wordSeparators, int columns, int rows, QObject* parent)
    : QObject(parent),
      separators_(wordSeparators),
      columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      primary_(columns_, rows_, TerminalCell{}) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &Callbacks::output, this);
  state_ = vterm_obtain_state(vterm_);
  static const VTermStateCallbacks callbacks = {
      &Callbacks::putglyph, &Callbacks::movecursor, &Callbacks::scrollrect, nullptr,
      &Callbacks::erase,    &Callbacks::initpen,    &Callbacks::setpenattr, &Callbacks::settermprop,
      &Callbacks::bell,     &Callbacks::resize,     &Callbacks::setlineinfo};
  vterm_state_set_callbacks(state_, &callbacks, this);
  vterm_state_reset(state_, 1);
  dirty_ = false;
}

TerminalModel::~TerminalModel() { vterm_free(vterm_); }

void TerminalModel::write(const QString& text) {
  if (text.isEmpty()) return;
  const QByteArray bytes = text.toUtf8();
  vterm_input_write(vterm_, bytes.constData(), size_t(bytes.size()));
  afterInput();
}

void TerminalModel::setOutputHandler(std::function<void(const QString&)> handler) {
  outputHandler_ = std::move(handler);
}

void TerminalModel::setResizeHandler(std::function<void(int, int)> handler) { resizeHandler_ = std::move(handler); }

void TerminalModel::clearHandlers() {
  outputHandler_ = nullptr;
  resizeHandler_ = nullptr;
}

void TerminalModel::resize(int columns, int rows) {
  if (columns < 1 || rows < 1 || (columns == columns_ && rows == rows_)) return;
  vterm_set_size(vterm_, rows, columns);  // the state calls back resizeScreens
  dirty_ = true;
  afterInput();
  // A handler that outlives nothing: copy it, it may clear the handlers.
  if (const auto handler = resizeHandler_) handler(columns, rows);
}

void TerminalModel::paste(const QString& text) {
  if (text.isEmpty()) return;
  QString cleaned = text;
  // Pasted lines end as the Return key ends them. The end marker of a bracketed paste is
  // removed, so pasted text cannot leave the paste and run as typed commands.
  cleaned.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
  cleaned.remove(QStringLiteral("\x1b[201~"));
  vterm_keyboard_start_paste(vterm_);
  output_ += cleaned.toUtf8();
  vterm_keyboard_end_paste(vterm_);
  afterInput();
}

bool TerminalModel::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const int mod = modifiersOf(modifiers);
  if (const auto special = terminalKeyOf(key, modifiers.testFlag(Qt::KeypadModifier))) {
    vterm_keyboard_key(vterm_, VTermKey(*special), VTermModifier(mod));
  } else if (const auto control = terminalControlCode(key); control && (mod & VTERM_MOD_CTRL)) {
    if (mod & VTERM_MOD_ALT) output_ += '\x1b';
    output_ += *control;
  } else if (!text.isEmpty() && !text.at(0).isNull() && text.at(0) >= QLatin1Char(' ') && text.at(0) != QChar(0x7F)) {
    for (const char32_t character : text.toUcs4()) {
      vterm_keyboard_unichar(vterm_, character, (mod & VTERM_MOD_ALT) ? VTERM_MOD_ALT : VTERM_MOD_NONE);
    }
  } else {
    return false;
  }
  afterInput();
  return true;
}

void TerminalModel::sendCharacter(char32_t character, Qt::KeyboardModifiers modifiers) {
  vterm_keyboard_unichar(vterm_, character, VTermModifier(modifiersOf(modifiers)));
  afterInput();
}

void TerminalModel::mouseMove(int row, int column, Qt::KeyboardModifiers modifiers) {
  vterm_mouse_move(vterm_, std::clamp(row, 0, rows_ - 1), std::clamp(column, 0, columns_ - 1),
                   VTermModifier(modifiersOf(modifiers)));
  afterInput();
}

void TerminalModel::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  vterm_mouse_button(vterm_, button, pressed, VTermModifier(modifiersOf(modifiers)));
  afterInput();
}

void TerminalModel::setFocused(bool focused) {
  if (focused) {
    vterm_state_focus_in(state_);
  } else {
    vterm_state_focus_out(state_);
  }
  afterInput();
}

int TerminalModel::scrollbackLineCount() const { return altScreen_ ? 0 : int(scrollback_.size()); }

int TerminalModel::lineCount() const { return scrollbackLineCount() + rows_; }

void TerminalModel::setScrollbackLimit(int lines) {
  scrollbackLimit_ = std::max(lines, 0);
  while (int(scrollback_.size()) > scrollbackLimit_) {
    scrollback_.pop_front();
    ++droppedLines_;
  }
}

TerminalCell TerminalModel::blank() const {
  // Erased cells take the pen's colours and attributes, as xterm does.
  TerminalCell cell = pen_;
  cell.codepoint = 0;
  cell.width = 1;
  cell.protectedCell = false;
  return cell;
}

void TerminalModel::keepScrolledRow(TerminalLine& row) {
  dirty_ = true;
  if (scrollbackLimit_ == 0) {
    ++droppedLines_;
    return;
  }
  TerminalLine kept;
  if (int(scrollback_.size()) >= scrollbackLimit_) {
    // A full scrollback hands its oldest line's storage back to the screen.
    kept = std::move(scrollback_.front());
    scrollback_.pop_front();
    ++droppedLines_;
  }
  std::swap(kept, row);
  // Erased cells at the end take no room in the scrollback.
  while (!kept.cells.empty() && kept.cells.back().isPlainBlank()) kept.cells.pop_back();
  TerminalScreen::settle(kept);
  scrollback_.push_back(std::move(kept));
}

void TerminalModel::resizeScreens(int columns, int rows, int& cursorRowDelta) {
  // Fewer rows: the rows above the cursor that no longer fit go to the scrollback, the
  // empty ones below it go away.
  if (!altScreen_ && rows < rows_) {
    VTermPos cursor;
    vterm_state_get_cursorpos(state_, &cursor);
    int firstEmpty = rows_;
    while (firstEmpty > rows && firstEmpty - 1 != cursor.row && primary_.isRowEmpty(firstEmpty - 1)) --firstEmpty;
    if (firstEmpty > rows) {
      const int scrolled = firstEmpty - rows;
      primary_.scroll(0, rows_, 0, columns_, scrolled, 0, blank(), [this](TerminalLine& row) { keepScrolledRow(row); });
      cursorRowDelta -= scrolled;
    }
  }
  const int oldRows = rows_;
  primary_.resize(columns, rows, blank());
  if (alternate_) alternate_->resize(columns, rows, blank());
  columns_ = columns;
  rows_ = rows;
  // More rows: lines come back from the scrollback above the screen.
  if (!altScreen_) {
    for (int extra = rows - oldRows; extra > 0 && !scrollback_.empty(); --extra) {
      primary_.scroll(0, rows_, 0, columns_, -1, 0, blank(), nullptr);
      TerminalLine& top = primary_.row(0);
      top = std::move(scrollback_.back());
      scrollback_.pop_back();
      top.cells.resize(size_t(columns_), TerminalCell{});
      ++cursorRowDelta;
    }
  }
  dirty_ = true;
}

TerminalLine TerminalModel::screenLine(int row) const {
  TerminalLine line = screen().row(row);
  TerminalScreen::settle(line);
  return line;
}

TerminalLine TerminalModel::line(int index) const {
  const int scrolled = scrollbackLineCount();
  if (index < 0 || index >= scrolled + rows_) return {};
  if (index < scrolled) return scrollback_[size_t(index)];
  return screenLine(index - scrolled);
}

QString TerminalModel::lineText(int index) const { return line(index).text(); }

QString TerminalModel::screenText() const {
  QStringList lines;
  const int first = scrollbackLineCount();
  for (int row = 0; row < rows_; ++row) lines.append(lineText(first + row));
  return lines.join(QLatin1Char('\n'));
}

QString TerminalModel::textBetween(TerminalPoint from, TerminalPoint to) const {
  if (to < from) std::swap(from, to);
  from.line = std::max(from.line, 0);
  to.line = std::min(to.line, lineCount() - 1);
  QString text;
  for (int index = from.line; index <= to.line; ++index) {
    const TerminalLine current = line(index);
    const int start = index == from.line ? from.column : 0;
    const int end = index == to.line ? to.column : current.width();
    QString part = current.text(start, end);
    // A part that runs to the end of its line loses the blanks the line ends with.
    if (end >= current.width()) {
      qsizetype keep = part.size();
      while (keep > 0 && part.at(keep - 1) == QLatin1Char(' ')) --keep;
      part.truncate(keep);
    }
    text += part;
    if (index < to.line) text += QLatin1Char('\n');
  }
  return text;
}

TerminalRange TerminalModel::wordAt(TerminalPoint point) const {
  if (point.line < 0 || point.line >= lineCount()) return {point.line, point.column, point.column};
  const TerminalLine current = line(point.line);
  if (point.column >= current.width()) return {point.line, point.column, point.column + 1};
  int column = std::max(point.column, 0);
  if (column > 0 && current.cells[size_t(column)].isWideTail()) --column;
  const auto cellAtColumn = [&](int c) -> const TerminalCell& { return current.cells[size_t(c)]; };
  if (isSeparator(separators_, cellAtColumn(column))) {
    return {point.line, column, column + cellAtColumn(column).width};
  }
  int start = column;
  while (start > 0) {
    int previous = start - 1;
    if (previous > 0 && cellAtColumn(previous).isWideTail()) --previous;
    if (isSeparator(separators_, cellAtColumn(previous))) break;
    start = previous;
  }
  int end = column;
  while (end < current.width() && !isSeparator(separators_, cellAtColumn(end))) {
    end += std::max<int>(cellAtColumn(end).width, 1);
  }
  return {point.line, start, std::min(end, current.width())};
}

// Signals leave only here, after libvterm returned: a receiver may write to the model again.
void TerminalModel::afterInput() {
  flushOutput();
  if (auto title = std::exchange(pendingTitle_, std::nullopt); title && *title != title_) {
    title_ = *title;
    Q_EMIT titleChanged(title_);
  }
  for (int bells = std::exchange(pendingBells_, 0); bells > 0; --bells) Q_EMIT bell();
  if (dirty_) {
    dirty_ = false;
    Q_EMIT changed();
  }
}

void TerminalModel::flushOutput() {
  if (output_.isEmpty()) return;
  const QString text = QString::fromUtf8(std::exchange(output_, QByteArray()));
  if (const auto handler = outputHandler_) handler(text);
}

}  // namespace quorindal
