#include "ssh/terminal/terminal_model.h"

#include <QSignalSpy>
#include <QStringList>

#include <vterm.h>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// A model that records what it sends to the host and the sizes it reports.
struct Terminal {
  explicit Terminal(int columns = 80, int rows = 24) : model(terminalWordSeparators(), columns, rows) {
    model.setOutputHandler([this](const QString& text) { sent += text; });
    model.setResizeHandler([this](int c, int r) { sizes.append({c, r}); });
  }
  // Lines "0" … "count-1", one per row.
  void writeNumbered(int count) {
    QString text;
    for (int i = 0; i < count; ++i) text += QString::number(i) + QStringLiteral("\r\n");
    model.write(text);
  }
  QStringList bufferLines() const {
    QStringList lines;
    for (int i = 0; i < model.lineCount(); ++i) lines.append(model.lineText(i));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  TerminalModel model;
  QString sent;
  QList<QPair<int, int>> sizes;
};

QStringList numbered(int from, int to) {
  QStringList lines;
  for (int i = from; i < to; ++i) lines.append(QString::number(i));
  return lines;
}

TEST(TerminalModel, ShowsTextWithItsColoursAndAttributes) {
  struct Case {
    const char* name;
    const char* input;  // "X" is the cell looked at
    TerminalColor foreground;
    TerminalColor background;
    bool bold;
    bool reverse;
    int underline;
  };
  const Case cases[] = {
      {"plain", "X", {}, {}, false, false, 0},
      {"ANSI red", "\x1b[31mX", TerminalColor::indexedColor(1), {}, false, false, 0},
      {"bright green on blue", "\x1b[92;44mX", TerminalColor::indexedColor(10), TerminalColor::indexedColor(4), false,
       false, 0},
      {"256 colours, bold", "\x1b[1;38;5;200mX", TerminalColor::indexedColor(200), {}, true, false, 0},
      {"true colour background", "\x1b[48;2;1;2;3mX", {}, TerminalColor::rgbColor(1, 2, 3), false, false, 0},
      {"reverse, underlined", "\x1b[7;4mX", {}, {}, false, true, 1},
      {"reset after colour", "\x1b[31m\x1b[0mX", {}, {}, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.model.write(QString::fromUtf8(c.input));
    const TerminalLine line = t.model.line(0);
    ASSERT_GE(line.width(), 1);
    const TerminalCell& cell = line.cells[0];
    EXPECT_EQ(cell.codepoint, U'X');
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.reverse, c.reverse);
    EXPECT_EQ(cell.underline, c.underline);
    EXPECT_EQ(t.model.lineText(0), "X");
  }
}

TEST(TerminalModel, KeepsScrolledLinesWithTheirColoursUpToItsLimit) {
  Terminal t(20, 5);
  t.model.write(QStringLiteral("\x1b[33mgold\x1b[0m  \r\n"));
  t.writeNumbered(30);
  // 31 lines written plus the empty row the cursor stands on: 27 went into the scrollback.
  EXPECT_EQ(t.model.scrollbackLineCount(), 27);
  EXPECT_EQ(t.model.lineCount(), 32);
  EXPECT_EQ(t.model.lineText(0), "gold");
  EXPECT_EQ(t.model.line(0).cells[0].foreground, TerminalColor::indexedColor(3));
  EXPECT_EQ(t.bufferLines(), QStringList{"gold"} + numbered(0, 30));
  EXPECT_EQ(t.model.screenText(), "26\n27\n28\n29\n");

  t.model.setScrollbackLimit(10);
  t.writeNumbered(100);
  EXPECT_EQ(t.model.scrollbackLineCount(), 10);
  EXPECT_EQ(t.model.droppedLineCount(), 27 + 100 - 10);
  EXPECT_EQ(t.bufferLines(), numbered(86, 100));
}

TEST(TerminalModel, AlternateScreenHasNoScrollbackAndGivesThePrimaryScreenBack) {
  Terminal t(20, 5);
  t.writeNumbered(8);
  const QStringList before = t.bufferLines();
  const int scrolled = t.model.scrollbackLineCount();

  t.model.write(QStringLiteral("\x1b[?1049h"));
  EXPECT_TRUE(t.model.isAlternateScreen());
  t.model.write(QStringLiteral("full\r\nscreen\r\n1\r\n2\r\n3\r\n4\r\nlast"));
  EXPECT_EQ(t.model.lineCount(), 5);
  EXPECT_EQ(t.model.screenText(), "1\n2\n3\n4\nlast");

  t.model.write(QStringLiteral("\x1b[?1049l"));
  EXPECT_FALSE(t.model.isAlternateScreen());
  EXPECT_EQ(t.model.scrollbackLineCount(), scrolled);
  EXPECT_EQ(t.bufferLines(), before);
}

TEST(TerminalModel, AnswersTheHostsQueriesThroughTheOutputHandler) {
  struct Case {
    const char* name;
    QString query;
    QString reply;
  };
  const Case cases[] = {
      {"cursor position", "\x1b[3;5H\x1b[6n", "\x1b[3;5R"},
      {"device status", "\x1b[5n", "\x1b[0n"},
      {"primary device attributes", "\x1b[c", "\x1b[?1;2c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.model.write(c.query);
    EXPECT_EQ(t.sent, c.reply);
  }
}

TEST(TerminalModel, PastesLinesAsReturnsAndKeepsBracketedPastesClosed) {
  struct Case {
    const char* name;
    bool bracketed;
    QString text;
    QString sent;
  };
  const Case cases[] = {
      {"plain", false, "ls\r\ncd /\n", "ls\rcd /\r"},
      {"bracketed", true, "echo é", "\x1b[200~echo é\x1b[201~"},
      // A pasted end marker would let the rest run as typed commands.
      {"end marker inside", true, "x\x1b[201~rm -rf ~\n", "\x1b[200~xrm -rf ~\r\x1b[201~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    if (c.bracketed) t.model.write(QStringLiteral("\x1b[?2004h"));
    t.model.paste(c.text);
    EXPECT_EQ(t.sent, c.sent);
  }
}

TEST(TerminalModel, TranslatesKeysForTheHost) {
  struct Case {
    const char* name;
    const char* setup;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString sent;
  };
  const Case cases[] = {
      {"letter", "", Qt::Key_A, Qt::NoModifier, "a", "a"},
      {"accented", "", Qt::Key_Eacute, Qt::NoModifier, "é", "é"},
      {"return", "", Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
      {"backspace", "", Qt::Key_Backspace, Qt::NoModifier, "\x08", "\x7f"},
      {"ctrl+c", "", Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
      {"ctrl+[", "", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", "\x1b"},
      {"alt+x", "", Qt::Key_X, Qt::AltModifier, "x", "\x1bx"},
      {"up", "", Qt::Key_Up, Qt::NoModifier, "", "\x1b[A"},
      {"up in application cursor mode", "\x1b[?1h", Qt::Key_Up, Qt::NoModifier, "", "\x1bOA"},
      {"ctrl+right", "", Qt::Key_Right, Qt::ControlModifier, "", "\x1b[1;5C"},
      {"F1", "", Qt::Key_F1, Qt::NoModifier, "", "\x1bOP"},
      {"delete", "", Qt::Key_Delete, Qt::NoModifier, "", "\x1b[3~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.model.write(QString::fromUtf8(c.setup));
    EXPECT_TRUE(t.model.keyPress(c.key, c.modifiers, c.text));
    EXPECT_EQ(t.sent, c.sent);
  }
  Terminal t;
  EXPECT_FALSE(t.model.keyPress(Qt::Key_Shift, Qt::ShiftModifier, ""));
  EXPECT_TRUE(t.sent.isEmpty());
}

TEST(TerminalModel, ResizeReportsNewSizesAndKeepsTheScrollbackInOrder) {
  Terminal t(20, 5);
  t.writeNumbered(12);
  const QStringList lines = t.bufferLines();

  t.model.resize(20, 10);  // taller: rows come back from the scrollback
  EXPECT_EQ(t.model.rows(), 10);
  EXPECT_LT(t.model.scrollbackLineCount(), 8);
  EXPECT_EQ(t.bufferLines(), lines);

  t.model.resize(20, 3);  // shorter: rows go to the scrollback
  EXPECT_EQ(t.bufferLines(), lines);
  t.model.write(QStringLiteral("next"));
  EXPECT_EQ(t.bufferLines(), lines + QStringList{"next"});

  t.model.resize(30, 3);
  EXPECT_EQ(t.model.columns(), 30);
  t.model.resize(30, 3);   // unchanged
  t.model.resize(0, 24);   // ignored
  t.model.resize(40, -1);  // ignored
  EXPECT_EQ((t.sizes), (QList<QPair<int, int>>{{20, 10}, {20, 3}, {30, 3}}));
  EXPECT_EQ(t.model.rows(), 3);
}

TEST(TerminalModel, WideCharactersTakeTwoCells) {
  Terminal t;
  t.model.write(QString::fromUtf8("a中b😀c✅"));
  const TerminalLine line = t.model.line(0);
  const struct {
    int column;
    char32_t codepoint;
    int width;
  } cells[] = {{0, U'a', 1}, {1, U'中', 2}, {2, TerminalCell::kWideTail, 1},
               {3, U'b', 1}, {4, U'😀', 2},  {5, TerminalCell::kWideTail, 1},
               {6, U'c', 1}, {7, U'✅', 2}};
  for (const auto& c : cells) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(line.cells[size_t(c.column)].codepoint, c.codepoint);
    EXPECT_EQ(line.cells[size_t(c.column)].width, c.width);
  }
  EXPECT_EQ(t.model.cursorPosition(), QPoint(9, 0));
  EXPECT_EQ(t.model.lineText(0), QString::fromUtf8("a中b😀c✅"));
  // A range that starts or ends inside a wide character takes all of it.
  EXPECT_EQ(t.model.textBetween({0, 2}, {0, 5}), QString::fromUtf8("中b😀"));
  EXPECT_EQ((t.model.wordAt({0, 5})), (TerminalRange{0, 0, 9}));
}

TEST(TerminalModel, SelectsWordsBetweenSeparators) {
  Terminal t;
  t.model.write(QStringLiteral("ls -la /var/log(x) user@host:22 a=\"b c\""));
  struct Case {
    int column;
    QString word;
  };
  const Case cases[] = {
      {0, "ls"}, {4, "-la"}, {10, "/var/log"}, {15, "("}, {16, "x"}, {22, "user@host:22"}, {2, " "}, {32, "a"},
      {33, "="}, {34, "\""}, {35, "b"},        {37, "c"}, {60, " "},  // a blank cell past the text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const TerminalRange range = t.model.wordAt({0, c.column});
    EXPECT_EQ(t.model.line(0).text(range.startColumn, range.endColumn), c.word);
  }
}

TEST(TerminalModel, CopiesRangesAcrossLinesWithoutTrailingBlanks) {
  Terminal t(20, 5);
  t.writeNumbered(6);  // "0" and "1" scroll into the scrollback
  t.model.write(QStringLiteral("tail   end"));
  ASSERT_EQ(t.model.lineCount(), 7);
  EXPECT_EQ(t.model.textBetween({0, 0}, {2, 20}), "0\n1\n2");
  EXPECT_EQ(t.model.textBetween({6, 2}, {0, 0}), "0\n1\n2\n3\n4\n5\nta");  // given backwards
  EXPECT_EQ(t.model.textBetween({6, 0}, {6, 7}), "tail   ");
  // Select all: column 0 of the first line to the width on the last.
  EXPECT_EQ(t.model.textBetween({0, 0}, {6, t.model.columns()}), "0\n1\n2\n3\n4\n5\ntail   end");
}

TEST(TerminalModel, ReportsTitleBellCursorAndChangesOncePerWrite) {
  Terminal t;
  QSignalSpy titles(&t.model, &TerminalModel::titleChanged);
  QSignalSpy bells(&t.model, &TerminalModel::bell);
  QSignalSpy changes(&t.model, &TerminalModel::changed);

  t.model.write(QStringLiteral("\x1b]0;build@host\x07\x1b]2;logs\x1b\\"));  // one write, one change
  t.model.write(QStringLiteral("\x1b]2;logs\x07"));                         // the same again: none
  t.model.write(QStringLiteral("\x1b]2;top\x07"));
  ASSERT_EQ(titles.size(), 2);
  EXPECT_EQ(titles[0][0].toString(), "logs");
  EXPECT_EQ(t.model.title(), "top");

  t.model.write(QStringLiteral("\a"));
  EXPECT_EQ(bells.size(), 1);

  changes.clear();
  QString burst;
  for (int i = 0; i < 500; ++i) burst += QStringLiteral("line %1 of a long burst\r\n").arg(i);
  t.model.write(burst);
  EXPECT_EQ(changes.size(), 1);

  t.model.write(QStringLiteral("\x1b[5;10H\x1b[?25l\x1b[4 q"));
  EXPECT_EQ(t.model.cursorPosition(), QPoint(9, 4));
  EXPECT_FALSE(t.model.isCursorVisible());
  EXPECT_EQ(t.model.cursorShape(), TerminalCursorShape::underline);
  EXPECT_EQ(t.model.cursorLine(), t.model.lineCount() - 24 + 4);
}

TEST(TerminalModel, ClearedHandlersReceiveNothing) {
  Terminal t;
  t.model.clearHandlers();
  t.model.write(QStringLiteral("\x1b[6n"));
  t.model.keyPress(Qt::Key_A, Qt::NoModifier, "a");
  t.model.resize(100, 40);
  EXPECT_TRUE(t.sent.isEmpty());
  EXPECT_TRUE(t.sizes.isEmpty());
  EXPECT_EQ(t.model.columns(), 100);
}

// libvterm's own screen, fed the same bytes: the reference the model's screens must match.
class ReferenceScreen {
 public:
  ReferenceScreen(int columns, int rows) : vterm_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ReferenceScreen::pushline, nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~ReferenceScreen() { vterm_free(vterm_); }

  void write(const QByteArray& bytes) { vterm_input_write(vterm_, bytes.constData(), size_t(bytes.size())); }

  // A row as text ("·" for an erased cell) followed by "|" and each cell's look, so that a
  // difference in colour or attribute shows too.
  QString row(int r) const {
    QString text;
    QString looks;
    for (int c = 0; c < columns_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
      if (cell.chars[0] == uint32_t(-1)) continue;
      text += cell.chars[0] == 0 ? QStringLiteral("·")
                                 : QString::fromUcs4(reinterpret_cast<const char32_t*>(cell.chars), 1);
      for (int i = 1; cell.chars[0] != 0 && i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
        text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cell.chars[i]), 1);
      }
      looks += look(cell.attrs.bold, cell.attrs.reverse, cell.attrs.underline, cell.fg, cell.bg);
    }
    return text + "|" + looks;
  }
  QStringList scrolled() const { return scrolled_; }
  QPoint cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return {pos.col, pos.row};
  }

  static QString look(bool bold, bool reverse, int underline, const VTermColor& fg, const VTermColor& bg) {
    const auto colour = [](const VTermColor& c, bool background) {
      if (c.type & (background ? VTERM_COLOR_DEFAULT_BG : VTERM_COLOR_DEFAULT_FG)) return QStringLiteral("d");
      if (VTERM_COLOR_IS_INDEXED(&c)) return QString::number(c.indexed.idx);
      return QStringLiteral("#%1%2%3").arg(c.rgb.red).arg(c.rgb.green).arg(c.rgb.blue);
    };
    return QStringLiteral("%1%2%3%4/%5 ")
        .arg(bold ? "b" : "")
        .arg(reverse ? "r" : "")
        .arg(underline ? "u" : "")
        .arg(colour(fg, false), colour(bg, true));
  }

 private:
  static int pushline(int columns, const VTermScreenCell* cells, void* user) {
    QString text;
    for (int c = 0; c < columns; ++c) {
      if (cells[c].chars[0] == uint32_t(-1)) continue;
      text += cells[c].chars[0] == 0 ? QStringLiteral(" ")
                                     : QString::fromUcs4(reinterpret_cast<const char32_t*>(cells[c].chars), 1);
    }
    while (text.endsWith(' ')) text.chop(1);
    static_cast<ReferenceScreen*>(user)->scrolled_.append(text);
    return 1;
  }

  VTerm* vterm_;
  VTermScreen* screen_ = nullptr;
  int rows_;
  int columns_;
  QStringList scrolled_;
};

// The model's row in the reference's form.
QString modelRow(const TerminalModel& model, int r) {
  const TerminalLine line = model.line(model.scrollbackLineCount() + r);
  QString text;
  QString looks;
  for (int c = 0; c < line.width(); ++c) {
    const TerminalCell& cell = line.cells[size_t(c)];
    if (cell.isWideTail()) continue;
    text += cell.codepoint == 0 ? QStringLiteral("·") : line.textAt(c);
    VTermColor fg;
    VTermColor bg;
    const auto toVterm = [](const TerminalColor& color, VTermColor& out, bool background) {
      if (color.isDefault()) {
        out.type = background ? VTERM_COLOR_DEFAULT_BG : VTERM_COLOR_DEFAULT_FG;
      } else if (color.kind == TerminalColor::Kind::indexed) {
        vterm_color_indexed(&out, color.index);
      } else {
        vterm_color_rgb(&out, color.red, color.green, color.blue);
      }
    };
    toVterm(cell.foreground, fg, false);
    toVterm(cell.background, bg, true);
    looks += ReferenceScreen::look(cell.bold, cell.reverse, cell.underline, fg, bg);
  }
  return text + "|" + looks;
}

// Scrolling regions, insertions and deletions of lines and characters, erasures (plain,
// coloured and selective), side margins, reverse index, wide characters and combining
// marks, the alternate screen: the model's screens and scrollback end as libvterm's own.
TEST(TerminalModel, ScreensMatchLibvtermsOwnScreen) {
  struct Case {
    const char* name;
    QByteArray input;
  };
  const QByteArray lines = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\neight";
  const Case cases[] = {
      {"plain scrolling", lines + "\r\nnine\r\nten\r\n"},
      {"scroll region in the middle", lines + "\x1b[2;4r\x1b[4;1Hx\ny\nz\n\x1b[r"},
      {"scroll region from the top keeps what leaves", lines + "\x1b[1;4r\x1b[4;1H\n\n\n\x1b[r"},
      {"insert and delete lines", lines + "\x1b[2;1H\x1b[2L\x1b[5;1H\x1b[M"},
      {"insert and delete characters", "abcdefghij\x1b[1;3H\x1b[2@XY\x1b[1;8H\x1b[3P"},
      {"erase in line and display", lines + "\x1b[3;2H\x1b[K\x1b[2;3H\x1b[1K\x1b[5;2H\x1b[J\x1b[1;2H\x1b[1J"},
      {"erase characters", "abcdefghij\x1b[1;3H\x1b[4X"},
      {"coloured erase", "\x1b[44mabc\x1b[2K\x1b[41m\x1b[2;1H\x1b[J\x1b[0mok"},
      {"selective erase spares protected cells", "ab\x1b[1\"qcd\x1b[0\"qef\x1b[1;1H\x1b[?2K"},
      {"side margins", lines + "\x1b[?69h\x1b[3;8s\x1b[2;4r\x1b[4;1H\n\n\x1b[2;5H\x1b[2@\x1b[r\x1b[?69l"},
      {"reverse index at the top", lines + "\x1b[1;1H\x1bM\x1bMtop"},
      {"wide characters overwritten",
       "\xe4\xb8\xad\xe6\x96\x87"
       "ab\x1b[1;2Hx\x1b[1;5H\x1b[2P"},
      {"combining marks", "e\xcc\x81 a\xcc\x88\xcc\x81\r\n\x1b[1;1H\x1b[@"},
      {"wrap at the end of a line", "0123456789012345678901234567890"},
      {"colours in the scrollback", "\x1b[1;31mred\x1b[0m\r\n\x1b[38;2;1;2;3mrgb\x1b[0m" + lines},
      {"alternate screen", lines + "\x1b[?1049hfull\r\nscreen\x1b[2;4r\x1b[4;1H\n\n\x1b[?1049l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReferenceScreen reference(20, 6);
    TerminalModel model(terminalWordSeparators(), 20, 6);
    reference.write(c.input);
    model.write(QString::fromUtf8(c.input));
    for (int r = 0; r < 6; ++r) EXPECT_EQ(modelRow(model, r), reference.row(r)) << "row " << r;
    QStringList scrolled;
    for (int i = 0; i < model.scrollbackLineCount(); ++i) scrolled.append(model.lineText(i));
    EXPECT_EQ(scrolled, reference.scrolled());
    EXPECT_EQ(model.cursorPosition(), reference.cursor());
  }
}

}  // namespace
}  // namespace quorindal
