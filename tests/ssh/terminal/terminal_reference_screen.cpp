/*
 * Turns two kinds of terminal screen, libvterm's and a TerminalModel, into lists of strings that
 * compare directly. Cells of either kind become a CellForm through the formOf overloads, and join
 * prints a row of them. ReferenceScreen owns the libvterm instance; bytes given to write and size
 * changes given to resize can make libvterm call pushLine and popLine, which keep scrollback_,
 * later read by scrolled.
 */
#include "ssh/terminal/terminal_reference_screen.h"

#include <cstring>

namespace quorindal::test {
namespace {

// One cell as "character|width looks": looks are b(old) i(talic) u(nderline kind) k (blink)
// r(everse) s(trike), then foreground/background ("d" default, an index, or #rrggbb).
struct CellForm {
  QString text;
  int width = 1;
  bool bold = false, italic = false, blink = false, reverse = false, strike = false;
  int underline = 0;
  QString foreground = QStringLiteral("d");
  QString background = QStringLiteral("d");

  // A cell holding a space is not blank here, since its text is not empty; nor is an empty cell
  // with a coloured background. Both therefore survive the trimming in join.
  bool plainBlank() const {
    return text.isEmpty() && !bold && !italic && !blink && !reverse && !strike && underline == 0 &&
           foreground == QLatin1String("d") && background == QLatin1String("d");
  }
  // A bold A in colour 1 on the default background gives "A[b1/d]", a plain wide 中 gives "中²[d/d]"
  // and an empty cell "·[d/d]".
  QString form() const {
    QString looks;
    if (bold) looks += u'b';
    if (italic) looks += u'i';
    if (underline) looks += QStringLiteral("u%1").arg(underline);
    if (blink) looks += u'k';
    if (reverse) looks += u'r';
    if (strike) looks += u's';
    return (text.isEmpty() ? QStringLiteral("·") : text) + (width == 2 ? QStringLiteral("²") : QString()) + u'[' +
           looks + foreground + u'/' + background + u']';
  }
};

QString colourOf(const VTermColor& color, bool background) {
  // The default flag goes first because a default colour in libvterm still carries a concrete
  // value, which would otherwise be printed in place of "d".
  if (color.type & (background ? VTERM_COLOR_DEFAULT_BG : VTERM_COLOR_DEFAULT_FG)) return QStringLiteral("d");
  if (VTERM_COLOR_IS_INDEXED(&color)) return QString::number(color.indexed.idx);
  // Two digits with leading zeros for a channel keep colours distinct: 1, 2, 3 becomes #010203.
  return QStringLiteral("#%1%2%3")
      .arg(color.rgb.red, 2, 16, QLatin1Char('0'))
      .arg(color.rgb.green, 2, 16, QLatin1Char('0'))
      .arg(color.rgb.blue, 2, 16, QLatin1Char('0'));
}

QString colourOf(const TerminalColor& color) {
  switch (color.kind) {
    case TerminalColor::Kind::defaultColor:
      return QStringLiteral("d");
    case TerminalColor::Kind::indexed:
      return QString::number(color.index());
    case TerminalColor::Kind::rgb:
    default:
      return QStringLiteral("#%1%2%3")
          .arg(color.red, 2, 16, QLatin1Char('0'))
          .arg(color.green, 2, 16, QLatin1Char('0'))
          .arg(color.blue, 2, 16, QLatin1Char('0'));
  }
}

CellForm formOf(const VTermScreenCell& cell) {
  CellForm form;
  if (cell.chars[0] != 0) {
    // The list ends at a zero or at the array's end, so a cell with the full number of combining
    // characters has no terminator and needs the bound.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
      const char32_t c = cell.chars[i];
      form.text += QString::fromUcs4(&c, 1);
    }
  }
  form.width = cell.width;
  form.bold = cell.attrs.bold;
  form.italic = cell.attrs.italic;
  form.blink = cell.attrs.blink;
  form.reverse = cell.attrs.reverse;
  form.strike = cell.attrs.strike;
  form.underline = int(cell.attrs.underline);
  form.foreground = colourOf(cell.fg, false);
  form.background = colourOf(cell.bg, true);
  return form;
}

CellForm formOf(const TerminalLine& line, int column) {
  const TerminalCell& cell = line.cells[size_t(column)];
  CellForm form;
  if (cell.codepoint != 0) form.text = line.textAt(column);
  form.width = cell.width;
  form.bold = cell.style.bold;
  form.italic = cell.style.italic;
  form.blink = cell.style.blink;
  form.reverse = cell.style.reverse;
  form.strike = cell.style.strike;
  form.underline = cell.style.underline;
  form.foreground = colourOf(cell.style.foreground);
  form.background = colourOf(cell.style.background);
  return form;
}

// Cells joined, trailing plain blanks dropped.
QString join(std::vector<CellForm> cells) {
  while (!cells.empty() && cells.back().plainBlank()) cells.pop_back();
  QStringList forms;
  for (const CellForm& cell : cells) forms.append(cell.form());
  return forms.join(u' ');
}

QString lineForm(const TerminalLine& line) {
  std::vector<CellForm> cells;
  for (int c = 0; c < line.width(); ++c) {
    // The right half of a wide character is left out, as rows() does for libvterm, so that both
    // sides have the same number of forms.
    if (!line.cells[size_t(c)].isWideTail()) cells.push_back(formOf(line, c));
  }
  return join(cells);
}

}  // namespace

// libvterm takes rows before columns, the reverse of this class.
ReferenceScreen::ReferenceScreen(int columns, int rows) : vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer, not a copy. The table is positional: the two
  // scrollback handlers must stay in the seventh and eighth places.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ReferenceScreen::pushLine, &ReferenceScreen::popLine};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  // The hard reset comes last, before any input, and sets up the buffers with the settings above.
  vterm_screen_reset(screen_, 1);
}

// The screen belongs to the VTerm and goes with it, so screen_ must not be freed separately.
ReferenceScreen::~ReferenceScreen() { vterm_free(vterm_); }

void ReferenceScreen::write(const QByteArray& bytes) {
  vterm_input_write(vterm_, bytes.constData(), size_t(bytes.size()));
}

void ReferenceScreen::resize(int columns, int rows) { vterm_set_size(vterm_, rows, columns); }

QStringList ReferenceScreen::rows() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  QStringList result;
  for (int r = 0; r < rows; ++r) {
    std::vector<CellForm> cells;
    for (int c = 0; c < columns; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      // libvterm marks the column behind a wide character with -1 as its first character.
      if (cell.chars[0] != uint32_t(-1)) cells.push_back(formOf(cell));
    }
    result.append(join(cells));
  }
  return result;
}

QStringList ReferenceScreen::scrolled() const {
  QStringList result;
  for (const auto& line : scrollback_) {
    std::vector<CellForm> cells;
    for (const VTermScreenCell& cell : line) {
      if (cell.chars[0] != uint32_t(-1)) cells.push_back(formOf(cell));
    }
    result.append(join(cells));
  }
  return result;
}

QPoint ReferenceScreen::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return {pos.col, pos.row};
}

// The cells are copied because the array is libvterm's own buffer, reused for the next line.
int ReferenceScreen::pushLine(int columns, const VTermScreenCell* cells, void* user) {
  static_cast<ReferenceScreen*>(user)->scrollback_.emplace_back(cells, cells + columns);
  return 1;
}

// Gives the newest scrolled line back to libvterm when the screen grows; 0 tells it there is none.
// An 80-cell line popped at 100 columns gets default blanks in columns 80 to 99, and a longer line
// loses its end.
int ReferenceScreen::popLine(int columns, VTermScreenCell* cells, void* user) {
  auto& scrollback = static_cast<ReferenceScreen*>(user)->scrollback_;
  if (scrollback.empty()) return 0;
  const auto& line = scrollback.back();
  for (int c = 0; c < columns; ++c) {
    if (c < int(line.size())) {
      cells[c] = line[size_t(c)];
    } else {
      std::memset(&cells[c], 0, sizeof(VTermScreenCell));
      cells[c].width = 1;
      vterm_color_indexed(&cells[c].fg, 0);
      // Replaces the type set by vterm_color_indexed, so colourOf reads the filler as "d" and join
      // can trim it.
      cells[c].fg.type = VTERM_COLOR_DEFAULT_FG;
      vterm_color_indexed(&cells[c].bg, 0);
      cells[c].bg.type = VTERM_COLOR_DEFAULT_BG;
    }
  }
  // Comes after the copy, as line refers to the element removed here.
  scrollback.pop_back();
  return 1;
}

QStringList modelRows(const TerminalModel& model) {
  QStringList rows;
  // The model numbers scrolled and screen lines together, so row r is an offset from screenTop().
  for (int r = 0; r < model.rows(); ++r) rows.append(lineForm(model.line(model.screenTop() + r)));
  return rows;
}

QStringList modelScrolled(const TerminalModel& model) {
  QStringList lines;
  for (int i = 0; i < model.scrollbackLineCount(); ++i) lines.append(lineForm(model.line(model.firstLine() + i)));
  return lines;
}

}  // namespace quorindal::test
