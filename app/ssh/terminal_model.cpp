/*
 * Runs a libvterm terminal and presents its screen and scrollback as lines of cells. Host text
 * enters through write, and libvterm's callbacks only record the outcome in members: cursor,
 * modes, title, bells, scrollback and reply bytes. Keys, paste, mouse and focus leave their bytes
 * in output_ the same way. Once libvterm has returned, each of these paths calls afterInput, which
 * hands the bytes to the output handler and then emits the signals. Readers use one line index,
 * scrollback first and screen rows after it, on which text extraction and word selection are
 * built.
 */
#include "ssh/terminal_model.h"

#include "ssh/terminal_keys.h"

#include <vterm.h>

#include <algorithm>

namespace quorindal {
namespace {

// The default flag is a bit beside the indexed or RGB type, so it is tested first; otherwise a
// default colour would be stored as a fixed one and would not follow the view's default.
inline TerminalColor colorOf(const VTermColor& color, bool background) {
  if (color.type & (background ? VTERM_COLOR_DEFAULT_BG : VTERM_COLOR_DEFAULT_FG)) return {};
  if (VTERM_COLOR_IS_INDEXED(&color)) return {TerminalColor::Kind::indexed, color.indexed.idx};
  return {TerminalColor::Kind::rgb, 0, color.rgb.red, color.rgb.green, color.rgb.blue};
}

// The inverse of colorOf, used when a line goes back to libvterm. The caller supplies the default
// for the foreground or the background, since a default TerminalColor does not tell which of them
// it is.
VTermColor vtermColorOf(const TerminalColor& color, const VTermColor& defaultColor) {
  VTermColor out;
  switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
      return defaultColor;
    case TerminalColor::Kind::indexed:
      vterm_color_indexed(&out, color.index);
      return out;
    case TerminalColor::Kind::rgb:
      break;
  }
  vterm_color_rgb(&out, color.red, color.green, color.blue);
  return out;
}

// Copies one libvterm cell into `cell`; its combining marks go to the line.
inline void copyCell(TerminalLine& line, int column, const VTermScreenCell& in, TerminalCell& cell) {
  cell.codepoint = in.chars[0];
  // Anything below two becomes one, so code that steps by width moves on.
  cell.width = quint8(in.width > 1 ? in.width : 1);
  cell.bold = in.attrs.bold;
  cell.italic = in.attrs.italic;
  cell.blink = in.attrs.blink;
  cell.reverse = in.attrs.reverse;
  cell.strike = in.attrs.strike;
  cell.underline = quint8(in.attrs.underline);
  cell.foreground = colorOf(in.fg, false);
  cell.background = colorOf(in.bg, true);
  // chars[1] onwards are combining marks, ended by a zero unless the array is full. They are kept
  // per line, since few cells have them; blank cells and wide tails get none.
  if (in.chars[1] != 0 && in.chars[0] != 0 && in.chars[0] != TerminalCell::kWideTail) {
    std::u32string marks;
    for (int i = 1; i < VTERM_MAX_CHARS_PER_CELL && in.chars[i] != 0; ++i) marks += char32_t(in.chars[i]);
    line.marks.emplace_back(column, std::move(marks));
  }
}

// Fills `line` with `count` libvterm cells, reusing its storage.
void fillLine(TerminalLine& line, const VTermScreenCell* cells, int count) {
  // The cells may still hold an older line, which is harmless because copyCell sets their fields
  // again. Marks are only ever appended, so they have to be cleared here.
  line.cells.resize(size_t(count));
  line.marks.clear();
  for (int column = 0; column < count; ++column) copyCell(line, column, cells[column], line.cells[size_t(column)]);
}

// Only Shift, Alt and Ctrl have a libvterm counterpart here; other modifiers, such as Meta, are
// ignored.
int modifiersOf(Qt::KeyboardModifiers modifiers) {
  int mod = VTERM_MOD_NONE;
  if (modifiers & Qt::ShiftModifier) mod |= VTERM_MOD_SHIFT;
  if (modifiers & Qt::AltModifier) mod |= VTERM_MOD_ALT;
  if (modifiers & Qt::ControlModifier) mod |= VTERM_MOD_CTRL;
  return mod;
}

bool isSeparator(const QSet<char16_t>& separators, const TerminalCell& cell) {
  if (cell.codepoint == 0) return true;
  // The range check comes before the cast, which would cut U+10020 down to U+0020 and take it for
  // a space.
  return cell.codepoint <= 0xFFFF && separators.contains(char16_t(cell.codepoint));
}

}  // namespace

// libvterm's C callbacks, forwarded to the model.
struct TerminalModel::Callbacks {
  // `user` is the `this` pointer that the constructor registered with libvterm.
  static TerminalModel& model(void* user) { return *static_cast<TerminalModel*>(user); }

  static int damage(VTermRect, void* user) {
    model(user).dirty_ = true;
    return 1;
  }
  // Returning 1 accepts the move; on 0 libvterm would report the area as damage instead.
  static int moverect(VTermRect, VTermRect, void* user) {
    model(user).dirty_ = true;
    return 1;
  }
  static int movecursor(VTermPos pos, VTermPos, int visible, void* user) {
    TerminalModel& m = model(user);
    // QPoint takes x first, so the column is x and the row is y.
    m.cursor_ = QPoint(pos.col, pos.row);
    m.cursorVisible_ = visible != 0;
    m.dirty_ = true;
    return 1;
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
        m.altScreen_ = value->boolean != 0;
        break;
      case VTERM_PROP_TITLE:
        // Only noted here, and a later title in the same input replaces it. It returns without
        // setting dirty_, because afterInput announces titles by their own signal.
        m.pendingTitle_ = QString::fromUtf8(value->string ? value->string : "");
        return 1;
      case VTERM_PROP_REVERSE:
        m.reverseVideo_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        // Shapes other than underline and left bar, block included, become a block.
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
        return 0;
    }
    m.dirty_ = true;
    return 1;
  }
  static int bell(void* user) {
    ++model(user).pendingBells_;
    return 1;
  }
  static int pushline(int columns, const VTermScreenCell* cells, void* user) {
    // Erased cells at the end take no room in the scrollback.
    int used = columns;
    // Reverse video and underline show even on an empty cell, and so does a background of its own,
    // so such cells stay. A row of 80 columns holding just "ls" in the default look is stored as 2
    // cells.
    while (used > 0 && cells[used - 1].chars[0] == 0 && VTERM_COLOR_IS_DEFAULT_BG(&cells[used - 1].bg) &&
           !cells[used - 1].attrs.reverse && !cells[used - 1].attrs.underline) {
      --used;
    }
    fillLine(model(user).pushScrollback(), cells, used);
    return 1;
  }
  // Gives the newest scrollback line back to libvterm when the screen grows. Returning 0 tells it
  // that there is none.
  static int popline(int columns, VTermScreenCell* cells, void* user) {
    TerminalModel& m = model(user);
    if (m.scrollback_.empty()) return 0;
    const TerminalLine line = std::move(m.scrollback_.back());
    m.scrollback_.pop_back();
    VTermColor defaultForeground;
    VTermColor defaultBackground;
    vterm_state_get_default_colors(m.state_, &defaultForeground, &defaultBackground);
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell& out = cells[column];
      out = VTermScreenCell{};
      out.fg = defaultForeground;
      out.bg = defaultBackground;
      out.width = 1;
      // The stored line may be shorter than the row, as pushline trims it and the width may have
      // changed since; the remaining cells stay blank in the default colours. Cells beyond
      // `columns` are lost.
      if (column >= line.width()) continue;
      const TerminalCell& cell = line.cells[size_t(column)];
      out.chars[0] = cell.codepoint;
      out.width = char(cell.width);
      out.attrs.bold = cell.bold;
      out.attrs.italic = cell.italic;
      out.attrs.blink = cell.blink;
      out.attrs.reverse = cell.reverse;
      out.attrs.strike = cell.strike;
      out.attrs.underline = cell.underline;
      out.fg = vtermColorOf(cell.foreground, defaultForeground);
      out.bg = vtermColorOf(cell.background, defaultBackground);
      for (const auto& [at, marks] : line.marks) {
        if (at != column) continue;
        // Slot 0 holds the base character, so marks start at slot 1 and those that do not fit are
        // left out.
        for (size_t i = 0; i < marks.size() && i + 1 < VTERM_MAX_CHARS_PER_CELL; ++i) out.chars[i + 1] = marks[i];
      }
    }
    m.dirty_ = true;
    return 1;
  }
  static void output(const char* bytes, size_t length, void* user) {
    model(user).output_.append(bytes, qsizetype(length));
  }
};

TerminalModel::TerminalModel(const QSet<char16_t>& wordSeparators, int columns, int rows, QObject* parent)
    : QObject(parent), separators_(wordSeparators), columns_(std::max(columns, 1)), rows_(std::max(rows, 1)) {
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &Callbacks::output, this);
  state_ = vterm_obtain_state(vterm_);
  screen_ = vterm_obtain_screen(vterm_);
  // libvterm keeps the pointer to this table, so it must outlive the terminal; being static, one
  // table serves all models. The entries follow the order of the struct's fields, and the null one
  // is the resize callback.
  static const VTermScreenCallbacks callbacks = {&Callbacks::damage,      &Callbacks::moverect, &Callbacks::movecursor,
                                                 &Callbacks::settermprop, &Callbacks::bell,     nullptr,
                                                 &Callbacks::pushline,    &Callbacks::popline};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Damage is merged and held back until it is flushed. That is why write and resize call
  // vterm_screen_flush_damage before afterInput: without it dirty_ could still be false when it is
  // tested.
  vterm_screen_set_damage_merge(screen_, VTERM_DAMAGE_SCROLL);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // The reset above runs the callbacks, which set dirty_; a new model has no change to announce.
  dirty_ = false;
}

// This also frees state_ and screen_, which belong to vterm_.
TerminalModel::~TerminalModel() { vterm_free(vterm_); }

void TerminalModel::write(const QString& text) {
  if (text.isEmpty()) return;
  const QByteArray bytes = text.toUtf8();
  vterm_input_write(vterm_, bytes.constData(), size_t(bytes.size()));
  vterm_screen_flush_damage(screen_);
  afterInput();
}

void TerminalModel::setOutputHandler(std::function<void(const QString&)> handler) {
  outputHandler_ = std::move(handler);
}

void TerminalModel::setResizeHandler(std::function<void(int, int)> handler) { resizeHandler_ = std::move(handler); }

// From here on, bytes for the host are still taken out of output_ but go nowhere.
void TerminalModel::clearHandlers() {
  outputHandler_ = nullptr;
  resizeHandler_ = nullptr;
}

void TerminalModel::resize(int columns, int rows) {
  if (columns < 1 || rows < 1 || (columns == columns_ && rows == rows_)) return;
  // The new size is stored before libvterm runs and before any signal, so a receiver of changed()
  // already reads lines of the new size. The resize handler comes last.
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  vterm_screen_flush_damage(screen_);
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
  // The start and end calls write their markers through the output callback, and only if the
  // program turned bracketed paste on. The text is appended to the same buffer between them, which
  // keeps the order.
  vterm_keyboard_start_paste(vterm_);
  output_ += cleaned.toUtf8();
  vterm_keyboard_end_paste(vterm_);
  afterInput();
}

// Tries special keys first, then control codes while Ctrl is held, then the typed text. Returns
// false, with nothing sent, when none applies, so the caller can use the key otherwise.
bool TerminalModel::keyPress(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const int mod = modifiersOf(modifiers);
  if (const auto special = terminalKeyOf(key, modifiers.testFlag(Qt::KeypadModifier))) {
    vterm_keyboard_key(vterm_, VTermKey(*special), VTermModifier(mod));
  } else if (const auto control = terminalControlCode(key); control && (mod & VTERM_MOD_CTRL)) {
    // Alt is sent as an ESC before the code, in the same buffer libvterm writes to.
    if (mod & VTERM_MOD_ALT) output_ += '\x1b';
    output_ += *control;
  } else if (!text.isEmpty() && !text.at(0).isNull() && text.at(0) >= QLatin1Char(' ') && text.at(0) != QChar(0x7F)) {
    for (const char32_t character : text.toUcs4()) {
      // Shift is already part of the typed character, so only Alt is passed on.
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
  // A pointer dragged outside the view reports the nearest edge cell: with 80 columns, column 95
  // becomes 79.
  vterm_mouse_move(vterm_, std::clamp(row, 0, rows_ - 1), std::clamp(column, 0, columns_ - 1),
                   VTermModifier(modifiersOf(modifiers)));
  afterInput();
}

// Carries no position: libvterm reports the button at the place of the last mouseMove, so that
// must be called first.
void TerminalModel::mouseButton(int button, bool pressed, Qt::KeyboardModifiers modifiers) {
  vterm_mouse_button(vterm_, button, pressed, VTermModifier(modifiersOf(modifiers)));
  afterInput();
}

// libvterm writes a report only if the program asked for focus events.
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
  // The oldest lines go first, each counted: going from 5 lines to a limit of 3 drops two and
  // raises droppedLines_ by 2.
  while (int(scrollback_.size()) > scrollbackLimit_) {
    scrollback_.pop_front();
    ++droppedLines_;
  }
}

// Returns the line to fill for a row leaving the screen. It may still hold old content, so the
// caller must overwrite it, as fillLine does.
TerminalLine& TerminalModel::pushScrollback() {
  dirty_ = true;
  if (scrollbackLimit_ == 0) {
    ++droppedLines_;
    // With no scrollback the row is written to a scratch line, yet counts as dropped.
    return discarded_;
  }
  if (int(scrollback_.size()) < scrollbackLimit_) return scrollback_.emplace_back();
  // A full scrollback hands its oldest line's storage to the newest.
  TerminalLine recycled = std::move(scrollback_.front());
  scrollback_.pop_front();
  ++droppedLines_;
  return scrollback_.emplace_back(std::move(recycled));
}

// Screen lines are always columns_ cells wide, blanks included, whereas scrollback lines may be
// shorter.
TerminalLine TerminalModel::screenLine(int row) const {
  TerminalLine line;
  line.cells.resize(size_t(columns_));
  VTermScreenCell in;
  for (int column = 0; column < columns_; ++column) {
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &in);
    copyCell(line, column, in, line.cells[size_t(column)]);
  }
  return line;
}

TerminalLine TerminalModel::line(int index) const {
  const int scrolled = scrollbackLineCount();
  // With 100 scrolled lines and 24 rows, index 99 is the newest scrolled line, 100 the top row and
  // 123 the last; anything outside gives an empty line.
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

// The points may come in either order, and the end column is exclusive. Lines are clamped to those
// that exist; if none is left in the range, the text is empty.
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

// Returns columns with an exclusive end. In "cd /tmp", column 4 grows left to 3, where the space
// before it stops the search, and right to 7.
TerminalRange TerminalModel::wordAt(TerminalPoint point) const {
  if (point.line < 0 || point.line >= lineCount()) return {point.line, point.column, point.column};
  const TerminalLine current = line(point.line);
  // Past the stored cells, as after a trimmed scrollback line, a single blank cell is selected.
  if (point.column >= current.width()) return {point.line, point.column, point.column + 1};
  int column = std::max(point.column, 0);
  // The second half of a wide character has no text of its own, so the search starts from its
  // first half.
  if (column > 0 && current.cells[size_t(column)].isWideTail()) --column;
  const auto cellAtColumn = [&](int c) -> const TerminalCell& { return current.cells[size_t(c)]; };
  if (isSeparator(separators_, cellAtColumn(column))) {
    // A separator is selected alone, never joined with its neighbours.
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
  // A wide character at the edge could carry the end past the line.
  return {point.line, start, std::min(end, current.width())};
}

// Signals leave only here, after libvterm returned: a receiver may write to the model again.
void TerminalModel::afterInput() {
  flushOutput();
  // Each pending value is taken out before its signal goes out, so a receiver that writes again
  // neither repeats it nor loses what its own write adds.
  if (auto title = std::exchange(pendingTitle_, std::nullopt); title && *title != title_) {
    title_ = *title;
    Q_EMIT titleChanged(title_);
  }
  for (int bells = std::exchange(pendingBells_, 0); bells > 0; --bells) Q_EMIT bell();
  if (dirty_) {
    // Cleared before the signal, so a change made by a receiver raises its own.
    dirty_ = false;
    Q_EMIT changed();
  }
}

void TerminalModel::flushOutput() {
  if (output_.isEmpty()) return;
  // The buffer is emptied before the handler runs, so a nested call cannot send the same bytes
  // twice. The handler is copied because it may clear or replace itself while running.
  const QString text = QString::fromUtf8(std::exchange(output_, QByteArray()));
  if (const auto handler = outputHandler_) handler(text);
}

}  // namespace quorindal
