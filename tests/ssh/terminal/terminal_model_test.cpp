/*
 * Feeds host output, keys, pastes and resizes to a terminal model and checks what a user of it can
 * observe: cells, line text, selection ranges, snapshots, signals and the replies sent back. Most
 * tests are tables of cases, each run on a new Terminal, a wrapper whose handlers collect replies
 * and reported sizes. Lines are addressed by absolute number, counted from the first line ever
 * written, so a number stays with its text while the screen scrolls and the scrollback is trimmed.
 * Snapshots are taken in pairs: the epoch of one is handed to the next to get the rows changed in
 * between.
 */
#include "ssh/terminal/terminal_model.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorindal {
namespace {

// A model that records what it sends to the host and the sizes it reports.
struct Terminal {
  // The handlers capture this, so a Terminal has to stay where it was built. They are attached
  // after the model has its first size, which is therefore not in sizes: the list holds later
  // resizes alone.
  explicit Terminal(int columns = 80, int rows = 24) : model(terminalWordSeparators(), columns, rows) {
    // Replies to queries, key presses and pastes are all appended to the one string, in the order
    // they were sent.
    model.setOutputHandler([this](const QString& text) { sent += text; });
    model.setResizeHandler([this](int c, int r) { sizes.append({c, r}); });
  }
  // Lines "0" … "count-1", one per row.
  void writeNumbered(int count) {
    // Goes out as a single write. Each line ends with a line break, so the cursor is left at the
    // start of an empty row: n lines take n + 1 rows, which the line counts expected below
    // include.
    QString text;
    for (int i = 0; i < count; ++i) text += QString::number(i) + QStringLiteral("\r\n");
    model.write(text);
  }
  // The scrollback and the screen as one list. Empty lines at the end are dropped, so blank rows
  // under the text don't matter, while an empty line between others stays. A test that cares about
  // the blank rows checks lineCount as well.
  QStringList bufferLines() const {
    QStringList lines;
    // Starts at firstLine, not at 0: once the scrollback is trimmed, the oldest line left has a
    // higher number.
    for (qint64 i = model.firstLine(); i < model.firstLine() + model.lineCount(); ++i) lines.append(model.lineText(i));
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }

  TerminalModel model;
  QString sent;
  QList<QPair<int, int>> sizes;
};

// The end is not included: numbered(86, 100) is the 14 lines "86" to "99".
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
  // Empty braces stand for the default colour. The plain codes map to palette entries by their
  // last digit, the bright ones 8 higher: 31 is entry 1, 44 is entry 4 and 92 is 8 + 2 = 10. In
  // the colon form the empty field between the 2 and the first component is the colour space,
  // which must not be read as red.
  const Case cases[] = {
      {"plain", "X", {}, {}, false, false, 0},
      {"ANSI red", "\x1b[31mX", TerminalColor::indexedColor(1), {}, false, false, 0},
      {"bright green on blue", "\x1b[92;44mX", TerminalColor::indexedColor(10), TerminalColor::indexedColor(4), false,
       false, 0},
      {"256 colours, bold", "\x1b[1;38;5;200mX", TerminalColor::indexedColor(200), {}, true, false, 0},
      {"true colour background", "\x1b[48;2;1;2;3mX", {}, TerminalColor::rgbColor(1, 2, 3), false, false, 0},
      {"true colour with a colour space", "\x1b[38:2::1:2:3mX", TerminalColor::rgbColor(1, 2, 3), {}, false, false, 0},
      {"curly underline", "\x1b[4:3mX", {}, {}, false, false, 3},
      {"reverse, underlined", "\x1b[7;4mX", {}, {}, false, true, 1},
      {"reset after colour", "\x1b[31m\x1b[0mX", {}, {}, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    t.model.write(QString::fromUtf8(c.input));
    // Escape sequences take no cell, so X lands in column 0 whatever comes before it.
    const TerminalLine line = t.model.line(0);
    ASSERT_GE(line.width(), 1);
    const TerminalCell& cell = line.cells[0];
    EXPECT_EQ(cell.codepoint, U'X');
    EXPECT_EQ(cell.style.foreground, c.foreground);
    EXPECT_EQ(cell.style.background, c.background);
    EXPECT_EQ(cell.style.bold, c.bold);
    EXPECT_EQ(cell.style.reverse, c.reverse);
    EXPECT_EQ(cell.style.underline, c.underline);
    EXPECT_EQ(t.model.lineText(0), "X");
  }
}

// The pen is kept ready for printing as it changes: whatever changes it, the text printed next
// (ASCII, a wide character, and a last character that takes the general way) takes it.
TEST(TerminalModel, EveryChangeOfThePenReachesTheTextPrintedNext) {
  TerminalStyle red;
  red.foreground = TerminalColor::indexedColor(1);
  TerminalStyle green;
  green.foreground = TerminalColor::indexedColor(2);
  TerminalStyle trueColours;
  trueColours.foreground = TerminalColor::rgbColor(1, 2, 3);
  trueColours.background = TerminalColor::rgbColor(4, 5, 6);
  trueColours.bold = true;
  trueColours.underline = 1;
  struct Case {
    const char* name;
    const char* input;
    TerminalStyle style;
    bool protectedCell;
  };
  // Where a case is about saving and restoring, the pen is changed between the two. DECRC must
  // bring back both halves of the pen: in the second such case the save holds default colours with
  // protection on, so red goes and protection returns. A true colour with two of its three
  // components is ignored and leaves the red set before it.
  const Case cases[] = {
      {"SGR", "\x1b[31m", red, false},
      {"SGR reset", "\x1b[31m\x1b[m", {}, false},
      {"true colours among other attributes", "\x1b[1;38;2;1;2;3;48;2;4;5;6;4m", trueColours, false},
      {"a true colour cut short", "\x1b[31m\x1b[38;2;1;2m", red, false},
      {"DECSCA on", "\x1b[1\"q", {}, true},
      {"DECSCA off", "\x1b[1\"q\x1b[0\"q", {}, false},
      {"DECRC brings a saved colour back",
       "\x1b[32m\x1b"
       "7\x1b[m\x1b"
       "8",
       green, false},
      {"DECRC brings the default back",
       "\x1b[1\"q\x1b"
       "7\x1b[31m\x1b[0\"q\x1b"
       "8",
       {},
       true},
      {"RIS",
       "\x1b[31;1\"q\x1b"
       "c",
       {},
       false},
      {"DECSTR", "\x1b[31m\x1b[!p", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(20, 4);
    // X, the wide character and the accented one take columns 0, 1 to 2, and 3. The text before
    // them puts the pen's change on the second row, so a reset that moves the cursor shows, and
    // the row is read from the cursor rather than assumed.
    t.model.write(QByteArray("ab\r\n") + c.input + "X\xe4\xb8\xad\xc3\xa9");
    const int row = t.model.cursorPosition().y();  // a reset takes the cursor home
    const TerminalLine line = t.model.line(row);
    ASSERT_GE(line.width(), 4);
    // Column 2 is left out because it is the second half of the wide character.
    for (const int column : {0, 1, 3}) {
      SCOPED_TRACE(column);
      EXPECT_TRUE(line.cells[size_t(column)].style == c.style);
      EXPECT_EQ(line.cells[size_t(column)].protectedCell, c.protectedCell);
    }
    EXPECT_EQ(t.model.lineText(row), QString::fromUtf8("X\xe4\xb8\xad\xc3\xa9"));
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
  EXPECT_EQ(t.model.line(0).cells[0].style.foreground, TerminalColor::indexedColor(3));
  EXPECT_EQ(t.bufferLines(), QStringList{"gold"} + numbered(0, 30));
  // The fifth row is the empty one under the cursor, hence the line break at the end.
  EXPECT_EQ(t.model.screenText(), "26\n27\n28\n29\n");

  // The limit is lowered with 27 lines already in the scrollback, so these count as dropped too
  // once the next write is done.
  t.model.setScrollbackLimit(10);
  t.writeNumbered(100);
  EXPECT_EQ(t.model.scrollbackLineCount(), 10);
  EXPECT_EQ(t.model.droppedLineCount(), 27 + 100 - 10);
  EXPECT_EQ(t.bufferLines(), numbered(86, 100));
}

TEST(TerminalModel, AlternateScreenHasNoScrollbackAndGivesThePrimaryScreenBack) {
  Terminal t(20, 5);
  t.writeNumbered(8);
  // Eight lines and the cursor's row on 5 rows leave 4 lines in the scrollback, so the comparison
  // at the end covers both scrolled lines and the screen.
  const QStringList before = t.bufferLines();
  const int scrolled = t.model.scrollbackLineCount();

  t.model.write(QStringLiteral("\x1b[?1049h"));
  EXPECT_TRUE(t.model.isAlternateScreen());
  t.model.write(QStringLiteral("full\r\nscreen\r\n1\r\n2\r\n3\r\n4\r\nlast"));
  // Seven lines were written on 5 rows. The two that left the top are gone, and the primary
  // screen's scrollback isn't counted while the alternate screen is shown.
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
  // The report counts from 1 as the positioning sequence does, so 3;5 comes back as 3;5, though
  // cursorPosition would give column 4, row 2. Comparing the whole of sent also shows that nothing
  // else was answered.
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
  // In bracketed mode the escape character and the 8-bit CSI are taken out and the rest of a
  // marker stays as plain text: ESC [201~ arrives as "[201~", which ends nothing. Tab, return and
  // 0x7f pass. A line break becomes one return, whether it was one character or two. Without
  // bracketed mode control characters go through as they are.
  const Case cases[] = {
      {"plain", false, "ls\r\ncd /\n", "ls\rcd /\r"},
      {"bracketed", true, "echo é", "\x1b[200~echo é\x1b[201~"},
      // A pasted end marker would let the rest run as typed commands.
      {"end marker inside", true, "x\x1b[201~rm -rf ~\n", "\x1b[200~x[201~rm -rf ~\r\x1b[201~"},
      // Taking the inner marker out would join the pieces around it into a new one.
      {"marker split by a marker", true, "echo safe \x1b[20\x1b[201~1~\rid\r",
       "\x1b[200~echo safe [20[201~1~\rid\r\x1b[201~"},
      {"8-bit CSI end marker", true, QStringLiteral("a\u009b201~b"), "\x1b[200~a201~b\x1b[201~"},
      {"other controls, tab kept", true,
       "a\tb\x03"
       "c\x7f"
       "d\x08\x1b",
       "\x1b[200~a\tbc\x7f"
       "d\x1b[201~"},
      {"controls outside bracketed paste", false, "a\x1b[201~\x03", "a\x1b[201~\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    // The mode belongs to the host, so it is switched on by the sequence a host would print,
    // before the paste.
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
  // The text is what the key event carries. It is sent as it stands for letters and for Ctrl with
  // a letter, but Backspace goes by its key: the event says 0x08 and the host gets 0x7f. Alt puts
  // an escape in front. Ctrl on an arrow adds the parameter 5, which is 1 plus 4 for Ctrl.
  // Application cursor mode changes ESC [ to ESC O.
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
  // A modifier pressed alone is reported as not handled, so the caller can tell it from a key that
  // was sent.
  EXPECT_FALSE(t.model.keyPress(Qt::Key_Shift, Qt::ShiftModifier, ""));
  EXPECT_TRUE(t.sent.isEmpty());
}

TEST(TerminalModel, ResizeReportsNewSizesAndKeepsTheScrollbackInOrder) {
  Terminal t(20, 5);
  // 12 lines and the cursor's row: 13 rows, of which 8 are in the scrollback. The count after
  // growing is compared with this 8.
  t.writeNumbered(12);
  const QStringList lines = t.bufferLines();

  t.model.resize(20, 10);  // taller: rows come back from the scrollback
  EXPECT_EQ(t.model.rows(), 10);
  EXPECT_LT(t.model.scrollbackLineCount(), 8);
  EXPECT_EQ(t.bufferLines(), lines);

  t.model.resize(20, 3);  // shorter: rows go to the scrollback
  EXPECT_EQ(t.bufferLines(), lines);
  // Lands behind "11", on the row the cursor stood on before both resizes, so this checks that the
  // cursor moved along with its text.
  t.model.write(QStringLiteral("next"));
  EXPECT_EQ(t.bufferLines(), lines + QStringList{"next"});

  t.model.resize(30, 3);
  EXPECT_EQ(t.model.columns(), 30);
  t.model.resize(30, 3);   // unchanged
  t.model.resize(0, 24);   // ignored
  t.model.resize(40, -1);  // ignored
  // Three reports from six calls: a size equal to the present one, or with a side below 1, calls
  // no handler and leaves the model as it was. The extra parentheses keep the commas inside the
  // braces from splitting the macro's arguments.
  EXPECT_EQ((t.sizes), (QList<QPair<int, int>>{{20, 10}, {20, 3}, {30, 3}}));
  EXPECT_EQ(t.model.rows(), 3);
}

TEST(TerminalModel, WideCharactersTakeTwoCells) {
  Terminal t;
  t.model.write(QString::fromUtf8("a中b😀c✅"));
  const TerminalLine line = t.model.line(0);
  // The second half of a wide character is a cell of its own with a marker for a codepoint and
  // width 1, so width 2 identifies the first half.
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
  // 1 + 2 + 1 + 2 + 1 + 2 cells.
  EXPECT_EQ(t.model.cursorPosition(), QPoint(9, 0));
  EXPECT_EQ(t.model.lineText(0), QString::fromUtf8("a中b😀c✅"));
  // A range that starts or ends inside a wide character takes all of it.
  EXPECT_EQ(t.model.textBetween({0, 2}, {0, 5}), QString::fromUtf8("中b😀"));
  // Column 5 is the second half of the emoji. The word reaches from column 0 to 9, the end not
  // included, as none of these characters separates words.
  EXPECT_EQ((t.model.wordAt({0, 5})), (TerminalRange{0, 0, 9}));
}

// Text written over one half of a wide character blanks its other half, in the default look
// and in colour alike, wherever the text starts and ends.
TEST(TerminalModel, TextOverHalfAWideCharacterBlanksItsOtherHalf) {
  struct Case {
    const char* name;
    const char* input;  // written over "中文中" on the top row
    const char* text;
  };
  // The three characters cover columns 0–1, 2–3 and 4–5. Writing "xy" from column 1 hits the
  // second half of the first and the first half of the second, so columns 0 and 3 turn blank and
  // the row reads " xy 中". From column 4, "xyz" replaces the last character whole and runs one
  // column beyond it, so there is no half to blank.
  const Case cases[] = {
      {"over a left half", "\x1b[1;1Hx", "x 文中"},
      {"over a right half", "\x1b[1;2Hx", " x文中"},
      {"from a right half to a left half", "\x1b[1;2Hxy", " xy 中"},
      {"in colour, from a right half to a left half", "\x1b[1;2H\x1b[31mxy", " xy 中"},
      {"over a whole wide character", "\x1b[1;3H\x1b[31mxy", "中xy中"},
      {"from a left half past the row's end", "\x1b[1;5Hxyz", "中文xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(20, 3);
    t.model.write(QString::fromUtf8("中文中") + QString::fromUtf8(c.input));
    EXPECT_EQ(t.model.lineText(0), QString::fromUtf8(c.text));
    const TerminalLine row = t.model.line(0);
    for (size_t i = 0; i < row.cells.size(); ++i) {
      SCOPED_TRACE(i);
      const bool head = row.cells[i].width == 2;
      // Checks both directions at once: a first half without its second, and a second half without
      // its first.
      EXPECT_EQ(head, i + 1 < row.cells.size() && row.cells[i + 1].isWideTail());
    }
  }
}

TEST(TerminalModel, SelectsWordsBetweenSeparators) {
  Terminal t;
  t.model.write(QStringLiteral("ls -la /var/log(x) user@host:22 a=\"b c\""));
  struct Case {
    int column;
    QString word;
  };
  // A separator is selected alone, one cell wide, while '/', '-', '@' and ':' belong to words.
  // Column 15 is the bracket between "/var/log", columns 7 to 14, and the x in column 16.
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
  // Six lines and the row written next make 7 lines on 5 rows.
  t.writeNumbered(6);  // "0" and "1" scroll into the scrollback
  t.model.write(QStringLiteral("tail   end"));
  ASSERT_EQ(t.model.lineCount(), 7);
  EXPECT_EQ(t.model.textBetween({0, 0}, {2, 20}), "0\n1\n2");
  EXPECT_EQ(t.model.textBetween({6, 2}, {0, 0}), "0\n1\n2\n3\n4\n5\nta");  // given backwards
  // The three blanks stay because "end" follows them on the row. Those dropped in the first range
  // are blanks with nothing behind them.
  EXPECT_EQ(t.model.textBetween({6, 0}, {6, 7}), "tail   ");
  // Select all: column 0 of the first line to the width on the last.
  EXPECT_EQ(t.model.textBetween({0, 0}, {6, t.model.columns()}), "0\n1\n2\n3\n4\n5\ntail   end");
}

TEST(TerminalModel, ReportsTitleBellCursorAndChangesOncePerWrite) {
  Terminal t;
  QSignalSpy titles(&t.model, &TerminalModel::titleChanged);
  QSignalSpy bells(&t.model, &TerminalModel::bell);
  QSignalSpy changes(&t.model, &TerminalModel::changed);

  // Both titles are set before the write returns, so one signal is sent, with the later title. The
  // terminator may be BEL or ESC \.
  t.model.write(QStringLiteral("\x1b]0;build@host\x07\x1b]2;logs\x1b\\"));  // one write, one change
  t.model.write(QStringLiteral("\x1b]2;logs\x07"));                         // the same again: none
  t.model.write(QStringLiteral("\x1b]2;top\x07"));
  ASSERT_EQ(titles.size(), 2);
  EXPECT_EQ(titles[0][0].toString(), "logs");
  EXPECT_EQ(t.model.title(), "top");

  t.model.write(QStringLiteral("\a"));
  // The spy has been listening from the start, so this also shows that the three BEL characters
  // ending the titles above rang no bell.
  EXPECT_EQ(bells.size(), 1);

  // The earlier writes have been counted too, so the spy is emptied before the burst.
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

// Without handlers the model goes on working: a query and a key are taken without a reply going
// out, and the resize is applied though no one is told.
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

TEST(TerminalModel, ScrolledOffLinesKeepTextColoursAndWrapState) {
  Terminal t(10, 3);
  t.model.write(QString::fromUtf8("\x1b[31mred\x1b[0m plain\r\n0123456789abc\r\n中文 e\xcc\x81\r\n\r\n\r\n\r\n"));
  ASSERT_GE(t.model.scrollbackLineCount(), 4);
  const qint64 first = t.model.firstLine();
  const TerminalLine red = t.model.line(first);
  EXPECT_EQ(red.text(), "red plain");
  EXPECT_EQ(red.cells[0].style.foreground, TerminalColor::indexedColor(1));
  EXPECT_TRUE(red.cells[4].style.foreground.isDefault());
  EXPECT_FALSE(red.wrapped);
  // The flag is on the row that goes on, not on the one that continues it: "0123456789" has it,
  // "abc" doesn't.
  EXPECT_TRUE(t.model.line(first + 1).wrapped);
  EXPECT_FALSE(t.model.line(first + 2).wrapped);
  const TerminalLine wide = t.model.line(first + 3);
  EXPECT_EQ(wide.cells[0].width, 2);
  EXPECT_TRUE(wide.cells[1].isWideTail());
  EXPECT_EQ(wide.text(), QString::fromUtf8("中文 e\xcc\x81"));
  // A wrapped line is copied as one.
  EXPECT_EQ(t.model.textBetween({first, 0}, {first + 3, 10}),
            QString::fromUtf8("red plain\n0123456789abc\n中文 e\xcc\x81"));
}

// A row keeps in the scrollback every cell it showed, whatever changed it after plain text
// (rows of plain text, and rows of the default look alone, are packed without looking at each
// cell's look).
TEST(TerminalModel, ScrolledOffRowsKeepEveryCellTheyShowed) {
  struct Case {
    const char* name;
    const char* input;  // written on the top row of a 20×3 screen
  };
  // Each input leaves something on the row that a shortcut for plain text would lose: a colour, a
  // mark, protection, a background on blank cells, or a half of a wide character. Erased inside,
  // "plain text" becomes "pl", four blanks and "text". With 19 columns taken, a wide character
  // doesn't fit in the last one and goes to the next row.
  const Case cases[] = {
      {"plain text", "plain text"},
      {"plain text that wraps", "0123456789abcdefghijklmnop"},
      {"colour over plain text", "plain text\r\x1b[31mred"},
      {"inverse after plain text", "plain \x1b[7mtext"},
      {"wide characters over plain text", "plain text\r\xe4\xb8\xad\xe6\x96\x87"},
      {"a combining mark", "plain e\xcc\x81 text"},
      {"erased to the end with a background", "plain text\x1b[44m\x1b[3D\x1b[K"},
      {"characters erased with a background", "plain text\r\x1b[42m\x1b[3X"},
      {"characters erased inside plain text", "plain text\r\x1b[2C\x1b[3X"},
      {"plain text erased to the end", "plain text\x1b[4D\x1b[K"},
      {"plain text erased from the start", "plain text\x1b[4D\x1b[1K"},
      {"a combining mark erased to the end", "plain e\xcc\x81 ok\x1b[1;7H\x1b[K"},
      {"a combining mark kept before the end erased", "plain e\xcc\x81 ok\x1b[1;8H\x1b[K"},
      {"wide characters erased to the end through a half", "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\x1b[1;4H\x1b[K"},
      {"wide characters erased inside through halves", "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\x1b[1;2H\x1b[2X"},
      {"blanks inserted with a background", "plain text\r\x1b[43m\x1b[2@"},
      {"characters deleted with a background", "plain text\x1b[45m\r\x1b[2P"},
      {"insert mode", "plain text\r\x1b[4h\x1b[1mX\x1b[4l"},
      {"protected characters", "plain \x1b[1\"qtext\x1b[0\"q"},
      {"a repeated coloured character", "plain \x1b[32mx\x1b[3b"},
      {"line drawing", "plain \x1b(0qqq\x1b(B text"},
      {"screen alignment pattern", "\x1b#8"},
      {"wide characters and emoji", "\xe4\xb8\xad\xe6\x96\x87 \xf0\x9f\x98\x80 ok \xef\xbc\x81"},
      {"a wide character at the edge wraps", "0123456789abcdefghi\xe4\xb8\xad"},
      {"plain text over a wide character's half", "\xe4\xb8\xad\xe6\x96\x87\x1b[1;2Hx\x1b[1;4Hy"},
      {"a wide character over another's half", "\xe4\xb8\xad\xe6\x96\x87\x1b[1;2H\xf0\x9f\x98\x80"},
      {"a colour after wide characters", "\xe4\xb8\xad\xe6\x96\x87\r\x1b[31mx"},
      {"a wide character in colour after a plain one", "\xe4\xb8\xad\x1b[31m\xe6\x96\x87"},
      {"an accented character in colour over plain text", "plain text\r\x1b[31m\xc3\xa9"},
      {"a combining mark on a wide character", "\xe4\xb8\xad\xcc\x81 x"},
      {"a repeated wide character", "\xe4\xb8\xad\x1b[3b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(20, 3);
    t.model.write(QString::fromUtf8(c.input));
    // Kept as an absolute number, so the same row can be found again after it has moved into the
    // scrollback.
    const qint64 top = t.model.screenTop();
    // Taken before the scroll, as the row's expected content. Plain blanks are then cut from its
    // end, since a row in the scrollback doesn't keep them; blanks with a background are not plain
    // and must survive.
    TerminalLine shown = t.model.line(top);
    while (!shown.cells.empty() && shown.cells.back().isPlainBlank()) shown.cells.pop_back();
    // The pen is reset first so that a case's colours don't take part in the scroll. A line feed
    // on the bottom row, the third, then moves the screen by one.
    t.model.write(QStringLiteral("\x1b[m\x1b[3;1H\n"));  // the top row scrolls off
    // Without a scroll by exactly one, the line read next would still be on the screen and would
    // be compared with itself.
    ASSERT_EQ(t.model.screenTop(), top + 1);
    const TerminalLine kept = t.model.line(top);
    EXPECT_TRUE(kept.cells == shown.cells) << kept.text().toStdString() << " | " << shown.text().toStdString();
    EXPECT_EQ(kept.marks, shown.marks);
    EXPECT_EQ(kept.wrapped, shown.wrapped);
  }
}

// Rows a scroll region moves (on a screen that scrolled whole before, and back down by a
// reverse index) keep their text and wrap state, are shown as changed, and leave the top
// later as they were.
TEST(TerminalModel, RowsMovedByAScrollRegionLeaveTheTopAsTheyWere) {
  Terminal t(6, 4);
  t.model.write(QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nabcdefgh"));
  ASSERT_EQ(t.bufferLines(), (QStringList{"one", "two", "three", "four", "five", "abcdef", "gh"}));
  const TerminalSnapshot before = t.model.snapshot(0);
  // A region of the top three rows scrolls up by one: its top row leaves for the scrollback.
  t.model.write(QStringLiteral("\x1b[1;3r\x1b[3;1H\n"));
  const TerminalSnapshot scrolled = t.model.snapshot(before.epoch);
  // The row below the region kept its text under a line number one further on: listed too.
  ASSERT_EQ(scrolled.damaged.size(), 4);
  EXPECT_EQ(scrolled.damaged[3].runs, (QList<TerminalRun>{{0, 2, {}, "gh"}}));
  EXPECT_EQ(scrolled.damaged[0].line, scrolled.screenTop);
  EXPECT_EQ(scrolled.damaged[1].runs, (QList<TerminalRun>{{0, 6, {}, "abcdef"}}));
  // "abcdef" is still marked as wrapped though the row under it is now blank. The reverse index
  // below brings it back next to "gh", and copying joins the two again because the flag was kept.
  EXPECT_TRUE(scrolled.damaged[1].wrapped);
  EXPECT_TRUE(scrolled.damaged[2].runs.isEmpty());
  // Down again from its top, then the whole screen scrolls off.
  t.model.write(QStringLiteral("\x1b[1;1H\x1bM\x1b[r\x1b[4;1H\n\n\n\n"));
  // The reverse index put an empty row at the top of the region, which is why one stands between
  // "four" and "five".
  EXPECT_EQ(t.bufferLines(), (QStringList{"one", "two", "three", "four", "", "five", "abcdef", "gh"}));
  const qint64 first = t.model.firstLine();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(t.model.line(first + i).wrapped, i == 6) << i;
  EXPECT_EQ(t.model.textBetween({first + 5, 0}, {first + 7, 2}), "five\nabcdefgh");
}

// Selection, search and jumps hold absolute line numbers: trimming the scrollback does not
// move them to other text.
TEST(TerminalModel, SelectionAndSearchUseAbsoluteLinesAfterTrimming) {
  Terminal t(80, 24);
  ASSERT_EQ(t.model.scrollbackLimit(), 10000);
  QString text;
  for (int i = 0; i < 12000; ++i) text += QStringLiteral("line %1\r\n").arg(i);
  t.model.write(text);
  EXPECT_EQ(t.model.scrollbackLineCount(), 10000);
  // 12,000 lines and the cursor's row less the 10,024 kept: 1977 are gone, and that is also the
  // number of the oldest line left.
  EXPECT_EQ(t.model.firstLine(), t.model.droppedLineCount());
  // A search over the newest 2000 lines finds the line by its number.
  std::optional<qint64> found;
  const qint64 end = t.model.firstLine() + t.model.lineCount();
  // Goes from the newest line down and stops at the first match. The last line is 12000, so 11500
  // lies within the 2000 looked at.
  for (qint64 n = end - 1; n >= end - 2000 && !found; --n) {
    if (t.model.lineText(n) == QLatin1String("line 11500")) found = n;
  }
  ASSERT_EQ(found, 11500);

  t.model.write(text.left(3000));  // about 300 more lines: the oldest go
  // The 3000 characters are 311 lines, which brings the oldest line to 2288.
  EXPECT_GT(t.model.firstLine(), 2100);
  EXPECT_EQ(t.model.lineText(11500), "line 11500");
  EXPECT_EQ(t.model.textBetween({11500, 0}, {11502, 0}), "line 11500\nline 11501\n");
  EXPECT_EQ((t.model.wordAt({11500, 7})), (TerminalRange{11500, 5, 10}));
  // A line that went: nothing, and a range over it keeps what is left.
  EXPECT_EQ(t.model.lineText(100), "");
  // A range that starts on a dropped line begins with the oldest line left. Line n holds "line n"
  // here, so its number gives the expected text.
  EXPECT_TRUE(t.model.textBetween({100, 0}, {t.model.firstLine(), 80})
                  .startsWith(QStringLiteral("line %1").arg(t.model.firstLine())));
}

TEST(TerminalModel, SnapshotsCarryOnlyTheRowsThatChanged) {
  Terminal t(20, 5);
  // Epoch 0 stands for a viewer that has seen nothing, so the five rows come back although nothing
  // has been written.
  TerminalSnapshot first = t.model.snapshot(0);
  EXPECT_TRUE(first.full);
  ASSERT_EQ(first.damaged.size(), 5);
  EXPECT_EQ(first.damaged[4].line, 4);

  // Four line breaks for five rows: the screen is filled without scrolling, so the lines keep the
  // numbers 0 to 4.
  t.model.write(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5"));
  const TerminalSnapshot filled = t.model.snapshot(first.epoch);
  EXPECT_FALSE(filled.full);
  EXPECT_EQ(filled.damaged.size(), 5);
  EXPECT_EQ(t.model.snapshot(filled.epoch + 1).damaged.size(), 0);

  // The screen scrolls by one: only the new bottom row is damaged; the others keep their
  // line numbers and text.
  const TerminalSnapshot before = t.model.snapshot(0);
  t.model.write(QStringLiteral("\r\n6"));
  const TerminalSnapshot scrolled = t.model.snapshot(before.epoch);
  EXPECT_EQ(scrolled.screenTop, 1);
  EXPECT_EQ(scrolled.firstLine, 0);
  ASSERT_EQ(scrolled.damaged.size(), 1);
  EXPECT_EQ(scrolled.damaged[0].line, 5);
  EXPECT_EQ(scrolled.damaged[0].runs, (QList<TerminalRun>{{0, 1, {}, "6"}}));
  EXPECT_EQ(scrolled.cursor.line, 5);
  EXPECT_EQ(scrolled.cursor.column, 1);

  // Runs of one style; a wide character counts two cells and is written once.
  TerminalStyle red;
  red.foreground = TerminalColor::indexedColor(1);
  TerminalStyle blue;
  blue.background = TerminalColor::indexedColor(4);
  // Columns 0–1 are red, 2–4 hold the wide character and the d in the default style, and 5–6 are
  // blanks with a background. Those count as a run, whereas the plain blanks behind them are left
  // out.
  t.model.write(QString::fromUtf8("\x1b[2J\x1b[H\x1b[31mab\x1b[0m中d\x1b[44m  \x1b[0m"));
  const TerminalSnapshot styled = t.model.snapshot(scrolled.epoch);
  ASSERT_FALSE(styled.damaged.isEmpty());
  EXPECT_EQ(styled.damaged[0].runs,
            (QList<TerminalRun>{{0, 2, red, "ab"}, {2, 3, {}, QString::fromUtf8("中d")}, {5, 2, blue, "  "}}));

  t.model.resize(30, 6);
  // The epoch is from before the resize, yet the snapshot is full: after a change of size a viewer
  // can't build on the rows it already has.
  EXPECT_TRUE(t.model.snapshot(styled.epoch).full);
}

}  // namespace
}  // namespace quorindal
